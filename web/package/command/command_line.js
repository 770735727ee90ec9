// The program's command line, taken as the bytes the system passed: an argument is an option when
// it begins with "-" or "/", and only its second character counts; letters never combine, and the
// first argument that is not an option must be the last. "--" ends the options, and a last
// argument that is a path beginning with "/" is the file name.

const DASH = 0x2d;
const SLASH = 0x2f;
const LETTER_C = 0x63;
const LETTER_T = 0x74;
const INT32_MAX = 2 ** 31 - 1;
const INT32_MIN = -(2 ** 31);

function digitValue(byte) {
  if (byte >= 0x30 && byte <= 0x39) return byte - 0x30;
  if (byte >= 0x61 && byte <= 0x66) return byte - 0x61 + 10;
  if (byte >= 0x41 && byte <= 0x46) return byte - 0x41 + 10;
  return 99;
}

// White space as C's isspace has it: the space, and tab to carriage return.
function isSpace(byte) {
  return byte === 0x20 || (byte >= 0x09 && byte <= 0x0d);
}

// A path such as /home/me/song.zek, taken for the file name when it is the last argument: an
// option never holds a second "/".
function isAbsolutePath(arg) {
  return arg[0] === SLASH && arg.indexOf(SLASH, 1) >= 0;
}

/** The column option's number: base from its prefix, held to the signed 32-bit range. */
export function parseColumns(text) {
  let p = 0;
  while (isSpace(text[p])) ++p;
  const negative = text[p] === DASH;
  if (text[p] === DASH || text[p] === 0x2b) ++p;
  let base = 10;
  if (text[p] === 0x30 && (text[p + 1] === 0x78 || text[p + 1] === 0x58)) {
    base = 16;
    p += 2;
  } else if (text[p] === 0x30) {
    base = 8;
  }
  // The magnitude stops growing once it is past the 32-bit range.
  const limit = INT32_MAX + 1;
  let value = 0;
  for (let d = digitValue(text[p]); d < base; d = digitValue(text[++p])) {
    if (value <= limit) value = value * base + d;
  }
  if (negative) value = -value;
  return Math.min(Math.max(value, INT32_MIN), INT32_MAX);
}

const equals = (arg, text) => arg.equals(Buffer.from(text));

/**
 * What the arguments (Buffers, the program's name left out) ask for: {action: "usage"},
 * {action: "version"} or {action: "convert", columns, ticks, fileName}.
 */
export function scanArguments(args, defaultColumns) {
  if (args.length === 1 && equals(args[0], '--version')) return {action: 'version'};
  const usage = {action: 'usage'};
  let columns = defaultColumns;
  let ticks = false;
  let i = 0;
  for (; i < args.length; ++i) {
    const arg = args[i];
    if (equals(arg, '--')) {
      // Exactly one file name follows, whatever its first character.
      ++i;
      if (i !== args.length - 1 || args[i].length === 0) return usage;
      break;
    }
    if (i === args.length - 1 && isAbsolutePath(arg)) break;
    // An empty argument counts as an option without a letter.
    if (arg.length > 0 && arg[0] !== DASH && arg[0] !== SLASH) break;
    const letter = arg.length > 1 ? arg[1] : 0;
    if (letter === LETTER_C) {
      columns = parseColumns(arg.subarray(2));
    } else if (letter === LETTER_T) {
      ticks = true;
    } else {
      return usage;
    }
  }
  if (i !== args.length - 1) return usage;
  return {action: 'convert', columns, ticks, fileName: args[i]};
}

export function usageText(defaultColumns) {
  return 'Usage: tobrel [-tc] FILENAME.zek\n' +
    `    -cCOLUMNS\twrap every COLUMNs (default: ${defaultColumns})\n` +
    '    -t\t\tuse %ticks instead of beats\n';
}
