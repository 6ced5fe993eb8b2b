// The file that programs a board with a listing's words, written into the board's released
// design: NAME-BOARD.bin, the bitstream, or for a board that takes UF2 NAME-BOARD.uf2, the
// bitstream in UF2 blocks of its family; NAME-BOARD-screen.bin for the screen design. No DOM here.
import { withWords } from './bitstream.js';
import { madeFromListing } from './names.js';
import { screenSize } from './screen_layout.js';
import { toUf2 } from './uf2.js';

const noWord = (does) => `The listing holds no word, so the board would ${does} nothing: write the text in capitals, ` +
                         'digits and blanks.';

// Why a board's memory of depth words cannot take a listing of so many, or null where it can.
export function refusal(board, depth, words) {
  if (words === 0) return noWord('send');
  if (words > depth) {
    return `The listing holds ${words.toLocaleString('en')} words, more than the ` +
           `${depth.toLocaleString('en')} of the ${board.title}'s memory.`;
  }
  return null;
}

// The board's file for these words, of its serial or screen design, named for the listing, the
// board and, but for the serial design, the design: { name, bitstream, bytes }.
export function boardFile(board, design, words, listingName, kind = 'serial') {
  const bitstream = withWords(design.bitstream, design.layout, design.places, words);
  return { name: madeFromListing(listingName, `-${board.board}${kind === 'serial' ? '' : '-' + kind}.${board.file}`),
           bitstream, bytes: board.file === 'uf2' ? toUf2(bitstream, board.uf2Family) : bitstream };
}

// Why the screen cannot show a listing of so many words that takes so many rows, or null where
// it can.
export function screenRefusal(words, rows) {
  if (words === 0) return noWord('show');
  if (rows > screenSize.rows) {
    return `The listing takes ${rows.toLocaleString('en')} rows of the screen, more than its ${screenSize.rows}: ` +
           `each of its lines starts a row, and a row holds ${screenSize.columns} words.`;
  }
  return null;
}
