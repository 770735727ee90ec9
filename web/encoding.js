// The encoding the pane shows titles in. Titles are bytes in whatever encoding the song was made
// with; when one does not read in the chosen encoding, the page says so and offers the first of
// its list in which every title reads.
import {ZERO_MARK} from './mml.js';

const $ = (id) => document.getElementById(id);

// The text as the pane shows it, in the chosen encoding, the byte 0 as its mark.
export function decode(bytes, options) {
  return new TextDecoder($('encoding').value).decode(bytes, options).replaceAll('\0', ZERO_MARK);
}

// The title lines that open a text, "#Title " and "#Title2 " each with its bytes, and the offset
// where they end.
function titleLines(result) {
  if (result.titleLines) return result.titleLines;
  const {text} = result;
  const titles = [];
  let at = 0;
  for (const head of ['#Title ', '#Title2 ']) {
    if (![...head].every((ch, i) => text[at + i] === ch.charCodeAt(0))) continue;
    const end = text.indexOf(10, at);
    titles.push(text.subarray(at + head.length, end < 0 ? text.length : end));
    at = end < 0 ? text.length : end + 1;
  }
  result.titleLines = {titles, end: at};
  return result.titleLines;
}

// The size of the title lines at the start of a text: all that follows them is ASCII but for
// the part letters.
export const titlesSize = (result) => titleLines(result).end;

// Shows or hides the hint for the titles of these results.
export function updateEncodingHint(results) {
  const titles = results.flatMap((result) => titleLines(result).titles);
  const reads = (encoding) => titles.every((title) => {
    try {
      new TextDecoder(encoding, {fatal: true}).decode(title);
      return true;
    } catch {
      return false;
    }
  });
  const choice = $('encoding');
  const fits = reads(choice.value);
  $('encoding-hint').hidden = fits;
  if (fits) return;
  const offer = [...choice.options].find((option) => reads(option.value));
  $('encoding-problem').textContent =
      `Some titles are not ${choice.selectedOptions[0].text} and show as \uFFFD.`;
  $('encoding-offer').hidden = !offer;
  $('encoding-offer').textContent = offer ? `Show them as ${offer.text}` : '';
  $('encoding-offer').dataset.encoding = offer?.value ?? '';
}

// Calls `changed` when the encoding changes, by the choice or by the hint's offer.
export function watchEncoding(changed) {
  $('encoding').addEventListener('change', changed);
  $('encoding-offer').addEventListener('click', (event) => {
    $('encoding').value = event.currentTarget.dataset.encoding;
    $('encoding').dispatchEvent(new Event('change'));
    $('encoding').focus();
  });
}
