// The preview of the screen design: the frame that the board will send the monitor, drawn pixel
// for pixel from the screen's words with the design's own font, and offered as a PNG; the rows,
// as text, stand beside it for whoever cannot see it.
import { screenFont } from './carried.js';
import { pngOf } from './png.js';
import { eightBitColours, screenPicture } from './screen_picture.js';

const $ = (id) => document.getElementById(id);
let pictureUrl = null;

// Draws the frame for the screen's cells at colourBits a colour, and offers it as name. Resolves
// once the picture can be downloaded; isCurrent() says whether it is still the one to show.
export async function showPreview(cells, colourBits, name, isCurrent) {
  const drawn = screenPicture(cells, screenFont, colourBits);
  const rgb = eightBitColours(drawn);
  const rgba = new Uint8ClampedArray(drawn.width * drawn.height * 4);
  for (let pixel = 0; pixel < drawn.width * drawn.height; ++pixel) {
    rgba.set(rgb.subarray(3 * pixel, 3 * pixel + 3), 4 * pixel);
    rgba[4 * pixel + 3] = 255;
  }
  $('screen-picture').getContext('2d').putImageData(new ImageData(rgba, drawn.width, drawn.height), 0, 0);
  $('screen-download').hidden = true;
  const png = await pngOf(drawn.width, drawn.height, rgb);
  if (!isCurrent()) return;
  if (pictureUrl !== null) URL.revokeObjectURL(pictureUrl);
  pictureUrl = URL.createObjectURL(new Blob([png], { type: 'image/png' }));
  $('screen-download').href = pictureUrl;
  $('screen-download').download = name;
  $('screen-download').hidden = false;
}
