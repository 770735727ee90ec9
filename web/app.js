// The page's start: the converter, the options and the ways songs come in (picked, dropped, or
// the demo song that ships with the page). The list (songs.js) converts them and the viewer
// (viewer.js) shows the one chosen.
import {startConverter} from './worker_client.js';
import {watchEncoding} from './encoding.js';
import {watchOptions} from './options.js';
import {addFiles, convertAgain, convertAll, encodingChanged} from './songs.js';

const $ = (id) => document.getElementById(id);

startConverter(convertAgain);
watchOptions(convertAll);
watchEncoding(encodingChanged);

$('pick').addEventListener('change', (event) => {
  addFiles([...event.target.files]);
  event.target.value = '';
});

$('demo').addEventListener('click', () => addFiles([{
  name: 'demo.zek',
  arrayBuffer: async () => {
    const response = await fetch(new URL('demo.zek', import.meta.url));
    if (!response.ok) throw new Error(`the demo song could not be loaded (${response.status})`);
    return response.arrayBuffer();
  },
}]));

// Files dropped anywhere on the page are added; anything else dropped is ignored.
document.addEventListener('dragover', (event) => {
  event.preventDefault();
  document.body.classList.add('dragging');
});
document.addEventListener('dragleave', (event) => {
  if (event.relatedTarget === null) document.body.classList.remove('dragging');
});
document.addEventListener('drop', (event) => {
  event.preventDefault();
  document.body.classList.remove('dragging');
  if (event.dataTransfer?.files.length) addFiles([...event.dataTransfer.files]);
});

// The options bar stays at the top of the screen: what is brought into view goes below it.
new ResizeObserver(([entry]) => {
  document.documentElement.style.setProperty('--bar-height', `${entry.target.offsetHeight}px`);
}).observe($('options'));
