// The page's writer against the board's build: the file that the page writes for a listing, on
// the released design that `make released` built in FOLDER, must be the bitstream that `make
// swap` wrote there for the same listing, byte for byte, and for the pico-ice its UF2 too, whose
// blocks must hold that bitstream at their addresses, from 0, with the pico-ice's family.
// Usage: node board_writer.js FOLDER BOARD LISTING
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const { loadModules } = require('../web/modules.js');

const [folder, board, listing] = process.argv.slice(2);
const { boards, boardFile, readBitstream, fromUf2, picoIceFamily } = loadModules(
    ['bitstream.js', 'uf2.js', 'boards.js'], ['boards', 'boardFile', 'readBitstream', 'fromUf2', 'picoIceFamily']);
const inFolder = (name) => fs.readFileSync(path.join(folder, name));
const bitstream = new Uint8Array(inFolder('random.bin'));
const places = Array.from(new Uint32Array(new Uint8Array(inFolder('places.bin')).buffer));
const design = { bitstream, layout: readBitstream(bitstream), places, depth: places.length / 16 };
const words = fs.readFileSync(listing, 'utf8').split(/\s+/).filter(Boolean).map((word) => parseInt(word, 16));
const file = boardFile(board, design, words, path.basename(listing));
const swapped = inFolder('text.bin');
const written = boards[board].extension === 'uf2' ? fromUf2(file.bytes, picoIceFamily).subarray(0, swapped.length)
                                                 : file.bytes;
if (!swapped.equals(Buffer.from(written))) {
    const at = swapped.findIndex((byte, index) => byte !== written[index]);
    console.log(`FAIL: the page's ${file.name} differs from make swap's text.bin, first at byte ${at}`);
    process.exit(1);
}
if (boards[board].extension === 'uf2' && !inFolder('text.uf2').equals(Buffer.from(file.bytes))) {
    console.log(`FAIL: the page's ${file.name} differs from make swap's text.uf2`);
    process.exit(1);
}
console.log(`${file.name}: ${words.length} words, the same as make swap's`);
