// The screen of the boards' screen design, 30 rows of 80 cells, and how a listing is laid out
// on it, as the design's build lays it out (examples/ice40/listing.awk): each line of the
// listing starts a row, a line of more than 80 words goes on in the next row, and a cell that
// no word reaches holds 0000, a blank. No DOM here.
import { wordsIn } from './listing_words.js';

export const screenSize = { columns: 80, rows: 30 };

// A layout made a line of the listing at a time: line(words) takes each line's words, and end()
// gives { cells, rows }: the screen's words as numbers, row after row, and the rows that the
// listing takes, which may be more than the screen has (those past its last are only counted).
export function screenLayout() {
  const { columns, rows } = screenSize;
  const cells = new Uint16Array(columns * rows);
  let taken = 0;
  return {
    line(words) {
      if (taken < rows) cells.set(words.slice(0, (rows - taken) * columns).map((word) => parseInt(word, 16)), taken * columns);
      taken += Math.max(1, Math.ceil(words.length / columns));
    },
    end: () => ({ cells, rows: taken }),
  };
}

// The layout of a listing held in a Blob, read a slice at a time.
export async function screenOf(listing) {
  const sliceSize = 4 << 20;
  const layout = screenLayout();
  let rest = '';
  for (let offset = 0; offset < listing.size; offset += sliceSize) {
    const lines = (rest + new TextDecoder().decode(await listing.slice(offset, offset + sliceSize).arrayBuffer()))
      .split('\n');
    rest = lines.pop(); // what follows the last line feed may go on in the next slice
    for (const line of lines) layout.line(wordsIn(line));
  }
  if (rest !== '') layout.line(wordsIn(rest)); // a last line with no line feed after it
  return layout.end();
}
