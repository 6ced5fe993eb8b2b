// What the page tells the user when it cannot program a board over USB, and what to do, for
// each kind of failure (ice40_flash.js) and each system; and what it says once a board is
// programmed. No DOM here.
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

const closeOthers = 'close any other tab that uses the board, and any program on it, such as iceprog, ' +
  'openFPGALoader or a terminal on its first port; then unplug the board and plug it in again.';
// Where another driver or program holds the board's first port, or the page may not open the
// board: what to do on each system. On Linux, the rules that the page shows with the advice.
const heldBy = {
  linux: 'On Linux, the board needs two udev rules, below: the first lets you use the board, the second ' +
    'unbinds the system\'s ftdi_sio driver from its first port alone (the second port stays the serial ' +
    'port). Run each command in a terminal (Copy puts it on the clipboard), then unplug the board and plug ' +
    'it in again. Or turn on chrome://flags/#automatic-usb-detach and start the browser again. A program ' +
    'such as iceprog or openFPGALoader may hold the port too: close it.',
  windows: 'On Windows, FTDI\'s driver holds the board\'s first port. Give that port the WinUSB driver with ' +
    'Zadig (zadig.akeo.ie), as an administrator: Options, List All Devices, choose the board\'s Interface 0, ' +
    'and only it, then WinUSB and Replace Driver; Interface 1 stays the COM port that the text arrives on. ' +
    'Then program it again. Without an administrator, a board that shows a USB drive needs no driver.',
  mac: 'On macOS, another tab or program may hold the board\'s first port: ' + closeOthers + ' From macOS 11 ' +
    'on, Apple\'s own FTDI driver is reported to leave the port free to take; FTDI\'s own driver, where it ' +
    'was installed for an older macOS, holds it: "kextstat | grep -i ftdi" in a terminal lists it, and ' +
    '"sudo kextunload -b com.FTDI.driver.FTDIUSBSerialDriver" lets go of it until the Mac starts again.',
  chromeos: 'On ChromeOS, Chrome takes the port from the system\'s serial driver when the page asks for it, ' +
    'but another tab or app that uses the board holds it: ' + closeOthers,
  other: 'Another tab or program holds the board\'s first port: ' + closeOthers,
};
const mayNotOpen = { ...heldBy, linux: heldBy.linux.replace(/ Or turn on .*$/, '') };
const hex = (byte) => '0x' + byte.toString(16).padStart(2, '0');

// The sentences for a failure to program the board, on this system; board is its row. A failure
// of kind 'other-chip' names the chip that the flash holds a bitstream for, heldChip, and the
// board's, boardChip.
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
    case 'small-flash':
      return `The flash memory of the board that is plugged in holds ${counted(failure.size, 'byte')}, less than ` +
             `the ${board.title}'s bitstream: is it the ${board.title}? Choose the board you have. Nothing was erased.`;
    case 'other-chip':
      return `The flash memory of the board that is plugged in holds a bitstream for ${failure.heldChip}, and the ` +
             `${board.title} has ${failure.boardChip}: is it the ${board.title}? Nothing was erased. Choose the ` +
             'board you have; or, to replace what the flash memory holds all the same, Program anyway.';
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

// Whether the advice for a failure on this system goes with the udev rules, to be copied.
export const needsRules = (failure, system) => system === 'linux' && ['open', 'claim'].includes(failure.kind);

// What the page says once a board is programmed with the file of its serial or screen design.
export function programmedText(board, fileName, bytes, design) {
  return `Programmed: the ${board.title}'s flash memory holds ${fileName} (${counted(bytes, 'byte')}, read back ` +
         'and checked), and its FPGA has started from it. ' + (design === 'screen'
    ? 'It shows the text on the monitor plugged into it.'
    : 'Its text arrives on the board\'s second serial port: see it below.');
}

// What the page says of what it programmed before, under the file of another text or design of
// the same board (offeredName, or null while there is none).
export function previousText(board, fileName, offeredName) {
  return `The ${board.title}'s flash memory still holds ${fileName}, programmed before` +
         (offeredName === null ? '.' : `, not this ${offeredName}: Program writes it in its place.`);
}
