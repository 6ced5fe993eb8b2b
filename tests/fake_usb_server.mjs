// The fake FTDI board (fake_ft2232h.mjs) for real programs: it serves the libusb stand-in
// (usb_stand_in.cpp), which iceprog and openFPGALoader load in the place of libusb, over a Unix
// socket, each of their transfers a request and an answer. On SIGTERM it writes what the board
// then holds, as JSON, and ends.
//
// A request: its operation, a byte; the length of what follows, 4 bytes, little-endian; then that:
//   1 open, 2 claim (the interface, a byte), 3 release (the same), 4 close,
//   5 control out (request type, request, value and index of 2 bytes each, then the data),
//   6 control in (the same, then the length, 2 bytes), 7 bulk out (the endpoint, then the data),
//   8 bulk in (the endpoint, then the length, 4 bytes), 9 echo (answered at once, by no board: for
//   measuring what the stand-in and this server cost a transfer).
// An answer: its status, a byte (0 done, 1 no such device, as when unplugged, 2 busy, as a
// claim that another driver holds, 3 denied, 4 stalled, 5 failed otherwise); the length of the
// data, 4 bytes, little-endian; the data.
// Usage: node fake_usb_server.mjs SOCKET OPTIONS STATE
//   OPTIONS: JSON of fakeBoard's options, with chip and held as the paths of files.
//   STATE: where the board's state goes: { flash (base64 of its first flashShown bytes), cdone,
//   erased, latencyWaits, latencyTimer, transfers }.
import fs from 'node:fs';
import net from 'node:net';
import { fakeBoard } from './fake_ft2232h.mjs';

const [socketPath, optionsPath, statePath] = process.argv.slice(2);
const options = JSON.parse(fs.readFileSync(optionsPath, 'utf8'));
for (const file of ['chip', 'held']) {
  if (typeof options[file] === 'string') options[file] = new Uint8Array(fs.readFileSync(options[file]));
}
const board = fakeBoard(options);
const { device } = board;
let transfers = 0;

const status = { done: 0, gone: 1, busy: 2, denied: 3, stalled: 4, failed: 5 };
// The fake's failures as the status of an answer: a refused claim, a board gone, an open denied.
const statusOf = (failure) => failure.message === 'Unable to claim interface.' ? status.busy
  : ({ NotFoundError: status.gone, NetworkError: status.gone, SecurityError: status.denied })[failure.name] ?? status.failed;
const frame = (code, data = new Uint8Array(0)) => {
  const bytes = Buffer.alloc(5 + data.length);
  bytes[0] = code;
  bytes.writeUInt32LE(data.length, 1);
  Buffer.from(data.buffer ?? data, data.byteOffset ?? 0, data.byteLength ?? data.length).copy(bytes, 5);
  return bytes;
};
const setupOf = (payload) => ({
  requestType: ['standard', 'class', 'vendor', 'reserved'][payload[0] >> 5 & 3],
  recipient: ['device', 'interface', 'endpoint', 'other'][payload[0] & 3] ?? 'device',
  request: payload[1], value: payload.readUInt16LE(2), index: payload.readUInt16LE(4),
});

async function answer(operation, payload) {
  ++transfers;
  switch (operation) {
    case 1:
      await device.open();
      if (device.configuration === null) await device.selectConfiguration(1);
      return frame(status.done);
    case 2: await device.claimInterface(payload[0]); return frame(status.done);
    case 3: await device.releaseInterface(payload[0]); return frame(status.done);
    case 4: await device.close(); return frame(status.done);
    case 5: await device.controlTransferOut(setupOf(payload), payload.subarray(6)); return frame(status.done);
    case 6: {
      const result = await device.controlTransferIn(setupOf(payload), payload.readUInt16LE(6));
      return frame(result.status === 'ok' ? status.done : status.stalled, new Uint8Array(result.data.buffer));
    }
    case 7: {
      const { bytesWritten } = await device.transferOut(payload[0] & 0x7f, Uint8Array.from(payload.subarray(1)));
      const written = Buffer.alloc(4);
      written.writeUInt32LE(bytesWritten);
      return frame(status.done, written);
    }
    case 8: {
      const result = await device.transferIn(payload[0] & 0x7f, payload.readUInt32LE(1));
      return frame(status.done, new Uint8Array(result.data.buffer));
    }
    case 9: return frame(status.done);
    default: return frame(status.failed);
  }
}

// Each connection's requests, one after another, as the program makes them.
const server = net.createServer((connection) => {
  let waiting = Buffer.alloc(0), working = Promise.resolve();
  connection.on('data', (data) => {
    waiting = Buffer.concat([waiting, data]);
    while (waiting.length >= 5 && waiting.length >= 5 + waiting.readUInt32LE(1)) {
      const operation = waiting[0], payload = waiting.subarray(5, 5 + waiting.readUInt32LE(1));
      waiting = waiting.subarray(5 + payload.length);
      working = working.then(() => answer(operation, payload).catch((failure) => frame(statusOf(failure))))
        .then((reply) => { if (!connection.destroyed) connection.write(reply); });
    }
  });
  connection.on('error', () => {});
});
fs.rmSync(socketPath, { force: true });
server.listen(socketPath);

process.on('SIGTERM', () => {
  fs.writeFileSync(statePath, JSON.stringify({
    flash: Buffer.from(board.flash.subarray(0, options.flashShown ?? 0)).toString('base64'), cdone: board.cdone(),
    erased: board.erased, latencyWaits: board.latencyWaits(), latencyTimer: board.latencyTimer(), transfers,
  }));
  server.close();
  process.exit(0);
});
