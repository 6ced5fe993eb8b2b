// The board part of the page: the board chosen, the line that it will send for the shown
// listing, its file (written when the listing or the board changes, and never shown for another
// listing), how to program it, and what it sends back over its serial port.
import { boardFile, refusal } from './board_file.js';
import { boards, releasedBoards } from './carried.js';
import { canUnpack, unpackDesign } from './carried_designs.js';
import { ft2232h } from './ftdi_mpsse.js';
import { programFlash } from './ice40_flash.js';
import { failureText, programmedText, systemOf, withoutWebUsb } from './programming_advice.js';
import { valuesOf } from './listing_words.js';
import { readSerial, serialLines } from './serial.js';
import { sentLine } from './sent_line.js';

const $ = (id) => document.getElementById(id);
const boardNamed = (name) => boards.find(({ board }) => board === name);

// A command as code that a line may break only between its words, never inside a file's name.
function command(text) {
  const code = document.createElement('code');
  text.split(' ').forEach((word, at) => {
    if (at > 0) code.append(' ');
    code.append(Object.assign(document.createElement('span'), { className: 'word', textContent: word }));
  });
  return code;
}

// A paragraph of text and commands: each part a string, or { command }.
function paragraph(...parts) {
  const shown = document.createElement('p');
  for (const part of parts) shown.append(typeof part === 'string' ? part : command(part.command));
  return shown;
}

// How to program the board with the named file, and where its text arrives.
function howToProgram(board, name) {
  const steps = [];
  if (board.programmer === 'iceprog') {
    steps.push(paragraph('usb' in navigator
      ? 'Program writes it into the board\'s flash memory from here, over USB, with nothing installed. On ' +
        'Linux and Windows, the board\'s first port needs a rule or a driver first, as hexwords\' ' +
        'docs/hardware.md says; the page says so too, when it cannot take the port.'
      : withoutWebUsb));
    steps.push(paragraph('With a toolchain: ', { command: `iceprog ${name}` }, ', or ',
      { command: `openFPGALoader -b ice40_generic -f ${name}` }, ', both of YosysHQ\'s OSS CAD Suite ' +
      '(Linux, macOS, Windows). On Windows, give the board\'s Interface 0, and only it, the WinUSB driver ' +
      'first, with Zadig.'));
  } else {
    steps.push(paragraph(`Copy ${name} onto the board's ${board.drive} drive: the board programs itself, and ` +
      'starts. On a Mac, copy it in a terminal, from the folder where the browser saved it, as a copy in the ' +
      'Finder fails there: ', { command: `cp -X ~/Downloads/${name} /Volumes/${board.drive}/` }));
  }
  if (board.note !== '-') steps.push(paragraph(board.note));
  const port = board.programmer === 'iceprog'
    ? 'Its FTDI chip shows two serial ports: the second carries the text, '
    : 'It shows one serial port, ';
  steps.push(paragraph(port, { command: board.linux }, ' on Linux, ', { command: board.mac },
    ' on a Mac, a COM port on Windows. In a terminal: ', { command: `tio -b 115200 ${board.linux}` }, ', or ',
    { command: `screen ${board.mac} 115200` }, ' on a Mac, with the name that it shows.'));
  return steps;
}

export function startBoardPart() {
  for (const { board, title } of boards) $('board').add(new Option(title, board));
  // Every board's released design, unpacked and checked once, when the first listing is shown.
  const designs = {};
  const unpackable = canUnpack();
  let shown = null; // the listing shown: { listing, words, name, values }
  let fileUrl = null;
  let offered = null; // the file shown: { board, name, bitstream }
  const hideFile = () => {
    $('board-ready').hidden = true;
    offered = null;
  };
  const refuse = (why) => {
    hideFile();
    $('board-refused').textContent = why;
    $('board-refused').hidden = false;
  };

  async function showFile() {
    const listing = shown, board = boardNamed($('board').value);
    const isCurrent = () => listing === shown && board === boardNamed($('board').value);
    hideFile();
    $('board-refused').hidden = true;
    $('board-waiting').hidden = listing !== null;
    if (listing === null) return;
    if (!unpackable) {
      refuse('This browser cannot unpack the boards\' designs that the page carries: it has no ' +
             'DecompressionStream (Chrome 80, Firefox 113, Safari 16.4 and later have one).');
      return;
    }
    if (Object.keys(designs).length === 0) {
      for (const { board: name } of boards) {
        designs[name] = unpackDesign(releasedBoards[name]);
        designs[name].catch(() => {}); // met where the board is chosen
      }
    }
    let design;
    try {
      design = await designs[board.board];
    } catch (failure) {
      if (isCurrent()) refuse(`The page cannot write the ${board.title}'s bitstream: ${failure.message}.`);
      return;
    }
    if (!isCurrent()) return;
    const refused = refusal(board, design.depth, listing.words);
    if (refused !== null) {
      refuse(refused);
      return;
    }
    listing.values ??= await valuesOf(listing.listing);
    if (!isCurrent()) return;
    const file = boardFile(board, design, listing.values, listing.name);
    if (fileUrl !== null) URL.revokeObjectURL(fileUrl);
    fileUrl = URL.createObjectURL(new Blob([file.bytes], { type: 'application/octet-stream' }));
    const line = sentLine(listing.values);
    $('board-sends').textContent = line === ''
      ? `The ${board.title} will send an empty line, once a second: the text has blanks, but no character ` +
        'from ! to Z.'
      : `The ${board.title} will send this line, once a second:`;
    $('board-line').textContent = line;
    $('board-download').href = fileUrl;
    $('board-download').download = file.name;
    $('board-download').textContent = 'Download ' + file.name;
    $('board-how').replaceChildren(...howToProgram(board, file.name));
    $('board-program').hidden = board.programmer !== 'iceprog' || !('usb' in navigator);
    offered = { board, name: file.name, bitstream: file.bitstream };
    $('board-ready').hidden = false;
    $('board-announce').textContent = `${$('board-sends').textContent} ${line}`;
  }
  $('board').addEventListener('change', () => {
    $('program-status').textContent = '';
    $('program-status').classList.remove('failed');
    showFile();
  });
  $('board-program').addEventListener('click', () => { if (offered !== null) program(offered); });
  startSerialReader();
  showFile();

  return {
    // A new listing is on its way: the file of the one before is no longer offered.
    listingChanging() { shown = null; hideFile(); },
    listingShown(listing, words, name) {
      shown = { listing, words, name, values: null };
      showFile();
    },
    noListing() {
      shown = null;
      showFile();
    },
  };
}

// Programs the board, chosen by the user in the browser's list, with the offered file, showing
// how far it has got, and then what came of it; one board at a time.
const program = (() => {
  let programming = false;
  return async ({ board, name, bitstream }) => {
    if (programming) return;
    const status = $('program-status'), button = $('board-program');
    // Each stage's words, and where it starts on the progress bar and how much of it it takes.
    const stages = { erase: ['Erasing the flash memory…', 0, 0.2], write: ['Writing the bitstream…', 0.2, 0.55],
                     verify: ['Reading it back…', 0.75, 0.2], start: ['Starting the FPGA…', 0.95, 0.05] };
    const tell = (text, failed) => {
      status.textContent = text;
      status.classList.toggle('failed', failed);
    };
    tell('', false);
    programming = true;
    try {
      let device;
      try {
        device = await navigator.usb.requestDevice({ filters: [ft2232h] });
      } catch {
        tell(failureText({ kind: 'none-chosen' }, board, ''), true);
        return;
      }
      button.disabled = true;
      $('program-block').hidden = false;
      await programFlash(device, bitstream, ({ stage, done, total }) => {
        const [label, from, share] = stages[stage];
        $('program-label').textContent = label;
        $('program-progress').value = from + share * done / total;
      });
      tell(programmedText(board, name, bitstream.length), false);
    } catch (failure) {
      tell(failureText(failure, board, systemOf(navigator.userAgentData?.platform ?? navigator.platform)), true);
    } finally {
      programming = false;
      $('program-block').hidden = true;
      const focused = document.activeElement === button || document.activeElement === document.body;
      button.disabled = false;
      if (focused) button.focus();
    }
  };
})();

// What the board sends, read from its serial port where the browser has Web Serial.
function startSerialReader() {
  const endings = { stopped: 'Stopped.', lost: 'The port went away: the board was unplugged.',
                    ended: 'The port closed.' };
  let reading = null;
  if (!('serial' in navigator)) {
    $('serial-about').textContent = 'This browser cannot read a serial port: Chrome, Edge and Opera can, on ' +
      'Windows, macOS, Linux and ChromeOS. Or see the text in a terminal, as above.';
    $('serial-start').hidden = true;
    return;
  }
  $('serial-about').textContent = 'Programmed, the board sends its line once a second over its USB serial ' +
    'port, at 115200 baud: choose that port to see it here.';
  // The button shown in the place of the one that had the focus takes it.
  const swapButtons = (from, to) => {
    const focused = document.activeElement === $(from);
    $(from).hidden = true;
    $(to).hidden = false;
    if (focused) $(to).focus();
  };
  $('serial-start').addEventListener('click', async () => {
    let port;
    try {
      port = await navigator.serial.requestPort();
    } catch {
      $('serial-status').textContent = 'No port was chosen.';
      return;
    }
    // Each line is added to the log as it ends, which a screen reader reads out; the last 100
    // are kept. The line still arriving is shown after them, and not read out.
    const lines = serialLines();
    const log = $('serial-text'), arriving = document.createElement('span');
    arriving.setAttribute('aria-hidden', 'true');
    log.replaceChildren(arriving);
    log.hidden = false;
    reading = readSerial(port, (bytes) => {
      for (const line of lines.add(bytes)) arriving.before(line + '\n');
      while (log.childNodes.length > 101) log.firstChild.remove();
      arriving.textContent = lines.arriving();
    });
    swapButtons('serial-start', 'serial-stop');
    $('serial-status').textContent = 'Reading at 115200 baud…';
    try {
      $('serial-status').textContent = endings[await reading.done];
    } catch (failure) {
      $('serial-status').textContent = 'The port could not be read: ' + failure.message +
        (['InvalidStateError', 'NetworkError'].includes(failure.name) ? ' Is a terminal holding it?' : '');
    }
    reading = null;
    swapButtons('serial-stop', 'serial-start');
  });
  $('serial-stop').addEventListener('click', () => reading?.stop());
}
