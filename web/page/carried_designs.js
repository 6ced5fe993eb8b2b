// Each board's released design as the page carries it: its bitstream, with random words in its
// memory, and where each bit of that memory lies in it (word_places.mjs), both deflated and in
// base64. The page's build packs them, and the page unpacks them. No DOM here.
import { base64FromBytes, bytesFromBase64 } from './base64.js';
import { inBlockMemories, readBitstream } from './bitstream.js';

const through = async (bytes, transform) =>
  new Uint8Array(await new Response(new Blob([bytes]).stream().pipeThrough(transform)).arrayBuffer());

// What the page carries for a bitstream and its places (bit j of word i at places[16 i + j]):
// each place as its step from the one before, which deflate shrinks to a few kilobytes.
export async function packDesign(bitstream, places) {
  const steps = new DataView(new ArrayBuffer(4 * places.length));
  places.forEach((place, at) => steps.setInt32(4 * at, place - (at === 0 ? 0 : places[at - 1]), true));
  const deflated = (bytes) => through(bytes, new CompressionStream('deflate'));
  return { size: bitstream.length, bitstream: base64FromBytes(await deflated(bitstream)),
           places: base64FromBytes(await deflated(new Uint8Array(steps.buffer))) };
}

// Whether this browser can inflate what the page carries: DecompressionStream
// (Chrome 80, Firefox 113, Safari 16.4).
export function canUnpack() {
  try {
    new DecompressionStream('deflate');
    return true;
  } catch {
    return false;
  }
}

// A board's released design, from what the page carries: { bitstream, layout, places, depth },
// once the bitstream is whole, checks, and holds every bit of the memory in its block memories.
// Throws otherwise: such a bitstream is never written into.
export async function unpackDesign(carried) {
  const inflated = (base64) => through(bytesFromBase64(base64), new DecompressionStream('deflate'));
  const bitstream = await inflated(carried.bitstream);
  const steps = new DataView((await inflated(carried.places)).buffer);
  const places = new Uint32Array(steps.byteLength / 4);
  for (let place = 0, at = 0; at < places.length; ++at) {
    place += steps.getInt32(4 * at, true);
    places[at] = place;
  }
  if (bitstream.length !== carried.size) throw new Error('the released bitstream is not whole');
  const layout = readBitstream(bitstream);
  if (places.length % 16 !== 0 || !inBlockMemories(layout, places)) {
    throw new Error('the released bitstream does not hold its memory where the page knows it');
  }
  return { bitstream, layout, places, depth: places.length / 16 };
}
