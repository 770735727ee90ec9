// The encoding the pane shows titles in. Titles are bytes in whatever encoding the song was made
// with; when one does not read in the chosen encoding, the page says so and offers the first of
// its list in which every title reads.
import {titlesOf, ZERO_MARK} from './pieces.js';

const $ = (id) => document.getElementById(id);

// The text as the pane shows it, in the chosen encoding, the byte 0 as its mark.
export function decode(bytes, options) {
  return new TextDecoder($('encoding').value).decode(bytes, options).replaceAll('\0', ZERO_MARK);
}

// Shows or hides the hint for the titles of these results.
export function updateEncodingHint(results) {
  const titles = results.flatMap((result) => titlesOf(result.pieces, result.text));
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
