// The page's modules that touch no DOM, under node's test runner, against answers known apart
// from them: bytes made by hand, the CRC's check value, uf2.awk, node's zlib and TextDecoder, a
// fake Web Serial port that behaves as the browser's does, and a fake FTDI board behind WebUSB
// that behaves as its chips' datasheets say (fake_ft2232h.mjs).
// Usage: node --test page_modules_test.mjs
import assert from 'node:assert/strict';
import childProcess from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import { describe, test } from 'node:test';
import zlib from 'node:zlib';
import { readBoardTable } from '../web/board_table.mjs';
import { fakeBoard } from './fake_ft2232h.mjs';
import { chipShape, crc16, inBlockMemories, readBitstream, withWords } from '../web/page/bitstream.js';
import { boardFile, refusal, screenRefusal } from '../web/page/board_file.js';
import { packDesign, unpackDesign } from '../web/page/carried_designs.js';
import { valuesOf, wordsIn } from '../web/page/listing_words.js';
import { listingName, madeFromListing } from '../web/page/names.js';
import { utf8Counter } from '../web/page/outside_ascii.js';
import { sentLine } from '../web/page/sent_line.js';
import { readSerial, serialLines } from '../web/page/serial.js';
import { programFlash } from '../web/page/ice40_flash.js';
import { crc32, pngOf } from '../web/page/png.js';
import { failureText, needsRules, previousText, programmedText, systemOf } from '../web/page/programming_advice.js';
import { screenOf } from '../web/page/screen_layout.js';
import { eightBitColours, fontOf, screenPicture } from '../web/page/screen_picture.js';
import { fromUf2, toUf2 } from '../web/page/uf2.js';
import { bytesText, counted } from '../web/page/wording.js';

const bytesOf = (text) => Uint8Array.from(text, (character) => character.charCodeAt(0));
const hex = (bytes) => Buffer.from(bytes).toString('hex');
const fromHex = (text) => Uint8Array.from(Buffer.from(text.replaceAll(' ', ''), 'hex'));
const boards = Object.fromEntries(readBoardTable().map((row) => [row.board, row]));

// A small bitstream as icepack lays one out: a comment, the preamble, the CRC's reset, a
// configuration run of 16 x 2 bits, a block memory run of 16 x 4 bits at byte 44, the CRC (its
// two bytes given, worked out by hand) and the wakeup.
const memoryStart = 44;
const bitstreamOf = (memory, crc) => fromHex('ff0000ff 7eaa997e 5100 0105 920020 62000f 720002 820000 1100 0101 ' +
  `aa55aa55 0000 720004 1100 820000 0103 ${memory} 0000 22 ${crc} 0106 00`);
const released = () => bitstreamOf('12345678 9abcdef0', '2b21');

describe('bitstream', () => {
  test('the CRC is CRC-16/CCITT-FALSE, whose check value is 0x29b1', () => {
    assert.equal(crc16(bytesOf('123456789'), 0, 9), 0x29b1);
  });

  test('a bitstream is read: its block memory, CRC and configuration width', () => {
    assert.deepEqual({ ...readBitstream(released()) },
                     { blockMemories: [{ start: memoryStart, end: memoryStart + 8 }], crcFrom: 12, crcCheck: 54,
                       configWidth: 16 });
  });

  const damaged = [
    ['a bit of its memory flipped', (bytes) => { bytes[memoryStart] ^= 1; }, 'its CRC does not check'],
    ['its end cut off', (bytes) => bytes.subarray(0, 57), 'it ends before its wakeup command'],
    ['its memory cut short', (bytes) => bytes.subarray(0, 50), 'does not end as it should'],
    ['no preamble', (bytes) => { bytes[6] = 0; }, 'no preamble'],
    ['a run not ended by two zero bytes', (bytes) => { bytes[32] = 1; }, 'does not end as it should'],
    ['an unknown command', (bytes) => { bytes[8] = 0xa1; }, 'command 0xa1'],
  ];
  for (const [what, damage, why] of damaged) {
    test(`a bitstream with ${what} is refused: ${why}`, () => {
      const bytes = released();
      assert.throws(() => readBitstream(damage(bytes) ?? bytes), { message: new RegExp(why) });
    });
  }

  // Bit j of word i: in the first layout at bit 15 - j of the big-endian word at byte 44 + 2 i;
  // in the second scattered over the memory's 64 bits, at (37 p + 5) mod 64 for p = 16 i + j.
  const straight = Array.from({ length: 32 }, (_, p) => (memoryStart + 2 * (p >> 4)) * 8 + 15 - (p & 15));
  const scattered = Array.from({ length: 32 }, (_, p) => memoryStart * 8 + (p * 37 + 5) % 64);
  const written = [
    [straight, [0xa5c3, 0x0ff0], 'a5c30ff0 9abcdef0', '7e9e'],
    [straight, [0x8001], '80010000 9abcdef0', 'c097'],
    [straight, [], '00000000 9abcdef0', '2678'],
    [scattered, [0xa5c3, 0x0ff0], '17a612a0 bafcd5d4', 'f2a8'],
    [scattered, [0x8001], '16241220 8890c4d0', 'e4b1'],
    [scattered, [], '12241220 889044d0', '9726'],
  ];
  for (const [places, words, memory, crc] of written) {
    test(`words ${words.map((word) => word.toString(16))} written ${places === straight ? 'in order' : 'scattered'}: ` +
         `memory ${memory}, CRC ${crc}`, () => {
      const bytes = released();
      assert.equal(hex(withWords(bytes, readBitstream(bytes), places, words)), hex(bitstreamOf(memory, crc)));
    });
  }

  const shapes = [
    ['a whole bitstream', () => released(), '16x2'],
    ['its first 28 bytes, up to its configuration\'s first run', () => released().subarray(0, 28), '16x2'],
    ['a bitstream whose configuration is a row higher', () => { const bytes = released(); bytes[20] = 3; return bytes; }, '16x3'],
    ['its first 27 bytes, short of that run', () => released().subarray(0, 27), null],
    ['a blank flash', () => new Uint8Array(256).fill(0xff), null],
    ['bytes with a preamble and then no command of a bitstream', () => fromHex('7eaa997e a1 00'), null],
  ];
  for (const [what, bytes, shape] of shapes) {
    test(`the chip that ${what} is for: ${shape}`, () => assert.equal(chipShape(bytes()), shape));
  }

  const edges = [[memoryStart * 8, true], [(memoryStart + 8) * 8 - 1, true], [memoryStart * 8 - 1, false],
                 [(memoryStart + 8) * 8, false]];
  for (const [place, inside] of edges) {
    test(`bit ${place} is ${inside ? '' : 'not '}in the block memory of bytes 44 to 51`, () => {
      assert.equal(inBlockMemories(readBitstream(released()), [straight[0], place]), inside);
    });
  }
});

describe('UF2', () => {
  const family = boards['pico-ice'].uf2Family;
  for (const size of [1, 255, 256, 257, 1000]) {
    const bytes = Uint8Array.from({ length: size }, (_, at) => at * 7 % 251);
    test(`${size} bytes: the blocks that uf2.awk writes, which read back`, () => {
      const uf2 = toUf2(bytes, family);
      const awk = childProcess.execFileSync('bash', ['-c',
          'od -An -v -tu1 | awk -v family="$1" -f "$0" | while read -r block; do printf "$block"; done',
          new URL('../examples/ice40/uf2.awk', import.meta.url).pathname, `0x${family.toString(16)}`], { input: bytes });
      assert.equal(hex(uf2), hex(awk));
      const back = fromUf2(uf2, family);
      assert.equal(hex(back.subarray(0, size)), hex(bytes));
      assert.ok(back.subarray(size).every((byte) => byte === 0));
    });
  }
  test('a block begins with the magic numbers, the family flag, its address, size, number and count, and the family', () => {
    assert.equal(hex(toUf2(new Uint8Array(300), 0x792e7263).subarray(512, 512 + 32)),
                 '5546320a57515d9e002000000001000000010000010000000200000063722e79');
  });

  const wrong = [
    ['another family', (view) => view.setUint32(512 + 28, 0xe48bff56, true), 'another field 7'],
    ['a block at the wrong address', (view) => view.setUint32(512 + 12, 0, true), 'another field 3'],
    ['blocks out of order', (view) => view.setUint32(512 + 20, 0, true), 'another field 5'],
    ['another magic number', (view) => view.setUint32(1020, 0, true), 'another end'],
  ];
  for (const [what, damage, why] of wrong) {
    test(`a UF2 with ${what} is refused`, () => {
      const uf2 = toUf2(new Uint8Array(600), family);
      damage(new DataView(uf2.buffer));
      assert.throws(() => fromUf2(uf2, family), { message: new RegExp(why) });
    });
  }
  test('a UF2 that is not whole blocks is refused', () => {
    assert.throws(() => fromUf2(new Uint8Array(511), family), { message: /not whole/ });
  });
});

describe('boards', () => {
  const lines = [
    [[0x4800, 0x0000, 0x5700], 'H W'],
    [[0x4100, 0x0000, 0x0000], 'A'],
    [[0x0000, 0x2100, 0x5a00], ' !Z'],
    [[0x0000, 0x0000], ''],
    [[], ''],
    [[0x0041, 0x7f00], '\\x00\\x7f'],
  ];
  for (const [words, line] of lines) {
    test(`words ${words.map((word) => word.toString(16))} send "${line}"`, () => assert.equal(sentLine(words), line));
  }

  const refusals = [
    [0, /^The listing holds no word, so the board would send nothing/],
    [4097, /^The listing holds 4,097 words, more than the 4,096 of the iCEstick's memory\.$/],
    [4096, null],
    [1, null],
  ];
  for (const [words, why] of refusals) {
    test(`${words} words on the iCEstick: ${why ?? 'taken'}`, () => {
      const said = refusal(boards.icestick, 4096, words);
      if (why === null) assert.equal(said, null);
      else assert.match(said, why);
    });
  }

  // Rows of the table as it is typed there, not as the reader reads it.
  const rows = [
    ['icebreaker', { title: 'iCEBreaker', file: 'bin', uf2Family: null, programmer: 'iceprog', drive: null,
                     screen: { wiring: 'dvi', bits: 4 }, linux: '/dev/ttyUSB1', mac: '/dev/cu.usbserial-...1', words: 7680 }],
    ['pico-ice', { title: 'pico-ice', file: 'uf2', uf2Family: 0x792e7263, programmer: 'drive', drive: 'pico-ice',
                   screen: null, linux: '/dev/ttyACM0', mac: '/dev/cu.usbmodem...', words: 7680 }],
  ];
  for (const [board, fields] of rows) {
    test(`the ${board}'s row reads as typed`, () => {
      assert.deepEqual(Object.fromEntries(Object.keys(fields).map((field) => [field, boards[board][field]])), fields);
    });
  }

  const screenRefusals = [
    [0, 0, /^The listing holds no word, so the board would show nothing/],
    [2400, 30, null],
    [5, 31, /^The listing takes 31 rows of the screen, more than its 30: each of its lines starts a row, and a row holds 80 words\.$/],
    [1, 1, null],
  ];
  for (const [words, rowsTaken, why] of screenRefusals) {
    test(`${words} words in ${rowsTaken} rows on the screen: ${why ?? 'taken'}`, () => {
      const said = screenRefusal(words, rowsTaken);
      if (why === null) assert.equal(said, null);
      else assert.match(said, why);
    });
  }

  test('a board\'s file is named for the listing and the board, in its own kind', () => {
    const bytes = released();
    const design = { bitstream: bytes, layout: readBitstream(bytes), places: [], depth: 0 };
    const stick = boardFile(boards.icestick, design, [], 'notes.hex');
    assert.deepEqual([stick.name, hex(stick.bytes)], ['notes-icestick.bin', hex(bytes)]);
    const pico = boardFile(boards['pico-ice'], design, [], 'text.hex');
    assert.deepEqual([pico.name, hex(fromUf2(pico.bytes, boards['pico-ice'].uf2Family).subarray(0, bytes.length))],
                     ['text-pico-ice.uf2', hex(bytes)]);
    assert.equal(boardFile(boards.icebreaker, design, [], 'notes.hex', 'screen').name, 'notes-icebreaker-screen.bin');
  });

  const places = Array.from({ length: 32 }, (_, bit) => memoryStart * 8 + 63 - bit);
  test('a design is packed as its deflated bitstream and the steps from one place to the next', async () => {
    const packed = await packDesign(released(), places);
    assert.equal(packed.size, released().length);
    assert.equal(hex(zlib.inflateSync(Buffer.from(packed.bitstream, 'base64'))), hex(released()));
    const steps = new Int32Array(new Uint8Array(zlib.inflateSync(Buffer.from(packed.places, 'base64'))).buffer);
    assert.deepEqual([...steps], [memoryStart * 8 + 63, ...new Array(31).fill(-1)]);
  });

  // What the page carries for a bitstream and its places, packed here with zlib.
  const carried = (bitstream, stepped, size = bitstream.length) => ({
    size, bitstream: zlib.deflateSync(bitstream).toString('base64'),
    places: zlib.deflateSync(Buffer.from(Int32Array.from(stepped).buffer)).toString('base64') });
  const steps = [memoryStart * 8 + 63, ...new Array(31).fill(-1)];
  test('a carried design is unpacked, with its places and its depth', async () => {
    const design = await unpackDesign(carried(released(), steps));
    assert.equal(design.depth, 2);
    assert.deepEqual([...design.places], places);
    assert.equal(hex(design.bitstream), hex(released()));
  });
  const unusable = [
    ['cut short', () => carried(released().subarray(0, 60), steps, 61), /not whole/],
    ['whose CRC does not check', () => carried(released().map((byte, at) => at === 50 ? byte ^ 1 : byte), steps),
     /CRC does not check/],
    ['whose places are outside its memory', () => carried(released(), [steps[0] - 64, ...steps.slice(1)]),
     /does not hold its memory/],
  ];
  for (const [what, made, why] of unusable) {
    test(`a carried design ${what} is never written into`, async () => {
      await assert.rejects(unpackDesign(made()), { message: why });
    });
  }
});

describe('listings and words', () => {
  test('a listing\'s words are read across the slices of a large Blob', async () => {
    const text = '4800 4900 \n'.repeat(400000) + '5a00';
    assert.deepEqual(await valuesOf(new Blob([text])), wordsIn(text).map((word) => parseInt(word, 16)));
  });
  const names = [['notes.txt', 'notes.hex'], ['notes', 'notes.hex'], ['.profile', '.profile.hex'],
                 ['a.b.txt', 'a.b.hex']];
  for (const [source, listing] of names) {
    test(`${source} is listed as ${listing}`, () => assert.equal(listingName(source), listing));
  }
  test('files made from notes.hex are named for it', () => {
    assert.deepEqual(['.mif', '-icestick.bin'].map((ending) => madeFromListing('notes.hex', ending)),
                     ['notes.mif', 'notes-icestick.bin']);
  });
  const said = [[bytesText(1), '1 byte'], [bytesText(999), '999 bytes'], [bytesText(1500), '1.5 KB'],
                [counted(1, 'word'), '1 word'], [counted(4096, 'word'), '4,096 words']];
  for (const [text, expected] of said) test(`"${expected}"`, () => assert.equal(text, expected));

  // What TextDecoder makes of the bytes, as the page's counter must count them: its characters
  // outside ASCII, and the bytes from 0x80 on that make none of them.
  const decoded = (bytes) => {
    const characters = [...new TextDecoder().decode(bytes)].filter((c) => c.codePointAt(0) >= 0x80 && c !== '\ufffd');
    return { characters: characters.length,
             bytes: bytes.filter((byte) => byte >= 0x80).length - Buffer.byteLength(characters.join('')) };
  };
  const sources = [
    ['letters', 'Ünïcode → 日本 😀'], ['a sequence cut short', '\xe6\x97 A \xf0\x9f\x98'],
    ['surrogates and overlong forms', '\xed\xa0\x80 \xc0\xaf \xe0\x80\xaf \xf4\x90\x80\x80'],
    ['continuation bytes alone', '\x80\xbf\xfe\xff'], ['a mix', 'A\xc3\xa9\xc3B\xe2\x82\xacC\xf0\x9f'],
  ];
  for (const [what, source] of sources) {
    const bytes = Uint8Array.from(Buffer.from(source, source.includes('Ü') ? 'utf8' : 'latin1'));
    test(`${what}: counted as a browser decodes them, wherever the source is cut into blocks`, () => {
      for (let cut = 0; cut <= bytes.length; ++cut) {
        const counter = utf8Counter();
        counter.count(bytes.subarray(0, cut));
        counter.count(bytes.subarray(cut));
        const { characters, bytes: notUtf8 } = counter.end();
        assert.deepEqual({ characters, bytes: notUtf8 }, decoded(bytes), `cut at ${cut}`);
      }
    });
  }
});

describe('the screen', () => {
  // Each listing laid out by the page, and by the build's listing.awk, which must agree on every
  // cell of the 30 rows and on how many rows the listing takes.
  const word = (code) => code.toString(16).padStart(2, '0') + '00 ';
  const layouts = [
    ['two words', '4800 4900 \n', 1, { 0: 0x4800, 1: 0x4900, 2: 0 }],
    ['two empty lines, then a word', '\n\n5a00 \n', 3, { 0: 0, 80: 0, 160: 0x5a00 }],
    ['a line of 81 words, then one', `${'4100 '.repeat(81)}\n4200 \n`, 3, { 79: 0x4100, 80: 0x4100, 81: 0, 160: 0x4200 }],
    ['a line of exactly 80 words, then one', `${'4100 '.repeat(80)}\n4200 \n`, 2, { 79: 0x4100, 80: 0x4200 }],
    ['a last line with no line feed', '2100 \n5a00', 2, { 0: 0x2100, 80: 0x5a00 }],
    ['nothing', '', 0, { 0: 0 }],
    ['31 lines, the last left out', Array.from({ length: 31 }, (_, line) => word(0x21 + line)).join('\n'), 31,
     { 0: 0x2100, 2320: 0x3e00, 2399: 0 }],
    ['every cell', Array.from({ length: 30 }, (_, line) => Array.from({ length: 80 }, (_, at) => word(0x21 + (line + at) % 58)).join('')).join('\n') + '\n',
     30, { 0: 0x2100, 2399: 0x2100 + ((29 + 79) % 58 << 8) }],
  ];
  const awk = new URL('../examples/ice40/listing.awk', import.meta.url).pathname;
  for (const [what, listing, rowsTaken, cells] of layouts) {
    test(`${what}: ${rowsTaken} rows, laid out as the build lays them out`, async () => {
      const layout = await screenOf(new Blob([listing]));
      assert.equal(layout.rows, rowsTaken);
      for (const [at, value] of Object.entries(cells)) assert.equal(layout.cells[at], value, `cell ${at}`);
      if (rowsTaken === 0 || rowsTaken > 30) return; // refused by the build
      const out = `${os.tmpdir()}/hexwords-layout-${process.pid}.hex`;
      childProcess.execFileSync('awk', ['-v', 'board=test', '-v', 'depth=2560', '-v', 'columns=80', '-v', 'rows=30',
                                        '-v', `out=${out}`, '-v', 'name=test.hex', '-f', awk], { input: listing });
      const built = wordsIn(fs.readFileSync(out, 'utf8')).map((text) => parseInt(text, 16));
      fs.rmSync(out);
      assert.deepEqual([...layout.cells], built.slice(0, 2400));
      assert.ok(built.slice(2400).every((value) => value === 0) && built.length === 2560);
    });
  }
  test('a line of a million words, across the slices that a Blob is read in, takes 12,500 rows, and the next one more', async () => {
    const layout = await screenOf(new Blob(['4100 '.repeat(1e6), '\n5a00 \n']));
    assert.deepEqual([layout.rows, layout.cells[0], layout.cells[2399]], [12501, 0x4100, 0x4100]);
  });

  // The font's glyph of A as its file writes it, read here by hand: its rows, two a word.
  const fontText = fs.readFileSync(new URL('../examples/ice40/screen/font.hex', import.meta.url), 'utf8');
  const font = fontOf(fontText);
  const glyphRows = (code) => fontText.match(new RegExp(`^(.*) // 0x${code.toString(16).padStart(2, '0')} `, 'm'))[1]
    .split(' ').flatMap((text) => [parseInt(text, 16) >> 8, parseInt(text, 16) & 0xff]);
  // The levels of the 8 x 16 pixels of the cell at row and column.
  const cellLevels = ({ levels }, row, column) => Array.from({ length: 16 }, (_, y) => Array.from({ length: 8 }, (_, x) =>
    [...levels.subarray(3 * ((16 * row + y) * 640 + 8 * column + x), 3 * ((16 * row + y) * 640 + 8 * column + x) + 3)]));
  const drawnAs = (rowsOf, lit, unlit) => rowsOf.map((bits) => Array.from({ length: 8 }, (_, x) => bits >> (7 - x) & 1 ? lit : unlit));
  const cells = new Uint16Array(2400);
  cells.set([0x4100, 0x0000, 0x0041, 0x8100, 0x7f00, 0x2000]);
  cells[2399] = 0x5a00;
  const four = screenPicture(cells, font, 4), three = screenPicture(cells, font, 3);
  // Each cell, at its row and column: its glyph's rows, lit at the full level, blue at a quarter
  // of it elsewhere; a code with no character of its own shows a box, never a blank.
  const glyphs = [
    ['A, its glyph', 0, 0, glyphRows(0x41)],
    ['0000, blank', 0, 1, new Array(16).fill(0)],
    ['0041, the glyph of 0x00: a box', 0, 2, glyphRows(0x00)],
    ['8100, the glyph of 0x7F: a box', 0, 3, glyphRows(0x7f)],
    ['2000, a blank\'s glyph', 0, 5, new Array(16).fill(0)],
    ['Z, in the last cell, the bottom right 8 x 16 pixels', 29, 79, glyphRows(0x5a)],
  ];
  for (const [what, row, column, rowsOf] of glyphs) {
    test(`a cell of ${what}`, () => {
      assert.deepEqual(cellLevels(four, row, column), drawnAs(rowsOf, [15, 15, 15], [0, 0, 4]));
      assert.deepEqual(cellLevels(three, row, column), drawnAs(rowsOf, [7, 7, 7], [0, 0, 2]));
      if (what.endsWith('a box')) assert.ok(rowsOf.some((bits) => bits !== 0), 'the box is blank');
    });
  }
  const scaled = [[3, [0, 1, 2, 3, 7], [0, 36, 73, 109, 255]], [4, [0, 1, 4, 15], [0, 17, 68, 255]]];
  for (const [bits, levels, values] of scaled) {
    test(`${bits}-bit levels ${levels} are ${values} in the picture`, () => {
      assert.deepEqual([...eightBitColours({ levels: Uint8Array.from(levels), full: (1 << bits) - 1 })], values);
    });
  }
  test('a font file of another number of words is refused', () => {
    assert.throws(() => fontOf(fontText + '0000\n'), { message: /a font of 1025 words, not 1024/ });
  });

  test('the CRC of PNG is CRC-32, whose check value is 0xcbf43926', () => assert.equal(crc32(bytesOf('123456789')), 0xcbf43926));
  test('a PNG of two pixels: its signature, its header, and its rows as zlib inflates them', async () => {
    const png = await pngOf(2, 1, Uint8Array.of(1, 2, 3, 250, 251, 252));
    // The header's CRC as Python's zlib.crc32 gives it.
    assert.equal(hex(png.subarray(0, 33)), '89504e470d0a1a0a0000000d49484452000000020000000108020000007b40e8dd');
    const idat = Buffer.from(png).indexOf('IDAT');
    const length = Buffer.from(png).readUInt32BE(idat - 4);
    assert.equal(hex(zlib.inflateSync(png.subarray(idat + 4, idat + 4 + length))), '00010203fafbfc');
    assert.equal(hex(png.subarray(-12)), '0000000049454e44ae426082');
  });
});

describe('serial', { timeout: 5000 }, () => {
  const sent = bytesOf('HELLO W\r\nHELLO W\r\n\xff!');
  test('lines and their carriage returns split anywhere between two reads read the same', () => {
    for (let split = 0; split <= sent.length; ++split) {
      const lines = serialLines();
      const ended = [...lines.add(sent.subarray(0, split)), ...lines.add(sent.subarray(split))];
      assert.deepEqual([ended, lines.arriving()], [['HELLO W', 'HELLO W'], '\\xff!'], `split at ${split}`);
    }
  });

  // A port as Web Serial's: open() takes openTime milliseconds and fails where the port cannot
  // be opened; its readable gives these reads, each bytes or an error's name, then ends its
  // stream, where an error starts a new stream and a NetworkError takes the port away, or with
  // no reads left waits for more; close() fails while a reader holds the readable, and then
  // leaves the port open.
  function fakePort(reads, { opens = true, openTime = 0, endless = false } = {}) {
    const port = { settings: null, open: false, closed: false, readable: null };
    const stream = () => new ReadableStream({
      pull(controller) {
        if (reads.length === 0) return endless ? new Promise(() => {}) : controller.close();
        const read = reads.shift();
        if (typeof read !== 'string') return controller.enqueue(read);
        port.readable = read === 'NetworkError' ? null : stream();
        controller.error(Object.assign(new Error(read), { name: read }));
      },
    });
    port.open = async (settings) => {
      await new Promise((resolve) => setTimeout(resolve, openTime));
      if (!opens) throw Object.assign(new Error('Failed to open serial port.'), { name: 'NetworkError' });
      port.settings = settings;
      port.open = true;
      port.readable = stream();
    };
    port.close = async () => {
      if (port.readable?.locked) throw new TypeError('Cannot close a port whose readable is locked.');
      port.open = false;
      port.closed = true;
      port.readable = null;
    };
    return port;
  }
  const endings = [
    ['the port ends its stream', [bytesOf('AB'), bytesOf('C\r\n')], 'ended', ['ABC']],
    ['the board is unplugged', [bytesOf('AB\n'), 'NetworkError', bytesOf('never')], 'lost', ['AB']],
    ['a byte is garbled', [bytesOf('A'), 'FramingError', bytesOf('B\r\n')], 'ended', ['AB']],
  ];
  for (const [what, reads, ending, text] of endings) {
    test(`when ${what}, reading ends '${ending}' with every byte read before, and the port closed`, async () => {
      const port = fakePort(reads);
      const lines = serialLines(), got = [];
      assert.equal(await readSerial(port, (bytes) => got.push(...lines.add(bytes))).done, ending);
      assert.deepEqual(got, text);
      assert.deepEqual({ ...port.settings }, { baudRate: 115200, dataBits: 8, stopBits: 1, parity: 'none',
                                               flowControl: 'none' });
      assert.ok(port.closed, 'the port was left open');
    });
  }
  test('Stop while reading ends \'stopped\', and closes the port', async () => {
    const port = fakePort([bytesOf('A')], { endless: true });
    const reading = readSerial(port, () => {});
    await new Promise((resolve) => setTimeout(resolve, 20));
    reading.stop();
    assert.equal(await reading.done, 'stopped');
    assert.ok(port.closed, 'the port was left open');
  });
  test('Stop while the port is still opening ends \'stopped\', reads nothing, and closes the port', async () => {
    const port = fakePort([bytesOf('A')], { endless: true, openTime: 50 });
    const got = [];
    const reading = readSerial(port, (bytes) => got.push(bytes));
    reading.stop();
    assert.equal(await reading.done, 'stopped');
    assert.deepEqual(got, []);
    assert.ok(port.closed, 'the port was left open');
  });
  test('a port that does not open is said so', async () => {
    await assert.rejects(readSerial(fakePort([], { opens: false }), () => {}).done, { name: 'NetworkError' });
  });
});

describe('the fake FTDI board, as its datasheets say', { timeout: 10000 }, () => {
  // The fake's device opened, its port A in MPSSE mode (unless mode says otherwise), and a way
  // to send it commands and read what comes back, status bytes and all, in one transfer.
  async function opened(options = {}, mode = 0x0200) {
    const board = fakeBoard(options);
    await board.device.open();
    await board.device.selectConfiguration(1);
    await board.device.claimInterface(0);
    const control = (request, value) => board.device.controlTransferOut({ requestType: 'vendor', recipient: 'device',
                                                                          request, value, index: 1 });
    await control(0x0b, mode);
    const send = async (bytes) => board.device.transferOut(2, Uint8Array.from(bytes));
    const receive = async () => {
      const { data } = await board.device.transferIn(1, 512);
      return [...new Uint8Array(data.buffer)];
    };
    return { board, control, send, receive };
  }
  // A flash command with CS low around it, and count bytes read after it.
  const command = (bytes, count = 0) => [0x80, 0x00, 0x93, 0x11, bytes.length - 1, 0, ...bytes,
    ...(count > 0 ? [0x31, count - 1, 0, ...new Array(count).fill(0)] : []), 0x80, 0x10, 0x83];
  const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

  test('an unknown opcode is answered 0xFA and the opcode, after the two status bytes', async () => {
    const { send, receive } = await opened();
    await send([0xab, 0x87]);
    assert.deepEqual(await receive(), [0x32, 0x60, 0xfa, 0xab]);
  });
  test('without MPSSE, nothing answers: a packet of the status bytes alone, once the latency timer runs out', async () => {
    const { send, receive } = await opened({}, 0);
    await send([0xab, 0x87]);
    const asked = performance.now();
    assert.deepEqual(await receive(), [0x32, 0x60]);
    assert.ok(performance.now() - asked >= 15, 'the latency timer is 16 ms until set');
  });
  test('asleep, the flash takes nothing but 0xAB; awake, it gives its JEDEC ID', async () => {
    const { send, receive } = await opened({ asleep: true, jedecId: [0x20, 0xba, 0x16] });
    await send([...command([0x9f], 3), 0x87]);
    assert.deepEqual(await receive(), [0x32, 0x60, 0xff, 0xff, 0xff]);
    await send([...command([0xab]), ...command([0x9f], 3), 0x87]);
    assert.deepEqual(await receive(), [0x32, 0x60, 0x20, 0xba, 0x16]);
  });
  test('a page is written only after write enable, clearing bits alone, wrapping at the page\'s end', async () => {
    const { board, send } = await opened({ times: { page: 0.1, erase: 1, chipErase: 1 } });
    await send([...command([0x02, 0, 0, 0x10, 0x00]), ...command([0x06]), ...command([0x02, 0, 0, 0xfe, 0xf0, 0x0f, 0x3c])]);
    await pause(5);
    await send([...command([0x06]), ...command([0x02, 0, 0, 0xff, 0x55])]);
    await pause(5);
    assert.deepEqual([...board.flash.subarray(0, 2), board.flash[0x10], ...board.flash.subarray(0xfe, 0x100)],
                     [0x3c, 0xff, 0xff, 0xf0, 0x05]);
  });
  test('busy, the flash says so, and takes no other command', async () => {
    const { board, send, receive } = await opened({ times: { page: 0.1, erase: 50, chipErase: 1 } });
    await send([...command([0x06]), ...command([0xd8, 0, 0, 0]), ...command([0x05], 1), ...command([0x06]),
                ...command([0x02, 0, 0, 0, 0]), ...command([0x05], 1), 0x87]);
    assert.deepEqual(await receive(), [0x32, 0x60, 0x03, 0x03]);
    await pause(60);
    await send([...command([0x05], 1), 0x87]);
    assert.deepEqual(await receive(), [0x32, 0x60, 0x00]);
    assert.equal(board.flash[0], 0xff);
  });
});

describe('the fake FTDI board, as real programmers meet it', { timeout: 10000 }, () => {
  const vendor = (request, value = 0) => ({ requestType: 'vendor', recipient: 'device', request, value, index: 1 });
  async function opened(options = {}) {
    const board = fakeBoard(options);
    await board.device.open();
    await board.device.selectConfiguration(1);
    await board.device.claimInterface(0);
    await board.device.controlTransferOut(vendor(0x0b, 0x02ff)); // MPSSE, every pin an output, low
    const send = (bytes) => board.device.transferOut(2, Uint8Array.from(bytes));
    const receive = async () => [...new Uint8Array((await board.device.transferIn(1, 512)).data.buffer)];
    return { board, send, receive };
  }
  const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const pins = (cs, creset) => [0x80, 0x01 | (cs ? 0x10 : 0) | (creset ? 0x80 : 0), 0x93];
  const spiOut = (bytes) => [0x11, bytes.length - 1 & 0xff, bytes.length - 1 >> 8, ...bytes];

  const controls = [
    ['the latency timer, read back', [[0x09, 5]], 0x0a, 1, { status: 'ok', data: [5] }],
    ['the modem status', [], 0x05, 2, { status: 'ok', data: [0x32, 0x60] }],
    ['a request that it has no answer for', [], 0x90, 2, { status: 'stall', data: [] }],
  ];
  for (const [what, before, request, length, answer] of controls) {
    test(`a control transfer in: ${what}`, async () => {
      const { board } = await opened();
      for (const [out, value] of before) await board.device.controlTransferOut(vendor(out, value));
      const { status, data } = await board.device.controlTransferIn(vendor(request), length);
      assert.deepEqual({ status, data: [...new Uint8Array(data.buffer)] }, answer);
    });
  }
  test('bits: 2 read back as that many ones, and a command that they leave inside a byte ignored', async () => {
    const { board, send, receive } = await opened({ times: { page: 0.1, erase: 1, chipErase: 1 } });
    await send([0x8b, 0x86, 0, 0, ...pins(0, 0), 0x33, 1, 0xff, 0x87]);
    assert.deepEqual(await receive(), [0x32, 0x60, 0x03]);
    // Write enable, then 2 bits: ignored, so that the page is not written; then 8 bits of it: taken.
    const program = [...pins(0, 0), ...spiOut([0x02, 0, 0, 0, 0x00]), ...pins(1, 0)];
    await send([...pins(1, 0), ...pins(0, 0), ...spiOut([0x06]), 0x12, 1, 0xc0, ...pins(1, 0), ...program]);
    await pause(5);
    assert.equal(board.flash[0], 0xff);
    await send([...pins(0, 0), 0x13, 7, 0x06, ...pins(1, 0), ...program]);
    await pause(5);
    assert.equal(board.flash[0], 0x00);
  });
  test('a reset of 1 purges the answers that wait, and one of 2 the commands not yet run', async () => {
    const { board, send, receive } = await opened();
    await send([0x81]);
    await board.device.controlTransferOut(vendor(0x00, 1));
    await send([0xab, 0x87]);
    assert.deepEqual(await receive(), [0x32, 0x60, 0xfa, 0xab]);
    await send([0x80, 0x00]); // a command cut short, until its third byte comes
    await board.device.controlTransferOut(vendor(0x00, 2));
    await send([0xab, 0x87]);
    assert.deepEqual(await receive(), [0x32, 0x60, 0xfa, 0xab]);
  });

  // The iCE40 as an SPI slave: CRESET_B let go with CS low, 1.2 ms to clear its configuration,
  // the bitstream, and 49 clocks more.
  const bitstream = released();
  const otherChip = released();
  otherChip[20] = 3;
  const slaveLoads = [
    ['its bitstream and 49 clocks, after 2 ms', bitstream, 2, [0x8f, 5, 0, 0x8e, 0], true],
    ['its bitstream, whose last byte follows its wakeup, and 40 clocks: 48', bitstream, 2, [0x8f, 4, 0], false],
    ['its bitstream, sent at once', bitstream, 0, [0x8f, 5, 0, 0x8e, 0], false],
    ['another chip\'s bitstream', otherChip, 2, [0x8f, 5, 0, 0x8e, 0], false],
  ];
  for (const [what, sent, wait, clocks, starts] of slaveLoads) {
    test(`as an SPI slave, given ${what}, it ${starts ? 'starts' : 'does not start'}`, async () => {
      const { board, send, receive } = await opened({ chip: bitstream, held: null });
      await send([0x8b, 0x86, 0, 0, ...pins(0, 0)]);
      const load = [...spiOut([...sent]), ...clocks, 0x81, 0x87];
      if (wait === 0) {
        await send([...pins(0, 1), ...load]); // in the same transfer: microseconds after the reset ends
      } else {
        await send(pins(0, 1));
        await pause(wait);
        await send(load);
      }
      const [, , levels] = await receive();
      assert.equal((levels & 0x40) !== 0, starts);
      assert.equal(board.cdone(), starts);
    });
  }
});

describe('programming a board over USB', { timeout: 20000 }, () => {
  const bitstream = released();
  // The same bitstream but for a chip of another shape: its configuration run one row higher.
  const otherChip = bitstreamOf('12345678 9abcdef0', '2b21');
  otherChip[20] = 3;
  // A bitstream over two sectors: the same, after a comment of 70,000 bytes.
  const large = new Uint8Array(70000 + bitstream.length);
  large.set(bitstream, 70000);
  const stages = ['erase', 'write', 'verify', 'start'];
  // What is programmed (by default the small bitstream), the fake board's options, how the page
  // programs it, and the failure, or null for a board programmed.
  const kinds = [
    ['a board that holds an earlier design, its flash asleep', { asleep: true }, {}, null],
    ['two sectors, after an earlier design', { held: large.map((byte) => byte ^ 0x5a) }, { bitstream: large }, null],
    ['a board whose flash holds other data', { held: Uint8Array.from({ length: 300 }, (_, at) => at) }, {}, null],
    ['the board\'s first port held by another driver', { claimError: 'NetworkError' }, {}, { kind: 'claim' }],
    ['a board that the page may not open', { openError: 'SecurityError' }, {}, { kind: 'open' }],
    ['an MPSSE that answers out of step', { badSync: true }, {}, { kind: 'silent' }],
    ['the board unplugged while it is written', { unplugAfter: 450 }, {}, { kind: 'lost' }],
    ['no flash memory answering', { jedecId: [0xff, 0xff, 0xff] }, {}, { kind: 'no-flash' }],
    ['a flash of 64 KB for a bitstream of more', { jedecId: [0xef, 0x40, 0x10] }, { bitstream: large },
     { kind: 'small-flash', size: 65536 }],
    ['a flash bit that stays 1', { stuckBit: { byte: 45, bit: 0 } }, {},
     { kind: 'verify', address: 45, held: 0x35, written: 0x34 }],
    ['a board of another chip that holds its own design', { chip: otherChip }, {}, { kind: 'other-chip', held: '16x3' }],
    ['a board of another chip that holds its own design, programmed anyway', { chip: otherChip }, { anyChip: true },
     { kind: 'cdone' }],
    ['a board of this chip that holds another\'s design, programmed anyway', { held: otherChip }, { anyChip: true }, null],
    ['a board of another chip whose flash is blank', { chip: otherChip, held: null }, {}, { kind: 'cdone' }],
    ['a busy flash\'s answer 2 s late', { stall: { afterPages: 1, ms: 2000 }, times: { page: 2, erase: 20, chipErase: 40000 } },
     {}, null],
    ['a flash that stays busy after a page', { times: { page: 60000, erase: 20, chipErase: 40000 } }, {}, { kind: 'busy' }],
  ];
  for (const [what, options, { bitstream: written = bitstream, anyChip = false }, failure] of kinds) {
    test(`${what}: ${failure?.kind ?? 'programmed'}, and the board let go`, async () => {
      const board = fakeBoard({ chip: written, times: { page: 0.4, erase: 20, chipErase: 40000 }, ...options });
      const progress = [];
      const done = programFlash(board.device, written, (report) => progress.push(report), { anyChip });
      const sectors = Array.from({ length: Math.ceil(written.length / 0x10000) }, (_, sector) => sector * 0x10000);
      if (failure === null) {
        await done;
        assert.equal(hex(board.flash.subarray(0, written.length)), hex(written));
        assert.ok(board.cdone(), 'the FPGA did not start');
        assert.deepEqual([...new Set(board.erased)].sort(), sectors, 'not every sector of the bitstream was erased');
        // Each answer sent at once, and a read that nothing flushes kept to 1 ms, as iceprog keeps it.
        assert.deepEqual([board.latencyWaits(), board.latencyTimer()], [0, 1], 'answers waited for the latency timer');
        // Each stage reported, each a step further than the one before, the last near its end.
        for (const stage of stages) {
          const dones = progress.filter((report) => report.stage === stage).map((report) => report.done);
          const total = progress.find((report) => report.stage === stage).total;
          assert.ok(dones.every((value, at) => at === 0 || value > dones[at - 1]), `${stage}: ${dones}`);
          assert.ok(dones.at(-1) >= (written === large ? total / 2 : 0), `${stage} stopped at ${dones.at(-1)} of ${total}`);
        }
      } else {
        await assert.rejects(done, failure);
        if (!['lost', 'verify', 'busy', 'cdone'].includes(failure.kind)) assert.deepEqual(board.erased, [], 'a sector was erased');
      }
      assert.ok(!board.device.opened, 'the device was left open');
      assert.ok(!board.log.some(({ command }) => command === 0xc7 || command === 0x60), 'the whole chip was erased');
      assert.ok(board.log.every(({ command, address }) => command !== 0xd8 || sectors.includes(address)),
                'a sector past the bitstream was erased');
    });
  }

  const systems = [['Linux x86_64', 'linux'], ['Win32', 'windows'], ['Windows', 'windows'], ['MacIntel', 'mac'],
                   ['macOS', 'mac'], ['Chrome OS', 'chromeos'], ['Linux armv8l; Android', 'android'], [undefined, 'other']];
  for (const [platform, system] of systems) {
    test(`platform ${platform} is ${system}`, () => assert.equal(systemOf(platform), system));
  }
  const said = [
    [{ kind: 'claim' }, 'icebreaker', 'linux',
     /two udev rules, below.*unplug the board and plug it in again\. Or turn on chrome:\/\/flags\/#automatic-usb-detach/],
    [{ kind: 'claim' }, 'icebreaker', 'windows', /^(?!.*iceprog).*Zadig \(zadig\.akeo\.ie\), as an administrator.*Interface 0, and only it, then WinUSB/],
    [{ kind: 'open' }, 'icebreaker', 'windows', /Interface 0, and only it.*a board that shows a USB drive needs no driver\.$/],
    [{ kind: 'claim' }, 'icebreaker', 'mac', /^The page cannot take the iCEBreaker's first port\. On macOS, another tab or program.*reported.*kextunload/],
    [{ kind: 'claim' }, 'icebreaker', 'chromeos', /On ChromeOS, Chrome takes the port.*close any other tab that uses the board/],
    [{ kind: 'claim' }, 'icebreaker', 'android', /^The page cannot take the iCEBreaker's first port\. Another tab or program holds/],
    [{ kind: 'open' }, 'icebreaker', 'linux', /^The page may not open the iCEBreaker\. On Linux, the board needs two udev rules(?!.*automatic-usb-detach)/],
    [{ kind: 'other-chip', heldChip: 'an iCE40 ONE', boardChip: 'an iCE40 OTHER' }, 'icebreaker', 'linux',
     /holds a bitstream for an iCE40 ONE, and the iCEBreaker has an iCE40 OTHER: is it the iCEBreaker\? Nothing was erased\..*Program anyway\.$/],
    [{ kind: 'small-flash', size: 65536 }, 'icebreaker', 'linux', /holds 65,536 bytes, less than the iCEBreaker's bitstream.*Nothing was erased/],
    [{ kind: 'cdone' }, 'icebreaker', 'linux', /wrote the iCEBreaker's bitstream: is the board that is plugged in the iCEBreaker\?/],
    [{ kind: 'verify', address: 45, held: 0x35, written: 0x34 }, 'icebreaker', 'mac', /at byte 45 \(0x00002d\) it holds 0x35, not 0x34/],
    [{ kind: 'lost' }, 'icebreaker', 'linux', /went away while the page was programming it/],
    [{ kind: 'no-flash', jedecId: [0xff, 0xff, 0xff] }, 'icebreaker', 'linux', /\(it reads 0xff 0xff 0xff\)/],
    [{ kind: 'no-flash', jedecId: [0, 0, 0] }, 'ice40-hx8k', 'linux', /J6 and J7/],
  ];
  for (const [failure, board, system, text] of said) {
    test(`${failure.kind} on the ${board} on ${system} is told: ${text.source.slice(0, 40)}…`, () => {
      assert.match(failureText(failure, boards[board], system), text);
    });
  }
  const rules = [['claim', 'linux', true], ['open', 'linux', true], ['claim', 'windows', false], ['lost', 'linux', false]];
  for (const [kind, system, shown] of rules) {
    test(`${kind} on ${system}: the udev rules ${shown ? '' : 'not '}shown`, () => assert.equal(needsRules({ kind }, system), shown));
  }
  const results = [
    [programmedText(boards.icebreaker, 'text-icebreaker-screen.bin', 32220, 'screen'),
     /^Programmed: the iCEBreaker's flash memory holds text-icebreaker-screen\.bin \(32,220 bytes, read back and checked\).*shows the text on the monitor/],
    [programmedText(boards.icebreaker, 'text-icebreaker.bin', 1, 'serial'), /\(1 byte,.*second serial port/],
    [previousText(boards.icebreaker, 'text-icebreaker.bin', 'text-icebreaker-screen.bin'),
     /^The iCEBreaker's flash memory still holds text-icebreaker\.bin, programmed before, not this text-icebreaker-screen\.bin: Program writes it in its place\.$/],
    [previousText(boards.icebreaker, 'text-icebreaker.bin', null), /^The iCEBreaker's flash memory still holds text-icebreaker\.bin, programmed before\.$/],
  ];
  for (const [text, expected] of results) test(`"${text.slice(0, 60)}…"`, () => assert.match(text, expected));
});
