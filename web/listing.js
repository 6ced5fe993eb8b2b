// The listing of a file or of typed text, made by the page's WebAssembly module a block at a
// time, with what it counts: its words and lines, the bytes of each value in the source, and
// what the source left out; and the listing's words read back. No DOM here.
'use strict';

// Source bytes read and listed at a time: the source is never held whole. Few large blocks keep
// down the reads that cross to the browser, each of which costs more than listing a megabyte.
const blockSize = 8 << 20;
// Blocks read ahead while one is listed: the browser reads two faster than one at a time.
const blocksAhead = 2;
const previewSize = 16 << 10;

function readBlock(file, offset) {
  const reading = file.slice(offset, offset + blockSize).arrayBuffer();
  reading.catch(() => {}); // a failure is met where the block is awaited
  return reading;
}

// The listing of a file or typed text, as a Blob of its blocks' listings, the start of it as
// text, and how many bytes of the source hold each value; or null as soon as isCurrent() says
// that another conversion has taken its place. Each block listed is reported to progress with
// the bytes listed so far.
async function listingOf(file, { exports, block, listing, counts }, isCurrent, progress) {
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

// The characters outside ASCII that a source holds as UTF-8, and the bytes from 0x80 on that
// are not UTF-8, counted as a browser decodes UTF-8 (the Encoding Standard's decoder): a
// sequence that is cut short, too long or out of range is bytes, not a character. A few of
// each are kept to show. Sequences may run on from one block to the next.
function utf8Counter() {
  const found = { characters: 0, bytes: 0, someCharacters: [], someBytes: [] };
  let needed = 0, seen = [], lower = 0x80, upper = 0xbf, codePoint = 0;
  const keep = (some, item) => { if (some.length < 3 && !some.includes(item)) some.push(item); };
  const notUtf8 = (bytes) => {
    found.bytes += bytes.length;
    for (const byte of bytes) keep(found.someBytes, byte);
    needed = 0; seen = []; lower = 0x80; upper = 0xbf;
  };
  const next = (byte) => {
    if (needed === 0) {
      if (byte < 0x80) return;
      if (byte >= 0xc2 && byte <= 0xdf) { needed = 1; codePoint = byte & 0x1f; }
      else if (byte >= 0xe0 && byte <= 0xef) {
        needed = 2; codePoint = byte & 0x0f;
        if (byte === 0xe0) lower = 0xa0;
        if (byte === 0xed) upper = 0x9f;
      } else if (byte >= 0xf0 && byte <= 0xf4) {
        needed = 3; codePoint = byte & 0x07;
        if (byte === 0xf0) lower = 0x90;
        if (byte === 0xf4) upper = 0x8f;
      } else { notUtf8([byte]); return; }
      seen = [byte];
      return;
    }
    if (byte < lower || byte > upper) { notUtf8(seen); next(byte); return; }
    lower = 0x80; upper = 0xbf;
    codePoint = codePoint << 6 | byte & 0x3f;
    seen.push(byte);
    if (seen.length === needed + 1) {
      ++found.characters;
      keep(found.someCharacters, String.fromCodePoint(codePoint));
      needed = 0; seen = [];
    }
  };
  return {
    count: (bytes) => { for (const byte of bytes) next(byte); },
    pending: () => needed !== 0,
    end: () => { if (needed !== 0) notUtf8(seen); return found; },
  };
}

// notes.txt gives notes.hex; a name with no extension keeps it whole.
function listingName(name) {
  const dot = name.lastIndexOf('.');
  return (dot > 0 ? name.slice(0, dot) : name) + '.hex';
}

function bytesText(count) {
  const units = ['bytes', 'KB', 'MB', 'GB'];
  let unit = 0;
  for (; count >= 1000 && unit < units.length - 1; ++unit) count /= 1000;
  return (unit === 0 ? count : count.toFixed(1)) + ' ' + units[unit];
}

function counted(count, one, more = one + 's') {
  return count.toLocaleString('en') + ' ' + (count === 1 ? one : more);
}

// What the listing leaves out, by kind: the names of one and of more, the byte values, and how
// a few of them are shown.
const hexByte = (value) => '0x' + value.toString(16).toUpperCase().padStart(2, '0');
const droppedKinds = [
  ['lower-case letter', 'lower-case letters', [[0x61, 0x7a]], (value) => String.fromCharCode(value)],
  ['of the symbols [\\]^_`{|}~', 'of the symbols [\\]^_`{|}~', [[0x5b, 0x60], [0x7b, 0x7e]],
   (value) => String.fromCharCode(value)],
  ['tab or carriage return', 'tabs or carriage returns', [[0x09, 0x09], [0x0d, 0x0d]], null],
  ['other control byte', 'other control bytes', [[0x00, 0x08], [0x0b, 0x0c], [0x0e, 0x1f], [0x7f, 0x7f]],
   hexByte],
];

// "a", "a and b", "a, b and c".
const listed = (items) => items.length === 1 ? items[0] : items.slice(0, -1).join(', ') + ' and ' + items.at(-1);

// What the source left out, in characters: a letter outside ASCII is one, however many bytes
// UTF-8 gives it, and a byte that is not UTF-8 counts as one too.
function droppedText(byteCounts, outsideAscii) {
  const found = droppedKinds.map(([one, more, ranges, shown]) => {
    let count = 0;
    const some = [];
    for (const [first, last] of ranges) {
      for (let value = first; value <= last; ++value) {
        count += byteCounts[value];
        if (byteCounts[value] > 0 && some.length < 3) some.push(value);
      }
    }
    const examples = shown === null ? '' : ', such as ' + listed(some.map((value) => shown(value)));
    return { count, text: counted(count, one, more) + examples };
  });
  found.push({ count: outsideAscii.characters,
               text: counted(outsideAscii.characters, 'character outside ASCII', 'characters outside ASCII') +
                     ', such as ' + listed(outsideAscii.someCharacters) });
  found.push({ count: outsideAscii.bytes,
               text: counted(outsideAscii.bytes, 'byte from 0x80 on that is not UTF-8',
                             'bytes from 0x80 on that are not UTF-8') +
                     ', such as ' + listed(outsideAscii.someBytes.map(hexByte)) });
  const left = found.filter(({ count }) => count > 0);
  if (left.length === 0) return 'Every character of the source gave a memory word or a line.';
  const total = left.reduce((sum, { count }) => sum + count, 0);
  const letters = byteCounts.slice(0x61, 0x7b).some((count) => count > 0) || outsideAscii.characters > 0;
  return counted(total, 'character') + ' of the source left no memory word: ' +
         left.map(({ text }) => text).join('; ') + '.' +
         (letters ? ' Capitals and digits keep their words: write HELLO, not hello.' : '');
}

// The listing's words, a list of them at a time, read from its Blob a slice at a time.
async function* wordsOf(listing) {
  const sliceSize = 4 << 20;
  let rest = '';
  for (let offset = 0; offset < listing.size; offset += sliceSize) {
    const text = rest + new TextDecoder().decode(await listing.slice(offset, offset + sliceSize).arrayBuffer());
    const words = text.split(/[ \n]+/);
    rest = words.pop(); // what follows the last blank or line feed may go on in the next slice
    yield words.filter((word) => word !== '');
  }
  if (rest !== '') yield [rest];
}
