// A fake FTDI board behind WebUSB, as the page meets a real one: an FT2232H (port A in MPSSE
// mode), the board's SPI flash memory, and the iCE40 that boots from it. It behaves as the
// datasheets say, in real time, and not as the page expects:
//   FT2232H (DS_FT2232H, AN_108, AN_232B-04): vendor requests to port A (index 1): reset 0x00
//     (with 1 it purges what waits for the host, with 2 what the host sent), set and get the
//     latency timer 0x09 and 0x0A (16 ms until set), bit mode 0x0B (mode in the high byte, its
//     mask's pins outputs, low), modem status 0x05; any other request in stalls. With MPSSE off,
//     bytes out go to the UART and nothing answers. Commands stream in on endpoint 2, in
//     pieces of any size; answers go out on endpoint 1 in packets of 512 bytes, each led by two
//     modem status bytes (0x32 0x60), when 510 bytes wait, at Send Immediate (0x87), or when
//     the latency timer runs out, with a packet of the status bytes alone where nothing waits.
//     Data is shifted by bytes or by bits (up to 8), out, in or both, most or least significant
//     bit first (0x10 to 0x3F; TMS's 0x4A and on are not for SPI here); an unknown opcode is
//     answered 0xFA and the opcode. Clock: 60 MHz, or 12 MHz with divide
//     by 5 (on until 0x8A), over 2 (1 + divisor). Pins: ADBUS0 SCK, 1 MOSI, 2 MISO, 4 the
//     flash's CS, 6 CDONE, 7 CRESET_B; a pin that is not an output is pulled up by the board.
//   The flash (W25Q128JV's or N25Q032A's typical times): asleep after 0xB9 it takes nothing
//     but 0xAB; busy, nothing but a status read; erase and program need write enable, which
//     each clears; programming only clears bits, within one page, wrapping at its end, and
//     starts when CS rises; a command that CS ends inside a byte is ignored; 0xD8 erases 64 KB,
//     0x52 32 KB and 0x20 4 KB (in 0.8 and 0.3 of the 64 KB's time, as the W25Q128JV's typical
//     times are), 0xC7 and 0x60 the whole chip (tens of seconds).
//   The iCE40 (TN1248): CRESET_B low holds it in reset, CDONE low; let go with its SPI_SS (the
//     flash's CS) high, it wakes the flash (0xAB), reads the bitstream from 0 at about 12 MHz and
//     raises CDONE once the bitstream checks (its CRC) and is shaped as its own chip's; else
//     CDONE stays low. Let go with SPI_SS low, it takes the bitstream as an SPI slave, from the
//     host: it clears its configuration for 1.2 ms first, losing what comes before, and starts
//     once a bitstream that checks and is its own has come whole, with 49 more clocks after it.
// Usage: fakeBoard(options) gives { usb, device, flash, log, erased, latencyWaits(), cdone() }:
// usb stands for navigator.usb, log lists the flash's commands, erased the sectors that were
// erased, by their addresses, latencyWaits() counts the answers that waited for the
// latency timer to run out (what a programmer that sets it to 1 ms and ends its reads with Send
// Immediate never waits for), latencyTimer() its setting in ms, cdone() is the pin's level now. Options: chip (a bitstream of the
// board's own chip, for its shape), held (what the flash holds when the board is plugged in: by
// default chip, an earlier design, as on a real board; null for a blank flash), flashSize,
// jedecId, times (page, erase, chipErase in ms), asleep, claimError (the name of the
// DOMException that claimInterface throws), openError, chooseNothing, unplugAfter (bytes out
// before the board goes away), stuckBit (a flash bit, as its byte and bit, that stays 1), stall
// ({ afterPages, ms }: the first transfer in after that many page writes answers ms later than
// the chip does, as on a busy computer or behind a hub), badSync (the MPSSE answers an unknown
// opcode with 0xFA and another byte, as a chip out of step does).
export function fakeBoard(options = {}) {
  const {
    chip = null, flashSize = 16 << 20, jedecId = [0xef, 0x40, 0x18], asleep = false, claimError = null,
    openError = null, chooseNothing = false, unplugAfter = Infinity, stuckBit = null, stall = null,
    times = { page: 0.4, erase: 150, chipErase: 40000 }, badSync = false,
  } = options;
  const held = options.held === undefined ? chip : options.held;
  const now = () => performance.now();
  const log = []; // what the flash was told: { command, address, at }
  const erased = [];
  const flash = new Uint8Array(flashSize).fill(0xff);
  if (held !== null) flash.set(held.subarray(0, flashSize));
  const state = {
    opened: false, claimed: new Set(), latency: 16, mode: 0, divideBy5: true, divisor: 0, level: 0, direction: 0,
    sentOut: 0, pagesWritten: 0, stalled: false, latencyWaits: 0, unplugged: false, pending: [], answers: [], engineFree: 0,
    flashAsleep: false, busyUntil: 0, writeEnabled: false, selected: false, spiIn: [],
    booting: null, // while CRESET_B is let go: { done, starts }, when the chip is ready and whether it starts
    slave: null, // while it takes a bitstream as an SPI slave: { from, received, end, clocksAfter, startedAt }
    bits: 0, // the bits of a byte begun on the bus, by bit commands
  };
  const domError = (name, message) => new DOMException(message, name);

  // --- the iCE40 ---------------------------------------------------------------------------
  // A bitstream as the chip reads it: { shape, end }, the bank, width and height of each of its
  // runs of configuration bits, and where its wakeup command ends it; or null where it has no
  // preamble, its CRC does not check or no wakeup ends it.
  function shapeOf(bytes) {
    let at = 0;
    while (at + 4 <= bytes.length && !(bytes[at] === 0x7e && bytes[at + 1] === 0xaa && bytes[at + 2] === 0x99 &&
                                       bytes[at + 3] === 0x7e)) ++at;
    if (at + 4 > bytes.length) return null;
    at += 4;
    const shape = [];
    let crc = 0xffff, bank = 0, width = 0, height = 0;
    const feed = (byte) => {
      crc ^= byte << 8;
      for (let bit = 0; bit < 8; ++bit) crc = crc & 0x8000 ? (crc << 1 ^ 0x1021) & 0xffff : crc << 1 & 0xffff;
    };
    while (at < bytes.length) {
      const command = bytes[at], length = command & 0x0f;
      let value = 0;
      for (let i = 1; i <= length; ++i) value = value * 256 + bytes[at + i];
      for (let i = 0; i <= length; ++i) feed(bytes[at + i]);
      at += 1 + length;
      const opcode = command >> 4;
      if (opcode === 0 && value === 5) crc = 0xffff;
      else if (opcode === 0 && value === 6) return { shape, end: at };
      else if (opcode === 0 && (value === 1 || value === 3)) {
        const run = width * height / 8 + 2;
        for (let i = 0; i < run; ++i) feed(bytes[at + i]);
        if (value === 1) shape.push(`${bank}:${width}x${height}`);
        at += run;
      } else if (opcode === 1) bank = value;
      else if (opcode === 6) width = value + 1;
      else if (opcode === 7) height = value;
      else if (opcode === 2 && crc !== 0) return null;
    }
    return null;
  }
  const chipShape = chip === null ? null : JSON.stringify(shapeOf(chip)?.shape);
  // CRESET_B let go: the chip reads the flash, from 0, at 12 MHz, to the wakeup command or, where
  // there is none, through its first megabyte, and starts where the bitstream is its own.
  function letGoOfReset(at) {
    state.flashAsleep = false; // the iCE40 starts with 0xAB, as the flash needs
    const read = shapeOf(flash);
    const bytes = read === null ? 1 << 20 : read.end;
    state.booting = { done: at + 1.2 + bytes * 8 / 12e6 * 1000,
                      starts: read !== null && JSON.stringify(read.shape) === chipShape };
  }
  // CRESET_B let go with SPI_SS low: the bitstream comes from the host.
  function takeAsSlave(at) {
    state.slave = { from: at + 1.2, received: [], end: null, starts: false, clocksAfter: 0, startedAt: null };
  }
  // Bytes and clocks that reach the chip as a slave, while SPI_SS is low.
  function toSlave(bytes, clocks, at) {
    const slave = state.slave;
    if (at < slave.from) return; // still clearing its configuration memory
    if (slave.end === null) {
      slave.received.push(...bytes);
      // Read through only once its wakeup command (0x01 0x06) may have come.
      const received = slave.received;
      if (!received.slice(-bytes.length - 1).some((byte, at, last) => byte === 0x01 && last[at + 1] === 0x06)) return;
      const read = shapeOf(received);
      if (read === null) return;
      slave.end = read.end;
      slave.starts = JSON.stringify(read.shape) === chipShape;
      clocks = 8 * (slave.received.length - read.end);
    }
    slave.clocksAfter += clocks;
    if (slave.starts && slave.startedAt === null && slave.clocksAfter >= 49) slave.startedAt = at;
  }
  const cdoneAt = (at) => state.booting !== null && state.booting.starts && at >= state.booting.done ||
                          state.slave !== null && state.slave.startedAt !== null && at >= state.slave.startedAt;

  // --- the flash ---------------------------------------------------------------------------
  const busy = (at) => at < state.busyUntil;
  // A whole command, when CS rises after it.
  function command(bytes, at) {
    const [code] = bytes;
    const address = bytes.length >= 4 ? (bytes[1] << 16 | bytes[2] << 8 | bytes[3]) % flashSize : -1;
    if (state.flashAsleep) {
      if (code === 0xab) state.flashAsleep = false;
      return;
    }
    if (busy(at)) return; // only a status read, which answers as it goes
    if (state.busyUntil > 0) { state.writeEnabled = false; state.busyUntil = 0; }
    log.push({ command: code, address, at });
    const start = (ms) => { state.busyUntil = at + ms; };
    switch (code) {
      case 0x06: state.writeEnabled = true; break;
      case 0x04: state.writeEnabled = false; break;
      case 0xb9: state.flashAsleep = true; break;
      case 0xd8: case 0x52: case 0x20: {
        if (!state.writeEnabled || bytes.length !== 4) break;
        const size = { 0xd8: 0x10000, 0x52: 0x8000, 0x20: 0x1000 }[code];
        flash.fill(0xff, address & -size, (address & -size) + size);
        erased.push(address & -size);
        start(code === 0xd8 ? times.erase : times.erase * (code === 0x52 ? 0.8 : 0.3));
        break;
      }
      case 0xc7: case 0x60:
        if (!state.writeEnabled || bytes.length !== 1) break;
        flash.fill(0xff);
        start(times.chipErase);
        break;
      case 0x02: {
        if (!state.writeEnabled || bytes.length < 5) break;
        ++state.pagesWritten;
        const data = bytes.slice(4).slice(-256);
        const page = address & ~0xff;
        data.forEach((byte, i) => {
          const at = page + ((address + i) & 0xff);
          flash[at] &= byte;
          if (stuckBit !== null && at === stuckBit.byte) flash[at] |= 1 << stuckBit.bit;
        });
        start(times.page);
        break;
      }
      default: break;
    }
  }
  // The byte that the flash gives for the byte clocked in at position i of the command so far.
  function flashOut(bytes, at) {
    if (state.flashAsleep) return 0xff;
    const [code] = bytes, i = bytes.length - 1;
    if (code === 0x05) return i === 0 ? 0xff : (busy(at) ? 1 : 0) | (state.writeEnabled && !(state.busyUntil > 0 && !busy(at)) ? 2 : 0);
    if (busy(at)) return 0xff;
    if (code === 0x9f) return i === 0 ? 0xff : jedecId[i - 1] ?? 0;
    if (code === 0x03 && i >= 4) {
      const address = bytes[1] << 16 | bytes[2] << 8 | bytes[3];
      return flash[(address + i - 4) % flashSize];
    }
    return 0xff;
  }

  // --- the MPSSE engine --------------------------------------------------------------------
  const pinLevel = (mask) => state.direction & mask ? (state.level & mask ? 1 : 0) : 1;
  const bitTime = () => 1000 / ((state.divideBy5 ? 12e6 : 60e6) / ((1 + state.divisor) * 2));
  function setPins(level, direction, at) {
    const wasSelected = state.selected, wasReset = !pinLevel(0x80);
    state.level = level;
    state.direction = direction;
    state.selected = pinLevel(0x10) === 0;
    if (wasSelected && !state.selected && state.spiIn.length > 0 && state.bits === 0) command(state.spiIn, at);
    if (!wasSelected && state.selected) state.spiIn = [];
    if (wasSelected && !state.selected) state.bits = 0;
    const isReset = !pinLevel(0x80);
    if (isReset) { state.booting = null; state.slave = null; }
    if (wasReset && !isReset) (state.selected ? takeAsSlave : letGoOfReset)(at);
  }
  // Whether the host drives the SPI bus: SCK and MOSI driven, CS low, and the FPGA not reading
  // the flash.
  const hostDrives = (at) => state.selected && (state.direction & 0x03) === 0x03 && !(state.booting !== null && !cdoneAt(at));
  // A byte clocked out on MOSI and in from MISO, most significant bit first, where the host drives
  // the bus: to the flash, and to the FPGA where it takes its bitstream as a slave.
  function clock(byte, at) {
    if (!hostDrives(at)) return 0xff;
    if (state.slave !== null) toSlave([byte], 8, at);
    if (state.bits !== 0) return 0xff; // out of step with the flash's bytes
    state.spiIn.push(byte);
    return flashOut(state.spiIn, at);
  }
  // Clocks with no byte: dummy clocks, or bits short of a byte, which leave the flash's command
  // inside a byte.
  function pulse(count, at) {
    if (!hostDrives(at)) return;
    if (state.slave !== null) toSlave([], count, at);
    state.bits = (state.bits + count) % 8;
  }
  const reversed = (byte) => { let out = 0; for (let bit = 0; bit < 8; ++bit) out |= (byte >> bit & 1) << (7 - bit); return out; };
  const answer = (bytes, at) => { for (const byte of bytes) state.answers.push({ byte, at, flushAt: null }); };
  // Runs the commands that have arrived whole, from the time at which the engine is free.
  function run(arrived) {
    let at = Math.max(arrived, state.engineFree);
    const queue = state.pending;
    for (;;) {
      if (queue.length === 0) break;
      const op = queue[0];
      const need = (count) => queue.length >= count;
      const length = () => (queue[1] | queue[2] << 8) + 1;
      if (state.mode !== 2) { queue.length = 0; break; } // the UART's: sent, and never answered
      if (op === 0x80 || op === 0x82) {
        if (!need(3)) break;
        if (op === 0x80) setPins(queue[1], queue[2], at);
        queue.splice(0, 3);
      } else if (op === 0x81 || op === 0x83) {
        let level = 0;
        for (let bit = 0; bit < 8; ++bit) {
          const mask = 1 << bit;
          if (state.direction & mask) level |= state.level & mask;
          else if (mask === 0x40) level |= cdoneAt(at) ? mask : 0; // the iCE40 holds it low until it starts
          else level |= mask;
        }
        answer([op === 0x81 ? level : 0xff], at);
        queue.splice(0, 1);
      } else if (op === 0x86) {
        if (!need(3)) break;
        state.divisor = queue[1] | queue[2] << 8;
        queue.splice(0, 3);
      } else if ([0x84, 0x85, 0x8a, 0x8b, 0x8c, 0x8d, 0x96, 0x97].includes(op)) {
        if (op === 0x8a) state.divideBy5 = false;
        if (op === 0x8b) state.divideBy5 = true;
        queue.splice(0, 1);
      } else if (op === 0x87) {
        for (const waiting of state.answers) waiting.flushAt ??= at;
        queue.splice(0, 1);
      } else if (op === 0x8e) {
        if (!need(2)) break;
        at += (queue[1] + 1) * bitTime();
        pulse(queue[1] + 1, at);
        queue.splice(0, 2);
      } else if (op === 0x8f) {
        if (!need(3)) break;
        at += length() * 8 * bitTime();
        pulse(length() * 8, at);
        queue.splice(0, 3);
      } else if (op >= 0x10 && op < 0x40 && (op & 0x30) !== 0) {
        // Data: 0x10 out, 0x20 in, 0x02 a count of bits rather than bytes, 0x08 least significant
        // bit first; the edges that 0x01 and 0x04 choose are SPI mode 0's for the flash.
        const out = (op & 0x10) !== 0, takesIn = (op & 0x20) !== 0, lsbFirst = (op & 0x08) !== 0;
        if (op & 0x02) {
          if (!need(out ? 3 : 2)) break;
          const count = queue[1] + 1;
          at += count * bitTime();
          if (count === 8) clock(out ? (lsbFirst ? reversed(queue[2]) : queue[2]) : 0xff, at);
          else pulse(count, at);
          if (takesIn) answer([lsbFirst ? 0xff << (8 - count) & 0xff : (1 << count) - 1], at);
          queue.splice(0, out ? 3 : 2);
        } else {
          if (!need(3)) break;
          const count = length(), data = out ? count : 0;
          if (!need(3 + data)) break;
          const read = [];
          for (let i = 0; i < count; ++i) {
            at += 8 * bitTime();
            const byte = clock(out ? (lsbFirst ? reversed(queue[3 + i]) : queue[3 + i]) : 0xff, at);
            read.push(lsbFirst ? reversed(byte) : byte);
          }
          if (takesIn) answer(read, at);
          queue.splice(0, 3 + data);
        }
      } else {
        answer([0xfa, badSync ? op ^ 0xff : op], at);
        queue.splice(0, 1);
      }
    }
    state.engineFree = at;
  }

  // --- USB ---------------------------------------------------------------------------------
  // Waits until a time, without the browsers' clamping of nested timers to 4 ms: the last of it
  // in ticks of a message channel, or of setImmediate under node.
  let tick = () => new Promise((resolve) => setImmediate(resolve));
  if (typeof setImmediate !== 'function') {
    const channel = new MessageChannel(), ticks = [];
    channel.port1.onmessage = () => ticks.shift()?.();
    tick = () => new Promise((resolve) => { ticks.push(resolve); channel.port2.postMessage(0); });
  }
  async function waitUntil(time) {
    if (time - now() > 5) await new Promise((resolve) => setTimeout(resolve, time - now() - 4));
    while (now() < time) await tick();
  }
  const microframe = 0.125;
  function check(endpoint, expected) {
    if (state.unplugged) throw domError('NotFoundError', 'The device was disconnected.');
    if (!state.opened || !state.claimed.has(0)) throw domError('InvalidStateError', 'The device must be opened first.');
    if (endpoint !== expected) {
      throw domError('NotFoundError', 'The specified endpoint is not part of a claimed and selected alternate interface.');
    }
  }
  const device = {
    vendorId: 0x0403, productId: 0x6010, productName: 'Dual RS232-HS', manufacturerName: 'FTDI',
    configuration: null, get opened() { return state.opened; },
    async open() {
      if (state.unplugged) throw domError('NotFoundError', 'The device was disconnected.');
      if (openError) throw domError(openError, 'Access denied.');
      state.opened = true;
    },
    async selectConfiguration(value) {
      if (!state.opened) throw domError('InvalidStateError', 'The device must be opened first.');
      device.configuration = { configurationValue: value };
    },
    async claimInterface(number) {
      if (!state.opened || device.configuration === null) throw domError('InvalidStateError', 'The device must be opened first.');
      if (claimError) throw domError(claimError, 'Unable to claim interface.');
      state.claimed.add(number);
    },
    async releaseInterface(number) { state.claimed.delete(number); },
    async close() { state.opened = false; state.claimed.clear(); },
    async controlTransferOut(setup) {
      if (state.unplugged) throw domError('NotFoundError', 'The device was disconnected.');
      if (!state.claimed.has(0)) throw domError('InvalidStateError', 'The interface is not claimed.');
      await waitUntil(now() + microframe);
      if (setup.requestType !== 'vendor' || setup.index !== 1) return { status: 'ok', bytesWritten: 0 };
      if (setup.request === 0x00 && setup.value !== 2) state.answers = [];
      if (setup.request === 0x00 && setup.value !== 1) state.pending = [];
      if (setup.request === 0x09) state.latency = Math.max(1, setup.value & 0xff);
      if (setup.request === 0x0b) {
        // A new mode starts with the pins of its mask as outputs, low: MPSSE's with none.
        state.mode = setup.value >> 8;
        state.divideBy5 = true;
        state.divisor = 0;
        setPins(0, state.mode === 2 ? setup.value & 0xff : 0, now());
      }
      return { status: 'ok', bytesWritten: 0 };
    },
    async controlTransferIn(setup, length) {
      if (state.unplugged) throw domError('NotFoundError', 'The device was disconnected.');
      if (!state.claimed.has(0)) throw domError('InvalidStateError', 'The interface is not claimed.');
      await waitUntil(now() + microframe);
      const answers = { 0x0a: [state.latency], 0x05: [0x32, 0x60] };
      const data = setup.requestType === 'vendor' && setup.index === 1 ? answers[setup.request] : undefined;
      if (data === undefined) return { status: 'stall', data: new DataView(new ArrayBuffer(0)) };
      return { status: 'ok', data: new DataView(Uint8Array.from(data.slice(0, length)).buffer) };
    },
    async transferOut(endpoint, data) {
      check(endpoint, 2);
      const bytes = new Uint8Array(data.buffer ?? data, data.byteOffset ?? 0, data.byteLength);
      await waitUntil(now() + microframe + bytes.length / 40000);
      if (state.sentOut + bytes.length > unplugAfter) {
        state.unplugged = true;
        throw domError('NetworkError', 'A transfer error has occurred.');
      }
      state.sentOut += bytes.length;
      state.pending.push(...bytes);
      run(now());
      return { status: 'ok', bytesWritten: bytes.length };
    },
    async transferIn(endpoint, length) {
      check(endpoint, 1);
      const asked = now();
      // The chip answers when a packet's worth waits, at a flush, or when its latency timer runs out.
      const packetWaits = state.answers.length >= 510 ? state.answers[509].at : Infinity;
      const flush = state.answers[0]?.flushAt ?? Infinity;
      const answered = Math.min(packetWaits, flush, asked + state.latency);
      if (answered === asked + state.latency && state.answers.some(({ at }) => at < answered)) ++state.latencyWaits;
      await waitUntil(Math.max(asked + microframe, answered));
      if (state.unplugged) throw domError('NotFoundError', 'The device was disconnected.');
      const packets = [];
      let room = length;
      do {
        const ready = state.answers.filter(({ at }) => at <= now()).length;
        const count = Math.min(ready, 510, room - 2);
        packets.push(0x32, 0x60, ...state.answers.splice(0, count).map(({ byte }) => byte));
        room -= count + 2;
        if (count < 510) break;
      } while (room > 2);
      const bytes = Uint8Array.from(packets);
      if (stall !== null && !state.stalled && state.pagesWritten >= stall.afterPages) {
        state.stalled = true;
        await waitUntil(now() + stall.ms);
      }
      return { status: 'ok', data: new DataView(bytes.buffer) };
    },
  };
  letGoOfReset(0); // the board was plugged in, and its FPGA started from what the flash held
  state.flashAsleep = asleep; // as iceprog leaves it

  const usb = {
    async requestDevice({ filters }) {
      const matches = filters.some((filter) => filter.vendorId === device.vendorId && filter.productId === device.productId);
      if (chooseNothing || !matches) throw domError('NotFoundError', 'No device selected.');
      return device;
    },
    async getDevices() { return []; },
  };
  return {
    usb, device, flash, log, erased,
    latencyWaits: () => state.latencyWaits,
    latencyTimer: () => state.latency,
    cdone: () => cdoneAt(now()),
  };
}
