// The serial reader of the board part: what the board sends over its serial port, read where the
// browser has Web Serial, a line at a time into a log that a screen reader reads out.
import { readSerial, serialLines } from './serial.js';

const $ = (id) => document.getElementById(id);

export function startSerialReader() {
  const endings = { stopped: 'Stopped.', lost: 'The port went away: the board was unplugged.',
                    ended: 'The port closed.' };
  let reading = null;
  if (!('serial' in navigator)) {
    $('serial-about').textContent = 'This browser has no Web Serial, so the page cannot read a serial port here: ' +
      'Chrome, Edge, Opera and recent versions of Firefox have it, on Windows, macOS, Linux and ChromeOS. Or see ' +
      'the text in a terminal, as above.';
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
