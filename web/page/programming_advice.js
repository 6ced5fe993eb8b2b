// What the page tells the user when it cannot program a board over USB, and what to do, for
// each kind of failure (ice40_flash.js) and each system. No DOM here.
import { counted } from './wording.js';

// The system, from the platform that the browser reports.
export function systemOf(platform) {
  const named = (platform ?? '').toLowerCase();
  if (named.startsWith('win')) return 'windows';
  if (named.startsWith('mac')) return 'mac';
  if (named.includes('cros') || named.includes('chrome os') || named === 'chromeos') return 'chromeos';
  if (named.includes('android')) return 'android';
  if (named.includes('linux')) return 'linux';
  return 'other';
}

export const withoutWebUsb = 'This browser cannot program a board over USB: Chrome, Edge and Opera can ' +
  '(they have WebUSB), on Windows, macOS, Linux, ChromeOS and Android. Download the file, and program it ' +
  'as this says:';

const heldBy = {
  linux: 'On Linux, the ftdi_sio driver holds the board\'s first port: turn on ' +
    'chrome://flags/#automatic-usb-detach and start the browser again, or add the udev rule of hexwords\' ' +
    'docs/hardware.md that unbinds it from that port alone (the second, the serial port, stays). A program ' +
    'such as iceprog or openFPGALoader may hold it too: close it.',
  windows: 'On Windows, FTDI\'s driver holds the board\'s first port: with Zadig, as an administrator, give ' +
    'the board\'s Interface 0, and only it, the WinUSB driver (hexwords\' docs/hardware.md says how). Or ' +
    'download the file and program it with iceprog.',
  other: 'Another program holds the board\'s first port, such as iceprog, openFPGALoader or another tab: ' +
    'close it, unplug the board and plug it in again.',
};
const mayNotOpen = {
  linux: 'On Linux, a udev rule must let you use the board, as iceprog needs: hexwords\' docs/hardware.md ' +
    'gives it. Unplug the board and plug it in again after adding it.',
  windows: heldBy.windows,
  other: 'Unplug the board, plug it in again, and close any other program or tab that uses it.',
};
const hex = (byte) => '0x' + byte.toString(16).padStart(2, '0');

// The sentences for a failure to program the board, on this system; board is its row.
export function failureText(failure, board, system) {
  const advice = (texts) => texts[system] ?? texts.other;
  switch (failure.kind) {
    case 'none-chosen':
      return 'No board was chosen. Plug the board in, then Program, and choose it in the browser\'s list ' +
             '(its FTDI chip is named Dual RS232-HS, or after the board).';
    case 'open':
      return `The page may not open the ${board.title}. ` + advice(mayNotOpen);
    case 'claim':
      return `The page cannot take the ${board.title}'s first port. ` + advice(heldBy);
    case 'lost':
      return `The ${board.title} went away while the page was programming it. Plug it in again and program ` +
             'it again: until then its flash memory may hold part of a bitstream, and its FPGA does not start.';
    case 'silent':
      return `The ${board.title}'s FTDI chip does not answer as it should (${failure.message}). Unplug the ` +
             'board, plug it in again, and program it again.';
    case 'no-flash':
      return `No flash memory answers on the ${board.title} (it reads ${failure.jedecId.map(hex).join(' ')}). ` +
             (board.note === '-' ? 'Unplug the board, plug it in again, and program it again.' : board.note);
    case 'busy':
      return `The ${board.title}'s flash memory does not finish: ${failure.message}. Unplug the board, plug it ` +
             'in again, and program it again.';
    case 'verify':
      return `The ${board.title}'s flash memory does not hold what was written: at byte ` +
             `${failure.address.toLocaleString('en')} (0x${failure.address.toString(16).padStart(6, '0')}) it ` +
             `holds ${hex(failure.held)}, not ${hex(failure.written)}. Program it again; where it fails again at ` +
             'the same place, the flash memory is worn or damaged.';
    case 'cdone':
      return `The bitstream is in the flash memory, but the FPGA did not start from it (CDONE stayed low). ` +
             `The page wrote the ${board.title}'s bitstream: is the board that is plugged in the ${board.title}? ` +
             'Choose the board you have, and program it again.';
    default:
      return `The ${board.title} could not be programmed: ${failure.message}.`;
  }
}

// What the page says once a board is programmed.
export function programmedText(board, fileName, bytes) {
  return `Programmed: the ${board.title}'s flash memory holds ${fileName} (${counted(bytes, 'byte')}, read back ` +
         'and checked), and its FPGA has started from it. Its text arrives on the board\'s second serial port: ' +
         'see it below.';
}
