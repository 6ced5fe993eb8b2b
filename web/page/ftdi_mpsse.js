// The first port (A) of an FTDI FT2232H in MPSSE mode, over WebUSB: how the page talks to the
// programmer of a board with an FTDI chip. Vendor requests set the port up; commands go out on
// bulk endpoint 2 and answers come in on endpoint 1, in packets of up to 512 bytes, each led by
// two modem status bytes, which are dropped here (FTDI's AN_108 and AN_232B-04). No DOM here.

export const ft2232h = { vendorId: 0x0403, productId: 0x6010 };
const portA = 1; // the index of port A's vendor requests
const requests = { reset: 0x00, latencyTimer: 0x09, bitMode: 0x0b };
const mpsseMode = 0x0200; // bit mode 2, with no pin an output yet
const packetSize = 512, statusBytes = 2;
const sendImmediate = 0x87;
// Reads that bring nothing in a row, each after the 1 ms latency timer, before the chip is
// taken to be silent.
const silentReads = 1000;

// A failure to tell the user, by kind: 'open', 'claim', 'lost' (the board went away), 'silent'
// (no MPSSE answers), and those of the flash (ice40_flash.js); with details such as cause, the
// browser's error.
export const programmingError = (kind, message, details = {}) => Object.assign(new Error(message), { kind, ...details });

// A failure of a transfer: the board went away, which is how every browser reports an unplugged
// device mid-transfer.
const lost = (cause) => programmingError('lost', 'the board went away: ' + cause.message, { cause });

// Opens the device, claims its interface 0 (port A), resets the port, sets its latency timer to
// 1 ms (it is 16 ms until set, which each read would wait) and puts it in MPSSE mode; then
// checks that the MPSSE answers a bad opcode as it should, with 0xFA and the opcode. Returns
// { exchange(commands, answerLength), close() }.
export async function openMpsse(device) {
  try {
    await device.open();
  } catch (cause) {
    throw programmingError('open', 'the board cannot be opened: ' + cause.message, { cause });
  }
  try {
    if (device.configuration === null) await device.selectConfiguration(1);
    await device.claimInterface(0);
  } catch (cause) {
    await device.close().catch(() => {});
    throw programmingError('claim', 'the board\'s first port cannot be claimed: ' + cause.message, { cause });
  }
  const port = { exchange: (commands, answerLength) => exchange(device, commands, answerLength), close: () => close(device) };
  try {
    const control = (request, value) =>
      device.controlTransferOut({ requestType: 'vendor', recipient: 'device', request, value, index: portA });
    await control(requests.reset, 0);
    await control(requests.latencyTimer, 1);
    await control(requests.bitMode, 0);
    await control(requests.bitMode, mpsseMode);
  } catch (cause) {
    await port.close();
    throw lost(cause);
  }
  const answer = await port.exchange([0xaa], 2).catch(async (failure) => { await port.close(); throw failure; });
  if (answer[0] !== 0xfa || answer[1] !== 0xaa) {
    await port.close();
    throw programmingError('silent', 'the FTDI chip does not answer as an MPSSE does');
  }
  return port;
}

// Sends MPSSE commands, with Send Immediate after them where they are answered, and returns the
// answerLength bytes of their answers, read from as many packets as they come in.
async function exchange(device, commands, answerLength) {
  const out = Uint8Array.from(answerLength > 0 ? [...commands, sendImmediate] : commands);
  try {
    await device.transferOut(2, out);
  } catch (cause) {
    throw lost(cause);
  }
  const answer = new Uint8Array(answerLength);
  for (let have = 0, silent = 0; have < answerLength;) {
    const packets = Math.ceil((answerLength - have) / (packetSize - statusBytes));
    let result;
    try {
      result = await device.transferIn(1, packets * packetSize);
    } catch (cause) {
      throw lost(cause);
    }
    if (result.status !== 'ok') throw lost(new Error(`the transfer ended with ${result.status}`));
    const data = new Uint8Array(result.data.buffer, result.data.byteOffset, result.data.byteLength);
    let got = 0;
    for (let at = 0; at < data.length; at += packetSize) {
      const payload = data.subarray(at + statusBytes, at + packetSize);
      if (have + got + payload.length > answerLength) {
        throw programmingError('silent', 'the FTDI chip answered more than it was asked');
      }
      answer.set(payload, have + got);
      got += payload.length;
    }
    have += got;
    silent = got === 0 ? silent + 1 : 0;
    if (silent === silentReads) throw programmingError('silent', 'the FTDI chip stopped answering');
  }
  return answer;
}

// Leaves MPSSE mode, and lets go of the board, whatever happened before.
async function close(device) {
  await device.controlTransferOut({ requestType: 'vendor', recipient: 'device', request: requests.bitMode,
                                    value: 0, index: portA }).catch(() => {});
  await device.releaseInterface(0).catch(() => {});
  await device.close().catch(() => {});
}
