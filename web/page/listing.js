// The listing of a file or of typed text, made by the page's WebAssembly module a block at a
// time, with what it counts: its words and lines, the bytes of each value in the source, and
// the characters outside ASCII. No DOM here.
import { utf8Counter } from './outside_ascii.js';

// Source bytes read and listed at a time: the source is never held whole. Few large blocks keep
// down the reads that cross to the browser, each of which costs more than listing a megabyte.
export const blockSize = 8 << 20;
// Blocks read ahead while one is listed: the browser reads two faster than one at a time.
const blocksAhead = 2;
export const previewSize = 16 << 10;

function readBlock(file, offset) {
  const reading = file.slice(offset, offset + blockSize).arrayBuffer();
  reading.catch(() => {}); // a failure is met where the block is awaited
  return reading;
}

// The listing of a file or typed text, as a Blob of its blocks' listings, the start of it as
// text, and how many bytes of the source hold each value; or null as soon as isCurrent() says
// that another conversion has taken its place. Each block listed is reported to progress with
// the bytes listed so far.
export async function listingOf(file, { exports, block, listing, counts }, isCurrent, progress) {
  const parts = [];
  let preview = '';
  const byteCounts = new Array(256).fill(0);
  const outsideAscii = utf8Counter();
  let endsLine = true;
  const ahead = [];
  for (let offset = 0; offset < file.size && ahead.length < blocksAhead; offset += blockSize) {
    ahead.push(readBlock(file, offset));
  }
  for (let offset = 0; offset < file.size; offset += blockSize) {
    const bytes = new Uint8Array(await ahead.shift());
    if (!isCurrent()) return null;
    if (offset + blocksAhead * blockSize < file.size) {
      ahead.push(readBlock(file, offset + blocksAhead * blockSize));
    }
    new Uint8Array(exports.memory.buffer, block, bytes.length).set(bytes);
    const end = exports.hexwords_list(block, bytes.length, listing);
    const listed = new Uint8Array(exports.memory.buffer, listing, end - listing);
    if (preview.length < previewSize) {
      preview += new TextDecoder().decode(listed.subarray(0, previewSize - preview.length));
    }
    exports.hexwords_count_bytes(block, bytes.length, counts);
    const blockCounts = new Uint32Array(exports.memory.buffer, counts, 256);
    blockCounts.forEach((count, value) => { byteCounts[value] += count; });
    // Only a block with bytes from 0x80 on is read byte by byte, or one that a sequence of the
    // block before runs on into.
    if (outsideAscii.pending() || blockCounts.subarray(0x80).some((count) => count > 0)) {
      outsideAscii.count(bytes);
    }
    if (listed.length > 0) endsLine = listed[listed.length - 1] === 10;
    parts.push(new Blob([listed]));
    progress(offset + bytes.length);
  }
  const blob = new Blob(parts, { type: 'text/plain' });
  // Every byte of the listing but its line feeds belongs to a five-byte word.
  const lineFeeds = byteCounts[10];
  return { blob, preview, byteCounts, outsideAscii: outsideAscii.end(),
           words: (blob.size - lineFeeds) / 5, lines: lineFeeds + (endsLine ? 0 : 1) };
}
