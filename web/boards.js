// The boards that the page writes a listing into: what a board sends for a listing, as
// text_uart sends it; each board's released design, which the page carries deflated with where
// each bit of its memory lies (make_page.js); the file that programs it, written with the
// listing's words; and how to program it with that file. No DOM here.
'use strict';

const picoIceFamily = 0x792e7263;
// Each board: its name, the file it is programmed with, and how, for a file of that name.
const ftdiBoard = (name) => ({
  name, extension: 'bin',
  program: (file) => `Program it with iceprog ${file}, or openFPGALoader -b ice40_generic -f ${file}: ` +
    'both come with YosysHQ\'s OSS CAD Suite, for Linux, macOS and Windows. On Windows, give the ' +
    'board\'s Interface 0 the WinUSB driver first, with Zadig.',
});
const driveBoard = (name, extension, drive) => ({
  name, extension,
  program: (file) => `Copy ${file} onto the board's ${drive} drive: the board programs itself, and ` +
    `starts. On a Mac, copy it in a terminal, cp -X ${file} /Volumes/${drive}/, as a copy in the ` +
    'Finder fails there.',
});
const boards = {
  icebreaker: ftdiBoard('iCEBreaker'),
  icestick: ftdiBoard('iCEstick'),
  goboard: ftdiBoard('Go Board'),
  icesugar: driveBoard('iCESugar', 'bin', 'iCELink'),
  'pico-ice': driveBoard('pico-ice', 'uf2', 'pico-ice'),
};

// The line that a board sends for a memory of these words: each word's high byte as a
// character, the blank's 0000 as a blank, up to the last word that is not 0000.
function sentLine(words) {
  let line = '', sent = 0;
  for (const word of words) {
    const code = word >> 8;
    line += word === 0 ? ' ' : code >= 0x20 && code < 0x7f ? String.fromCharCode(code)
                                                            : '\\x' + code.toString(16).padStart(2, '0');
    if (word !== 0) sent = line.length;
  }
  return line.slice(0, sent);
}

async function inflated(base64) {
  const deflated = Uint8Array.from(atob(base64), (character) => character.charCodeAt(0));
  const stream = new Blob([deflated]).stream().pipeThrough(new DecompressionStream('deflate-raw'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

// A board's released design, from what the page carries: { bitstream, layout, places, depth },
// once the bitstream is whole, checks and holds every bit of the memory in its block memories.
// Throws otherwise: such a bitstream is never written into.
async function releasedDesign(carried) {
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

// Why a board cannot take a listing of so many words, or null where it can.
function refusal(board, depth, words) {
  if (words === 0) {
    return 'The listing holds no word, so the board would send nothing: write the text in capitals, ' +
           'digits and blanks.';
  }
  if (words > depth) {
    return `The listing holds ${words.toLocaleString('en')} words, more than the ` +
           `${depth.toLocaleString('en')} of the ${boards[board].name}'s memory.`;
  }
  return null;
}

// The file that programs the board with these words, named for the listing: NAME-BOARD.bin, or
// its UF2 for the pico-ice.
function boardFile(board, design, words, listingName) {
  const bitstream = withWords(design.bitstream, design.layout, design.places, words);
  const name = `${listingName.replace(/\.hex$/, '')}-${board}.${boards[board].extension}`;
  return { name, bytes: boards[board].extension === 'uf2' ? toUf2(bitstream, picoIceFamily) : bitstream };
}
