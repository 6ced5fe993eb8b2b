// The file that programs a board with a listing's words, written into the board's released
// design: NAME-BOARD.bin, the bitstream, or for a board that takes UF2 NAME-BOARD.uf2, the
// bitstream in UF2 blocks of its family. No DOM here.
import { withWords } from './bitstream.js';
import { madeFromListing } from './names.js';
import { toUf2 } from './uf2.js';

// Why a board's memory of depth words cannot take a listing of so many, or null where it can.
export function refusal(board, depth, words) {
  if (words === 0) {
    return 'The listing holds no word, so the board would send nothing: write the text in capitals, ' +
           'digits and blanks.';
  }
  if (words > depth) {
    return `The listing holds ${words.toLocaleString('en')} words, more than the ` +
           `${depth.toLocaleString('en')} of the ${board.title}'s memory.`;
  }
  return null;
}

// The board's file for these words, named for the listing: { name, bitstream, bytes }.
export function boardFile(board, design, words, listingName) {
  const bitstream = withWords(design.bitstream, design.layout, design.places, words);
  return { name: madeFromListing(listingName, `-${board.board}.${board.file}`), bitstream,
           bytes: board.file === 'uf2' ? toUf2(bitstream, board.uf2Family) : bitstream };
}
