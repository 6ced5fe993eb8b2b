// The screen design's picture, as the page draws it and as the design's simulation captures it
// (screen_tb.v), for the tests:
//   node screen_picture.mjs picture LISTING COLOUR_BITS PICTURE.png
//       the page's picture of the listing, through the page's own modules, as a PNG
//   node screen_picture.mjs compare FRAME.ppm|PICTURE.png PICTURE.png
//       the frame that the simulation captured, its levels scaled to 0-255 as the page scales
//       them (or another picture), is the picture, pixel for pixel; else says where they first
//       differ, and fails
//   node screen_picture.mjs png FRAME.ppm PICTURE.png
//       the captured frame as a PNG (the picture of docs/hardware.md)
// The PNG is read back with node's zlib, not with the page's code.
import fs from 'node:fs';
import zlib from 'node:zlib';
import { pngOf } from '../web/page/png.js';
import { screenOf } from '../web/page/screen_layout.js';
import { eightBitColours, fontOf, screenPicture } from '../web/page/screen_picture.js';

const font = fontOf(fs.readFileSync(new URL('../examples/ice40/screen/font.hex', import.meta.url), 'utf8'));

// A plain PPM's { width, height, levels, full }.
function readPpm(path) {
  const [magic, width, height, full, ...levels] = fs.readFileSync(path, 'utf8').split(/\s+/).filter((word) => word !== '');
  if (magic !== 'P3' || levels.length !== 3 * width * height) throw new Error(`${path} is not a whole plain PPM`);
  return { width: Number(width), height: Number(height), levels: Uint8Array.from(levels, Number), full: Number(full) };
}

// A PNG of 8-bit truecolour with no interlace and rows unfiltered, as png.js writes one:
// { width, height, rgb }.
function readPng(path) {
  const bytes = fs.readFileSync(path);
  const chunks = [];
  for (let at = 8; at < bytes.length;) {
    const length = bytes.readUInt32BE(at);
    chunks.push({ type: bytes.toString('latin1', at + 4, at + 8), data: bytes.subarray(at + 8, at + 8 + length) });
    at += 12 + length;
  }
  const header = chunks[0].data;
  const [width, height] = [header.readUInt32BE(0), header.readUInt32BE(4)];
  if (chunks[0].type !== 'IHDR' || header[8] !== 8 || header[9] !== 2 || header[12] !== 0) {
    throw new Error(`${path} is not an 8-bit truecolour PNG without interlace`);
  }
  const rows = zlib.inflateSync(Buffer.concat(chunks.filter(({ type }) => type === 'IDAT').map(({ data }) => data)));
  const rgb = new Uint8Array(3 * width * height);
  for (let y = 0; y < height; ++y) {
    if (rows[y * (1 + 3 * width)] !== 0) throw new Error(`${path}: row ${y} is filtered`);
    rgb.set(rows.subarray(y * (1 + 3 * width) + 1, (y + 1) * (1 + 3 * width)), 3 * width * y);
  }
  return { width, height, rgb };
}

const [command, ...args] = process.argv.slice(2);
if (command === 'picture') {
  const [listing, colourBits, picture] = args;
  const { cells } = await screenOf(new Blob([fs.readFileSync(listing)]));
  const drawn = screenPicture(cells, font, Number(colourBits));
  fs.writeFileSync(picture, await pngOf(drawn.width, drawn.height, eightBitColours(drawn)));
} else if (command === 'compare') {
  const [frame, picture] = args;
  const captured = frame.endsWith('.png') ? readPng(frame) : readPpm(frame), drawn = readPng(picture);
  if (captured.width !== drawn.width || captured.height !== drawn.height) {
    throw new Error(`${frame} is ${captured.width} x ${captured.height}, ${picture} ${drawn.width} x ${drawn.height}`);
  }
  const colours = captured.rgb ?? eightBitColours(captured);
  const differs = colours.findIndex((value, at) => value !== drawn.rgb[at]);
  if (differs >= 0) {
    const pixel = Math.floor(differs / 3);
    const rgb = (values) => values.subarray(3 * pixel, 3 * pixel + 3).join(' ');
    console.log(`FAIL: at x ${pixel % captured.width}, y ${Math.floor(pixel / captured.width)} the frame has ` +
                `${rgb(colours)}, the picture ${rgb(drawn.rgb)}`);
    process.exit(1);
  }
} else if (command === 'png') {
  const [frame, picture] = args;
  const captured = readPpm(frame);
  fs.writeFileSync(picture, await pngOf(captured.width, captured.height, eightBitColours(captured)));
} else {
  throw new Error(`no command ${command}: picture, compare or png`);
}
