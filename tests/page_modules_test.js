// The page's modules that touch no DOM, run under node as the page runs them (web/modules.js):
// the bitstream writer on a bitstream made here, UF2 against the build's uf2.awk, the boards'
// line and refusals, and what the serial reader makes of bytes, from a fake Web Serial port.
// Usage: node --test page_modules_test.js
'use strict';
const assert = require('node:assert/strict');
const childProcess = require('node:child_process');
const path = require('node:path');
const { describe, test } = require('node:test');
const zlib = require('node:zlib');
const { loadModules } = require('../web/modules.js');

const page = loadModules(['bitstream.js', 'uf2.js', 'boards.js', 'serial.js'],
    ['crc16', 'readBitstream', 'inBlockMemories', 'withWords', 'toUf2', 'fromUf2', 'sentLine', 'refusal',
     'releasedDesign', 'serialLines', 'readSerial', 'picoIceFamily']);
const bytesOf = (text) => Uint8Array.from(text, (character) => character.charCodeAt(0));
const same = (actual, expected) => assert.deepEqual(Array.from(actual), Array.from(expected));

// A small bitstream as icepack lays one out: a comment, the preamble, the CRC's reset, a
// configuration run of 16 x 2 bits, a block memory run of 16 x 4 bits, the CRC and the wakeup.
function madeBitstream(memory = [0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xde, 0xf0]) {
  const bytes = [0xff, 0x00, 0x00, 0xff, 0x7e, 0xaa, 0x99, 0x7e, 0x51, 0x00, 0x01, 0x05, 0x92, 0x00, 0x20,
                 0x62, 0x00, 0x0f, 0x72, 0x00, 0x02, 0x82, 0x00, 0x00, 0x11, 0x00, 0x01, 0x01, 0xaa, 0x55,
                 0xaa, 0x55, 0x00, 0x00, 0x72, 0x00, 0x04, 0x11, 0x00, 0x82, 0x00, 0x00, 0x01, 0x03,
                 ...memory, 0x00, 0x00, 0x22];
  const crc = page.crc16(bytes, 12, bytes.length);
  return Uint8Array.from([...bytes, crc >> 8, crc & 0xff, 0x01, 0x06, 0x00]);
}
const memoryStart = 44;

describe('bitstream', () => {
  test('the CRC is CRC-16/CCITT-FALSE, whose check value is 0x29b1', () => {
    assert.equal(page.crc16(bytesOf('123456789'), 0, 9), 0x29b1);
  });

  test('a bitstream is read: its block memory, CRC and configuration width', () => {
    assert.deepEqual(JSON.parse(JSON.stringify(page.readBitstream(madeBitstream()))),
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
      const bytes = madeBitstream();
      assert.throws(() => page.readBitstream(damage(bytes) ?? bytes), { message: new RegExp(why) });
    });
  }

  test('words go to their places, bit by bit, the words past them are zero, and the CRC checks', () => {
    const released = madeBitstream();
    const layout = page.readBitstream(released);
    // Two words, their bits spread over the memory's 64 in an order of its own.
    const places = Array.from({ length: 32 }, (_, bit) => memoryStart * 8 + (bit * 37 + 5) % 64);
    for (const words of [[0xa5c3, 0x0ff0], [0x8001], []]) {
      const written = page.withWords(released, layout, places, words);
      places.forEach((place, bit) => {
        const word = bit >> 4 < words.length ? words[bit >> 4] : 0;
        assert.equal(written[place >> 3] >> (7 - (place & 7)) & 1, word >> (bit & 15) & 1, `bit ${bit}`);
      });
      assert.doesNotThrow(() => page.readBitstream(written));
      same(written.subarray(0, memoryStart), released.subarray(0, memoryStart));
    }
    assert.ok(page.inBlockMemories(layout, places));
    assert.ok(!page.inBlockMemories(layout, [...places, memoryStart * 8 - 1]));
  });
});

describe('UF2', () => {
  const family = page.picoIceFamily;
  const sizes = [1, 255, 256, 257, 1000];
  for (const size of sizes) {
    const bytes = Uint8Array.from({ length: size }, (_, at) => at * 7 % 251);
    test(`${size} bytes: the blocks that the build's uf2.awk writes, which read back`, () => {
      const uf2 = page.toUf2(bytes, family);
      const awk = childProcess.execFileSync('bash', ['-c',
          'od -An -v -tu1 | awk -f "$0" | while read -r block; do printf "$block"; done',
          path.join(__dirname, '../examples/ice40/uf2.awk')], { input: bytes });
      same(uf2, awk);
      const back = page.fromUf2(uf2, family);
      same(back.subarray(0, size), bytes);
      assert.ok(back.subarray(size).every((byte) => byte === 0));
    });
  }

  const wrong = [
    ['another family', (view) => view.setUint32(512 + 28, 0xe48bff56, true), 'another field 7'],
    ['a block at the wrong address', (view) => view.setUint32(512 + 12, 0, true), 'another field 3'],
    ['blocks out of order', (view) => view.setUint32(512 + 20, 0, true), 'another field 5'],
    ['another magic number', (view) => view.setUint32(1020, 0, true), 'another end'],
  ];
  for (const [what, damage, why] of wrong) {
    test(`a UF2 with ${what} is refused`, () => {
      const uf2 = page.toUf2(new Uint8Array(600), family);
      damage(new DataView(uf2.buffer));
      assert.throws(() => page.fromUf2(uf2, family), { message: new RegExp(why) });
    });
  }
  test('a UF2 that is not whole blocks is refused', () => {
    assert.throws(() => page.fromUf2(new Uint8Array(511), family), { message: /not whole/ });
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
    test(`words ${words.map((word) => word.toString(16))} send "${line}"`, () => {
      assert.equal(page.sentLine(words), line);
    });
  }

  test('no word, and more than the memory holds, are refused; as many are not', () => {
    assert.match(page.refusal('icestick', 4096, 0), /no word, so the board would send nothing/);
    assert.equal(page.refusal('icestick', 4096, 4097),
                 'The listing holds 4,097 words, more than the 4,096 of the iCEstick\'s memory.');
    assert.equal(page.refusal('icestick', 4096, 4096), null);
  });

  // What the page carries for a board, from a bitstream and its places.
  const carried = (bitstream, places, size = bitstream.length) => {
    const steps = Buffer.alloc(4 * places.length);
    places.forEach((place, at) => steps.writeInt32LE(place - (at === 0 ? 0 : places[at - 1]), 4 * at));
    return { size, bitstream: zlib.deflateRawSync(bitstream).toString('base64'),
             places: zlib.deflateRawSync(steps).toString('base64') };
  };
  const places = Array.from({ length: 32 }, (_, bit) => memoryStart * 8 + 63 - bit);

  test('a released design is inflated, with its places and its depth', async () => {
    const design = await page.releasedDesign(carried(madeBitstream(), places));
    assert.equal(design.depth, 2);
    same(design.places, places);
  });
  const unusable = [
    ['cut short', () => carried(madeBitstream().subarray(0, 60), places, 61), /not whole/],
    ['whose CRC does not check', () => carried(madeBitstream().map((byte, at) => at === 50 ? byte ^ 1 : byte), places),
     /CRC does not check/],
    ['whose places are outside its memory', () => carried(madeBitstream(), places.map((place) => place - 64)),
     /does not hold its memory/],
  ];
  for (const [what, made, why] of unusable) {
    test(`a released design ${what} is never written into`, async () => {
      await assert.rejects(page.releasedDesign(made()), { message: why });
    });
  }
});

describe('serial', () => {
  const sent = bytesOf('HELLO W\r\nHELLO W\r\n\xff!');
  test('a line and its carriage return split anywhere between two reads read the same', () => {
    for (let split = 0; split <= sent.length; ++split) {
      const lines = page.serialLines();
      lines.add(sent.subarray(0, split));
      lines.add(sent.subarray(split));
      assert.equal(lines.text(), 'HELLO W\nHELLO W\n\\xff!', `split at ${split}`);
    }
  });
  test('only the last lines are kept, and the one arriving', () => {
    const lines = page.serialLines(2);
    lines.add(bytesOf('1\n2\n3\n4'));
    assert.equal(lines.text(), '2\n3\n4');
  });

  // A port that gives these reads, each bytes or an error's name, then ends its stream; an
  // error starts a new stream where Web Serial does, and a NetworkError takes the port away.
  function fakePort(reads, { opens = true } = {}) {
    const port = { opened: null, closed: false, readable: null };
    const next = () => new ReadableStream({
      pull(controller) {
        if (reads.length === 0) return controller.close();
        const read = reads.shift();
        if (typeof read !== 'string') return controller.enqueue(read);
        port.readable = read === 'NetworkError' ? null : next();
        controller.error(Object.assign(new Error(read), { name: read }));
      },
    });
    port.open = async (settings) => {
      if (!opens) throw Object.assign(new Error('Failed to open serial port.'), { name: 'NetworkError' });
      port.opened = settings;
      port.readable = next();
    };
    port.close = async () => { port.closed = true; };
    return port;
  }
  const endings = [
    ['the port ends its stream', [bytesOf('AB'), bytesOf('C\r\n')], 'ended', 'ABC\n'],
    ['the board is unplugged', [bytesOf('AB'), 'NetworkError', bytesOf('never')], 'lost', 'AB'],
    ['a byte is garbled', [bytesOf('A'), 'FramingError', bytesOf('B\r\n')], 'ended', 'AB\n'],
  ];
  for (const [what, reads, ending, text] of endings) {
    test(`when ${what}, reading ends '${ending}', with every byte read before`, async () => {
      const port = fakePort(reads);
      const lines = page.serialLines();
      assert.equal(await page.readSerial(port, (bytes) => lines.add(bytes)).done, ending);
      assert.equal(lines.text(), text);
      assert.deepEqual({ ...port.opened }, { baudRate: 115200, dataBits: 8, stopBits: 1, parity: 'none',
                                            flowControl: 'none' });
      assert.ok(port.closed);
    });
  }
  test('reading stopped ends \'stopped\'', async () => {
    const port = fakePort([]);
    port.open = async () => { port.readable = new ReadableStream({ pull() { return new Promise(() => {}); } }); };
    const reading = page.readSerial(port, () => {});
    await new Promise((resolve) => setTimeout(resolve, 10));
    reading.stop();
    assert.equal(await reading.done, 'stopped');
  });
  test('a port that does not open is said so', async () => {
    await assert.rejects(page.readSerial(fakePort([], { opens: false }), () => {}).done, { name: 'NetworkError' });
  });
});
