// The options of the conversion, as the page's fields give them: the line width, read as the
// program's -c reads its number, and the ticks option, the program's -t.

const $ = (id) => document.getElementById(id);

// White space, a sign, then hexadecimal after "0x", octal after a leading 0, else decimal, up to
// the first other character. No digits at all is 0, and a value past 32 bits is held at the
// nearest limit.
export function parseColumns(text) {
  let at = 0;
  while (' \t\n\v\f\r'.includes(text[at] ?? 'end')) at++;
  const negative = text[at] === '-';
  if (text[at] === '-' || text[at] === '+') at++;
  let base = 10;
  if (text[at] === '0' && (text[at + 1] === 'x' || text[at + 1] === 'X')) {
    base = 16;
    at += 2;
  } else if (text[at] === '0') {
    base = 8;
  }
  let value = 0;
  for (; at < text.length; at++) {
    const digit = parseInt(text[at], 16);
    if (!(digit < base)) break;
    value = Math.min(value * base + digit, 2 ** 31);
  }
  return Math.min(Math.max(negative ? -value : value, -(2 ** 31)), 2 ** 31 - 1);
}

export function currentOptions() {
  return {columns: parseColumns($('columns').value), ticks: $('ticks').checked};
}

export const sameOptions = (a, b) => a?.columns === b?.columns && a?.ticks === b?.ticks;

// Calls `changed` on every change of an option, after saying how the width was read when that
// is not plain.
export function watchOptions(changed) {
  const update = () => {
    const {columns} = currentOptions();
    const plain = String(columns) === $('columns').value.trim();
    $('columns-read').textContent = plain ? '' : `(read as ${columns})`;
    changed();
  };
  $('columns').addEventListener('input', update);
  $('ticks').addEventListener('change', update);
  $('options').addEventListener('submit', (event) => event.preventDefault());
}
