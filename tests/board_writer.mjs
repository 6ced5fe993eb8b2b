// The page's writer against the board's build: the file that the page writes for a listing, on
// the released design that `make released` built in FOLDER, must be the bitstream that `make
// swap` wrote there for the same listing, byte for byte, and for a board that takes UF2 its UF2
// too, whose blocks must hold that bitstream at their addresses, from 0, with the board's family.
// With screen, the design is the screen's, which the page lays the listing out for in its rows.
// Usage: node board_writer.mjs FOLDER BOARD LISTING [screen]
import fs from 'node:fs';
import path from 'node:path';
import { readBoardTable } from '../web/board_table.mjs';
import { readBitstream } from '../web/page/bitstream.js';
import { boardFile } from '../web/page/board_file.js';
import { wordValues } from '../web/page/listing_words.js';
import { screenOf } from '../web/page/screen_layout.js';
import { fromUf2 } from '../web/page/uf2.js';

const [folder, boardName, listing, kind = 'serial'] = process.argv.slice(2);
const board = readBoardTable().find((row) => row.board === boardName);
const inFolder = (name) => fs.readFileSync(path.join(folder, name));
const inListing = () => fs.readFileSync(listing);
const bitstream = new Uint8Array(inFolder('random.bin'));
const places = Array.from(new Uint32Array(new Uint8Array(inFolder('places.bin')).buffer));
const design = { bitstream, layout: readBitstream(bitstream), places, depth: places.length / 16 };
const words = kind === 'screen' ? (await screenOf(new Blob([inListing()]))).cells : wordValues(inListing().toString());
const file = boardFile(board, design, words, path.basename(listing), kind);
const swapped = inFolder('text.bin');
const written = board.file === 'uf2' ? fromUf2(file.bytes, board.uf2Family).subarray(0, swapped.length) : file.bytes;
const fail = (message) => {
  console.log(`FAIL: the page's ${file.name} differs from make swap's ${message}`);
  process.exit(1);
};
if (!swapped.equals(Buffer.from(written))) {
  fail(`text.bin, first at byte ${swapped.findIndex((byte, index) => byte !== written[index])}`);
}
if (board.file === 'uf2' && !inFolder('text.uf2').equals(Buffer.from(file.bytes))) fail('text.uf2');
console.log(`${file.name}: ${words.length} words, the same as make swap's`);
