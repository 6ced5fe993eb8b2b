// Where each bit of each word of a board's memory lies in its released bitstream, for the page,
// which writes a listing there with no toolchain. icebram puts words into the placed design
// (BUILD/random.asc, synthesized with the random words of BUILD/random.hex), and icepack makes it
// a bitstream: they run here on listings in which every bit spells, over all of them, its own
// number in binary, so that each bit of the memory can be found in the bitstream by its values,
// among the bits of any other memory, which stay as they are.
// Writes BUILD/places.bin: for bit j of word i, as the 32-bit little-endian number 16 i + j, its
// place in BUILD/random.bin, counted in bits from the first byte's highest. It checks that each
// bit lies in exactly one place, in the block memories, and that random.bin holds there the
// random words.
// Usage: node word_places.mjs BUILD
import childProcess from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { inBlockMemories, readBitstream } from './page/bitstream.js';
import { wordValues } from './page/listing_words.js';

const folder = process.argv[2];
const inFolder = (name) => path.join(folder, name);
const randomWords = wordValues(fs.readFileSync(inFolder('random.hex'), 'utf8'));
const bits = 16 * randomWords.length;
// Numbers 1 to bits, and never all ones: a place that the listings leave alone, 0 in all or 1
// in all, is no bit of the memory (another memory's, such as the screen design's font).
const listings = Math.ceil(Math.log2(bits + 2));
const unchanged = 2 ** listings - 1;

// The bitstream of the listing whose bit number n (from 0) is bit `listing` of n + 1.
function spelled(listing) {
  const words = randomWords.map((_, word) => {
    let value = 0;
    for (let bit = 0; bit < 16; ++bit) value |= (16 * word + bit + 1 >> listing & 1) << bit;
    return value.toString(16).padStart(4, '0');
  });
  const hex = inFolder(`spelled-${listing}.hex`), asc = inFolder(`spelled-${listing}.asc`);
  const bin = inFolder(`spelled-${listing}.bin`);
  fs.writeFileSync(hex, words.join('\n') + '\n');
  childProcess.execFileSync('icebram', [inFolder('random.hex'), hex],
                            { input: fs.readFileSync(inFolder('random.asc')), stdio: ['pipe', fs.openSync(asc, 'w'), 'inherit'] });
  childProcess.execFileSync('icepack', [asc, bin], { stdio: 'inherit' });
  const bytes = fs.readFileSync(bin);
  for (const file of [hex, asc, bin]) fs.rmSync(file);
  return bytes;
}

const released = fs.readFileSync(inFolder('random.bin'));
const layout = readBitstream(released);
const spellings = Array.from({ length: listings }, (_, listing) => spelled(listing));
const places = new Uint32Array(bits).fill(0xffffffff);
for (const { start, end } of layout.blockMemories) {
  for (let place = start * 8; place < end * 8; ++place) {
    let number = 0;
    spellings.forEach((bytes, listing) => { number |= (bytes[place >> 3] >> (7 - (place & 7)) & 1) << listing; });
    if (number === 0 || number === unchanged) continue;
    if (number > bits || places[number - 1] !== 0xffffffff) throw new Error(`bit ${number - 1} is spelled twice`);
    places[number - 1] = place;
  }
}
const missing = places.indexOf(0xffffffff);
if (missing >= 0) throw new Error(`bit ${missing % 16} of word ${missing >> 4} is nowhere in the bitstream`);
if (!inBlockMemories(layout, Array.from(places))) throw new Error('a bit lies outside the block memories');
places.forEach((place, number) => {
  const held = released[place >> 3] >> (7 - (place & 7)) & 1;
  if (held !== (randomWords[number >> 4] >> (number & 15) & 1)) {
    throw new Error(`random.bin does not hold bit ${number & 15} of random word ${number >> 4} there`);
  }
});
fs.writeFileSync(inFolder('places.bin'), Buffer.from(places.buffer));
