// Makes the page, one file that needs nothing else: the template with its style sheet and its
// script put in, the script being what the page carries (the module in base64, the VHDL
// function that reads a listing, taken from the VHDL example so that the two never differ, and
// each board's released design, deflated) followed by the page's modules; then the hashes of
// its one script and one style sheet, which its Content-Security-Policy allows, and nothing else.
// Usage: node make_page.js TEMPLATE MODULE VERSION VHDL_EXAMPLE BOARDS PAGE
//   BOARDS holds a folder for each board that the page writes for, with random.bin, its
//   released design, and places.bin, where each bit of its memory lies (word_places.js).
'use strict';
const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const { pageModules, moduleSource, loadModules } = require('./modules.js');

const [template, wasm, version, vhdlExample, boardsFolder, page] = process.argv.slice(2);
const readListing = fs.readFileSync(vhdlExample, 'utf8')
    .match(/^ *-- The words of a hexwords listing[^]*?^ *end function;$/m)[0]
    .replace(/^ {2}/gm, '');
const deflated = (bytes) => zlib.deflateRawSync(bytes, { level: 9 }).toString('base64');

// Each place as its step from the one before, which deflate shrinks to a few kilobytes.
function steps(placesFile) {
    const places = new Uint32Array(new Uint8Array(fs.readFileSync(placesFile)).buffer);
    const stepped = Buffer.alloc(places.byteLength);
    places.forEach((place, at) => stepped.writeInt32LE(place - (at === 0 ? 0 : places[at - 1]), 4 * at));
    return stepped;
}
const { boards } = loadModules(['bitstream.js', 'uf2.js', 'boards.js'], ['boards']);
const releasedBoards = {};
for (const board of Object.keys(boards)) {
    const bitstream = fs.readFileSync(path.join(boardsFolder, board, 'random.bin'));
    releasedBoards[board] = { size: bitstream.length, bitstream: deflated(bitstream),
                              places: deflated(steps(path.join(boardsFolder, board, 'places.bin'))) };
}

const carried = `'use strict';
// What the page carries, put in by make_page.js: the conversion compiled to WebAssembly, which
// imports nothing and exports hexwords_block, hexwords_list, hexwords_counts and
// hexwords_count_bytes (page_module.cpp in hexwords' source);
const moduleBase64 = '${fs.readFileSync(wasm).toString('base64')}';
// the VHDL function that reads a listing into a memory, from hexwords' VHDL example;
const vhdlReadListing = ${JSON.stringify(readListing)};
// and each board's released design, deflated: its bitstream, with random words in its memory,
// and where each bit of that memory lies, as steps from one place to the next (word_places.js).
const releasedBoards = ${JSON.stringify(releasedBoards)};
`;
const script = [carried, ...pageModules.map(moduleSource)].join('\n');
const style = fs.readFileSync(path.join(__dirname, 'page.css'), 'utf8');
let text = fs.readFileSync(template, 'utf8')
    .replaceAll('@PROJECT_VERSION@', version)
    .replace('@STYLE@', () => style)
    .replace('@SCRIPT@', () => script);
for (const element of ['script', 'style']) {
    const [, content] = text.match(new RegExp(`<${element}>([^]*?)</${element}>`));
    const hash = crypto.createHash('sha256').update(content).digest('base64');
    text = text.replace(`@${element.toUpperCase()}_HASH@`, `'sha256-${hash}'`);
}
fs.writeFileSync(page, text);
