// Writes a bitstream into the SPI flash memory of an iCE40 board through its FT2232H, as
// IceStorm's iceprog does, and starts the FPGA from it: the FPGA held in reset, the flash woken,
// its identity read, the 64 KB sectors that the bitstream covers erased (never the whole chip,
// which takes tens of seconds), the bitstream written a page at a time and read back, and the
// FPGA let go, to read it, and checked to have started. No DOM here.
import { chipShape } from './bitstream.js';
import { openMpsse, programmingError } from './ftdi_mpsse.js';

// The boards' wiring of port A: ADBUS0 SCK, 1 MOSI, 2 MISO, 4 the flash's CS (the FPGA's SPI_SS),
// 6 CDONE, 7 CRESET_B. CS and CRESET_B are driven low or let go, when the board pulls them up.
const pins = { sck: 0x01, mosi: 0x02, cs: 0x10, cdone: 0x40, creset: 0x80 };
const setPins = ({ select = false, reset = true } = {}) =>
  [0x80, 0x00, pins.sck | pins.mosi | (select ? pins.cs : 0) | (reset ? pins.creset : 0)];
const letGo = [0x80, 0x00, 0x00];
const readPins = 0x81;
// 6 MHz, as iceprog's: 60 MHz (no divide by 5, no adaptive or three-phase clocking) over 2 (1 + 4).
const spiClockHz = 6e6;
const clockSetup = [0x8a, 0x97, 0x8d, 0x86, 4, 0];

// SPI, mode 0: bytes out on the falling edge, and in on the rising one, most significant bit first.
const lengthOf = (count) => [(count - 1) & 0xff, (count - 1) >> 8];
const spiOut = (bytes) => [0x11, ...lengthOf(bytes.length), ...bytes];
const spiExchange = (count) => [0x31, ...lengthOf(count), ...new Array(count).fill(0)];
// A command to the flash, with CS low around it, and count bytes read after it.
const flashCommand = (bytes, count = 0) =>
  [...setPins({ select: true }), ...spiOut(bytes), ...(count > 0 ? spiExchange(count) : []), ...setPins()];
// The clock run with CS high for about this long: a wait inside the chip, with no round trip.
function idle(microseconds) {
  const bytes = Math.min(65536, Math.ceil(microseconds * spiClockHz / 8e6));
  return [0x8f, ...lengthOf(bytes)];
}
const address = (at) => [at >> 16 & 0xff, at >> 8 & 0xff, at & 0xff];

const flash = { wake: 0xab, jedecId: 0x9f, writeEnable: 0x06, sectorErase: 0xd8, pageProgram: 0x02,
                status: 0x05, read: 0x03, busy: 0x01 };
const sectorSize = 0x10000, pageSize = 256, readSize = 4096;
// What is read of the flash before anything is erased: enough for a bitstream's comment, its
// preamble and the commands that shape its configuration memory.
const headSize = 256;
// A flash's size from the last byte of its JEDEC ID, as Winbond's, Micron's, Macronix's and
// most others give it (2 to that power bytes), or null where that byte is not such a size.
const capacityOf = (jedecId) => jedecId[2] >= 0x10 && jedecId[2] <= 0x1f ? 2 ** jedecId[2] : null;
// Typical and longest times, in ms, of the boards' flash memories (Winbond's W25Q128JV, Micron's
// N25Q032A): a page is written in 0.4 to 5, a sector erased in 150 to 3,000.
const times = { page: { typical: 0.4, longest: 50 }, sector: { typical: 150, longest: 6000 } };
// The FPGA reads its bitstream and raises CDONE some tens of milliseconds after CRESET_B rises.
const cdoneWithin = 1000;

// Waits until the flash is no longer busy: a status read after a wait in the chip of
// waitMicroseconds, and again until it says so. The flash is busy too long only where a read
// sent after its longest time, from when the command that made it busy had gone out, still says
// busy: any one transfer may take long (a busy computer, a hub), and the time it takes is not
// the chip's.
async function waitWhileBusy(port, waitMicroseconds, { longest }, what) {
  const started = performance.now();
  for (;;) {
    const asked = performance.now();
    const [status] = await port.exchange([...idle(waitMicroseconds), ...flashCommand([flash.status], 1)], 1);
    if ((status & flash.busy) === 0) return;
    if (asked - started > longest) {
      throw programmingError('busy', `the flash memory stayed busy for more than ${longest / 1000} s after ${what}`);
    }
  }
}

// Programs the board's flash with the bitstream, reporting onProgress({ stage, done, total }),
// stage 'erase', 'write', 'verify' or 'start'. Resolves with { jedecId } once the FPGA has
// started from it; throws an Error with a kind ('open', 'claim', 'lost', 'silent', 'no-flash',
// 'small-flash' with its size, 'other-chip' with the shape of the chip that the flash holds a
// bitstream for, 'busy', 'verify' with its address, 'cdone') otherwise. Before anything is
// erased, a flash smaller than the bitstream stops it, and so does one that holds a bitstream for
// an iCE40 of another size than the bitstream's, unless anyChip; a blank flash, or one that
// holds anything else, goes on. The device is let go at the end.
export async function programFlash(device, bitstream, onProgress = () => {}, { anyChip = false } = {}) {
  const port = await openMpsse(device);
  try {
    // The FPGA held in reset, which lets go of the flash; the flash taken out of a read mode
    // that it may be in (0xFF), and out of its deep sleep, where it takes nothing but 0xAB.
    await port.exchange([...clockSetup, ...setPins(), ...flashCommand(new Array(8).fill(0xff)),
                         ...flashCommand([0xff, 0xff]), ...flashCommand([flash.wake]), ...idle(50)], 0);
    const jedecId = [...await port.exchange(flashCommand([flash.jedecId], 3), 3)];
    if (jedecId.every((byte) => byte === 0xff) || jedecId.every((byte) => byte === 0x00)) {
      throw programmingError('no-flash', 'no flash memory answers', { jedecId });
    }
    const size = capacityOf(jedecId);
    if (size !== null && size < bitstream.length) {
      throw programmingError('small-flash', `the flash memory holds ${size} bytes, the bitstream ${bitstream.length}`,
                             { size });
    }
    const held = chipShape(await port.exchange(flashCommand([flash.read, ...address(0)], headSize), headSize));
    if (!anyChip && held !== null && held !== chipShape(bitstream)) {
      throw programmingError('other-chip', 'the flash memory holds a bitstream for another iCE40', { held });
    }

    const sectors = Math.ceil(bitstream.length / sectorSize);
    for (let sector = 0; sector < sectors; ++sector) {
      onProgress({ stage: 'erase', done: sector, total: sectors });
      await port.exchange([...flashCommand([flash.writeEnable]),
                           ...flashCommand([flash.sectorErase, ...address(sector * sectorSize)])], 0);
      await waitWhileBusy(port, 10000, times.sector, 'an erase');
    }
    for (let at = 0; at < bitstream.length; at += pageSize) {
      if (at % (16 * pageSize) === 0) onProgress({ stage: 'write', done: at, total: bitstream.length });
      const page = bitstream.subarray(at, at + pageSize);
      await port.exchange([...flashCommand([flash.writeEnable]),
                           ...flashCommand([flash.pageProgram, ...address(at), ...page])], 0);
      await waitWhileBusy(port, times.page.typical * 1000, times.page, 'writing a page');
    }
    for (let at = 0; at < bitstream.length; at += readSize) {
      onProgress({ stage: 'verify', done: at, total: bitstream.length });
      const expected = bitstream.subarray(at, at + readSize);
      const read = await port.exchange(flashCommand([flash.read, ...address(at)], expected.length), expected.length);
      const wrong = read.findIndex((byte, i) => byte !== expected[i]);
      if (wrong >= 0) {
        throw programmingError('verify', 'the flash memory does not hold what was written',
                               { address: at + wrong, held: read[wrong], written: expected[wrong] });
      }
    }

    // The FPGA let go, to read the new bitstream, and every pin with it.
    onProgress({ stage: 'start', done: 0, total: 1 });
    await port.exchange(letGo, 0);
    const started = performance.now();
    for (;;) {
      const [levels] = await port.exchange([readPins], 1);
      if (levels & pins.cdone) break;
      if (performance.now() - started > cdoneWithin) {
        throw programmingError('cdone', 'the FPGA did not start from the new bitstream: CDONE stayed low');
      }
      await new Promise((resolve) => setTimeout(resolve, 10));
    }
    onProgress({ stage: 'start', done: 1, total: 1 });
    return { jedecId };
  } catch (failure) {
    await port.exchange(letGo, 0).catch(() => {}); // the FPGA let go, whatever it then finds
    throw failure;
  } finally {
    await port.close();
  }
}
