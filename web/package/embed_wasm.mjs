// Writes the converter's wasm as a JavaScript module whose default export is the wasm in base64,
// so that the package carries it inside and needs to fetch nothing at run time.
// Usage: node embed_wasm.mjs WASM OUT.js
import {readFileSync, writeFileSync} from 'node:fs';

const [wasm, out] = process.argv.slice(2);
const base64 = readFileSync(wasm).toString('base64');
writeFileSync(out, `// The converter's WebAssembly, in base64; written by the build.\nexport default '${base64}';\n`);
