// File names as diagnostics show them: as they are when they are UTF-8 text of printable
// characters. A name that holds a control character (a line feed, an escape, a C1 control, a
// format or bidirectional control) or
// bytes that are not UTF-8 would split the diagnostic's one line or reach the terminal raw: such
// a name is quoted for the shell, 'a'$'\n''b.zek', so that it can be pasted back. Each run of
// bytes that are not printable text goes in a $'...' of its own with C escapes, a single quote
// as '\''.

const inRange = (byte, low, high) => byte >= low && byte <= high;

// Characters that are well-formed UTF-8 and yet escaped: the C1 controls, and the format and
// bidirectional controls, which would reorder the diagnostic's line on a terminal, split it, or
// hide what the name holds.
const ESCAPED = [[0x80, 0x9f], [0x61c, 0x61c], [0x200b, 0x200f], [0x2028, 0x202e],
  [0x2066, 0x2069], [0xfeff, 0xfeff]];
const escaped = (codePoint) => ESCAPED.some(([low, high]) => inRange(codePoint, low, high));

// The length of the printable character that begins at `at`, or 0 when the byte there must be
// escaped: an ASCII control, a byte that does not begin a well-formed UTF-8 sequence (overlong
// forms, surrogates and code points past U+10FFFF included), or the first byte of a character of
// `ESCAPED`. The bytes after an escaped one are judged afresh, so every byte of a broken sequence,
// and of an escaped character, is escaped.
function printableLength(bytes, at) {
  const lead = bytes[at];
  if (lead < 0x80) return lead >= 0x20 && lead !== 0x7f ? 1 : 0;
  let length = 0;
  let low = 0x80;
  let high = 0xbf;
  if (inRange(lead, 0xc2, 0xdf)) {
    length = 2;
  } else if (inRange(lead, 0xe0, 0xef)) {
    length = 3;
    if (lead === 0xe0) low = 0xa0;
    if (lead === 0xed) high = 0x9f;
  } else if (inRange(lead, 0xf0, 0xf4)) {
    length = 4;
    if (lead === 0xf0) low = 0x90;
    if (lead === 0xf4) high = 0x8f;
  } else {
    return 0;
  }
  if (bytes.length - at < length || !inRange(bytes[at + 1], low, high)) return 0;
  // The lead byte's bits below its length mark, then six bits from each byte after it.
  let codePoint = lead & (0x7f >> length);
  for (let i = 1; i < length; ++i) {
    if (!inRange(bytes[at + i], 0x80, 0xbf)) return 0;
    codePoint = codePoint * 64 + (bytes[at + i] & 0x3f);
  }
  return escaped(codePoint) ? 0 : length;
}

const NAMED_ESCAPES = new Map([[0x07, 'a'], [0x08, 'b'], [0x09, 't'], [0x0a, 'n'], [0x0b, 'v'],
  [0x0c, 'f'], [0x0d, 'r']]);

function escape(byte) {
  return '\\' + (NAMED_ESCAPES.get(byte) ?? byte.toString(8).padStart(3, '0'));
}

/** The name (a Buffer) as diagnostics show it, as a Buffer. */
export function diagnosticName(name) {
  let allPrintable = true;
  for (let i = 0; i < name.length && allPrintable;) {
    const length = printableLength(name, i);
    allPrintable = length !== 0;
    i += length;
  }
  if (allPrintable) return name;

  const pieces = ["'"];
  let escaping = false;
  for (let i = 0; i < name.length;) {
    const length = printableLength(name, i);
    if (length === 0) {
      if (!escaping) pieces.push("'$'");
      escaping = true;
      pieces.push(escape(name[i]));
      ++i;
      continue;
    }
    if (escaping) pieces.push("''");
    escaping = false;
    pieces.push(name[i] === 0x27 ? "'\\''" : name.subarray(i, i + length));
    i += length;
  }
  pieces.push("'");
  return Buffer.concat(
      pieces.map((piece) => typeof piece === 'string' ? Buffer.from(piece) : piece));
}
