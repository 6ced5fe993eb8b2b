// What the screen design shows for a screen's words, pixel for pixel, as text_screen draws it:
// 640 x 480 pixels, each of the 30 x 80 cells 8 pixels wide and 16 high; a cell whose word is
// 0000 is blank, and any other shows the glyph of its word's high byte (a code from 0x80 on
// shows 0x7F's) from the font, 16 rows of 8 pixels for each code from 0 to 0x7F, two rows a
// word, the upper in its high byte, a row's leftmost pixel in its highest bit; a lit pixel has
// every colour at its full level, any other pixel is blue at a quarter of it. No DOM here.
import { screenSize } from './screen_layout.js';
import { wordValues } from './listing_words.js';

export const pictureSize = { width: 640, height: 480 };
const cellWidth = 8, cellHeight = 16;

// The font's 1,024 words, from its file (examples/ice40/screen/font.hex): words as a listing
// has them, and // comments.
export function fontOf(text) {
  const words = wordValues(text.replace(/\/\/.*$/gm, ''));
  if (words.length !== 128 * cellHeight / 2) throw new Error(`a font of ${words.length} words, not 1024`);
  return Uint16Array.from(words);
}

// The picture's levels, red, green and blue of each pixel, row after row, for colours of
// colourBits bits: { width, height, levels, full }, full the full level.
export function screenPicture(cells, font, colourBits) {
  const { width, height } = pictureSize;
  const full = (1 << colourBits) - 1, dark = 1 << (colourBits - 2);
  const levels = new Uint8Array(3 * width * height);
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const word = cells[Math.floor(y / cellHeight) * screenSize.columns + Math.floor(x / cellWidth)];
      const code = word >> 8 & 0x80 ? 0x7f : word >> 8;
      const rows = font[code * cellHeight / 2 + (y % cellHeight >> 1)];
      const row = y % 2 ? rows & 0xff : rows >> 8;
      const lit = word !== 0 && (row >> (7 - x % cellWidth) & 1) === 1;
      levels.set(lit ? [full, full, full] : [0, 0, dark], 3 * (y * width + x));
    }
  }
  return { width, height, levels, full };
}

// The picture's pixels at 8 bits a colour: each level scaled to 0-255, as level x 255 / full.
export function eightBitColours({ levels, full }) {
  return levels.map((level) => Math.round(level * 255 / full));
}
