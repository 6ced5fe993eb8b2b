// How to program a board with its file, and where what it does shows: in the board part, under
// the file. Commands are code that a line may break only between their words.
import { withoutWebUsb } from './programming_advice.js';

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

// The paragraphs that say how to program the board with the named file of its serial or screen
// design, and where the text then arrives or shows.
export function howToProgram(board, name, design) {
  const steps = [];
  if (board.programmer === 'iceprog') {
    steps.push(paragraph('usb' in navigator
      ? 'Program writes it into the board\'s flash memory from here, over USB, with nothing installed. On ' +
        'Linux and Windows, the board\'s first port needs a rule or a driver first; the page says what, when ' +
        'it cannot take the port.'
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
  if (design === 'screen') {
    steps.push(paragraph(board.screen.wiring === 'vga'
      ? `Plug a VGA monitor into the ${board.title}'s VGA connector. It takes the 25 MHz of the board's clock ` +
        'for VGA\'s 25.175 MHz, 0.7% slow, as monitors do.'
      : `Plug 1BitSquared's 12-bit DVI PMOD into the ${board.title}'s PMOD1A and PMOD1B, and an HDMI or DVI ` +
        'monitor into the PMOD.'));
    return steps;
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
