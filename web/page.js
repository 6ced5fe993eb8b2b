// The page's wiring: what each control does, and what the page shows.
'use strict';

// A conversion that takes longer than this shows its progress.
const progressDelay = 500;

const $ = (id) => document.getElementById(id);
const converter = WebAssembly.instantiate(
    Uint8Array.from(atob(moduleBase64), (character) => character.charCodeAt(0)), {})
  .then(({ instance }) => {
    instance.exports._initialize();
    const block = instance.exports.hexwords_block(blockSize);
    const counts = instance.exports.hexwords_counts();
    if (block === 0 || counts === 0) throw new Error('no memory for the conversion');
    return { exports: instance.exports, block, listing: block + blockSize, counts };
  });
let downloadUrl = null;

let shownMemory = { words: 0, name: '' };

function showDeclaration() {
  const language = document.querySelector('input[name="language"]:checked').value;
  $('declaration').textContent = declarations[language](shownMemory.words, shownMemory.name);
  $('copied').textContent = '';
}

// How the words and lines are shown, and a memory of exactly that depth to load them into.
function showMemory(words, lines, name) {
  $('words').textContent = words === 0
    ? 'The listing holds no memory words, so there is nothing to load, and no memory to declare: ' +
      'a memory of no words is not one that Verilog, VHDL or a vendor\'s IP can have.'
    : counted(words, 'memory word') + ' in ' + counted(lines, 'line') + '. To load ' +
      (words === 1 ? 'it' : 'them') + ', declare a memory of ' + counted(words, 'word') + ':';
  $('declaration-block').hidden = words === 0;
  $('vendor-files').hidden = words === 0;
  shownMemory = { words, name };
  showDeclaration();
}


// The shown listing's vendor files, each made when its link is first followed.
let vendorListing = null;
const vendorUrls = {};

function offerVendorFiles(listing, words, name) {
  for (const [format, url] of Object.entries(vendorUrls)) {
    URL.revokeObjectURL(url);
    delete vendorUrls[format];
  }
  vendorListing = { listing, words };
  for (const format of Object.keys(vendorFiles)) {
    const link = $('download-' + format);
    link.href = '#';
    link.download = name.replace(/\.hex$/, '') + '.' + format;
  }
}

for (const format of Object.keys(vendorFiles)) {
  const link = $('download-' + format);
  link.addEventListener('click', async (event) => {
    if (vendorUrls[format] !== undefined) return; // made already: the browser saves it
    event.preventDefault();
    const made = vendorListing;
    const file = await vendorFiles[format](made.listing, made.words);
    if (made !== vendorListing) return; // another listing is shown now
    vendorUrls[format] = URL.createObjectURL(file);
    link.href = vendorUrls[format];
    link.click();
  });
}

// Only the newest conversion goes on, and is shown: typing starts one at every change.
let conversions = 0;

function hideProgress() {
  $('progress-block').hidden = true;
  $('announce').textContent = '';
}

// Converts a file, or typed text as a Blob, and shows its listing under the given name; a long
// conversion shows its progress in the result's place until the result replaces it.
async function convert(source, sourceName, name) {
  const conversion = ++conversions;
  const isCurrent = () => conversion === conversions;
  hideProgress();
  $('error').hidden = true;
  const started = performance.now();
  const progressShown = setTimeout(() => {
    if (!isCurrent()) return;
    $('result').hidden = true;
    $('progress-label').textContent = 'Converting ' + sourceName + '…';
    $('announce').textContent = $('progress-label').textContent;
    $('progress-block').hidden = false;
  }, progressDelay);
  const progress = (done) => {
    const fraction = source.size === 0 ? 1 : done / source.size;
    $('progress').value = fraction;
    $('progress-text').textContent = Math.floor(100 * fraction) + '% of ' + bytesText(source.size);
  };
  progress(0);
  let converted;
  try {
    converted = await listingOf(source, await converter, isCurrent, progress);
  } catch (failure) {
    if (!isCurrent()) return;
    clearTimeout(progressShown);
    hideProgress();
    $('result').hidden = true;
    const message = failure instanceof DOMException ? 'Error reading ' + sourceName
                                                    : 'Error: ' + failure.message;
    $('error').textContent = message;
    $('error').hidden = false;
    return;
  }
  if (!isCurrent()) return;
  clearTimeout(progressShown);
  hideProgress();
  const milliseconds = performance.now() - started;
  if (downloadUrl !== null) URL.revokeObjectURL(downloadUrl);
  downloadUrl = URL.createObjectURL(converted.blob);
  $('name').textContent = sourceName + ' → ' + name;
  $('facts').textContent = bytesText(source.size) + ' of text, ' + bytesText(converted.blob.size) +
                           ' of listing, in ' + (milliseconds < 1000 ? Math.ceil(milliseconds) + ' ms'
                                                 : (milliseconds / 1000).toFixed(1) + ' s');
  $('dropped').textContent = droppedText(converted.byteCounts, converted.outsideAscii);
  $('download').href = downloadUrl;
  $('download').download = name;
  $('download').textContent = 'Download ' + name;
  showMemory(converted.words, converted.lines, name);
  offerVendorFiles(converted.blob, converted.words, name);
  offerBoardFile(converted.blob, converted.words, name);
  $('preview').textContent = converted.preview + (converted.blob.size > previewSize ? '\n…' : '');
  $('result').hidden = false;
}

function convertFile(file) {
  convert(file, file.name, listingName(file.name));
}

// Typed text is converted as its UTF-8 bytes, as the program converts a file saved from it.
$('text').addEventListener('input', () => {
  const text = $('text').value;
  if (text === '') {
    ++conversions;
    hideProgress();
    $('result').hidden = true;
    return;
  }
  convert(new Blob([new TextEncoder().encode(text)]), 'Typed text', 'text.hex');
});

for (const language of document.querySelectorAll('input[name="language"]')) {
  language.addEventListener('change', showDeclaration);
}

$('copy').addEventListener('click', async () => {
  try {
    await navigator.clipboard.writeText($('declaration').textContent);
    $('copied').textContent = 'Copied.';
  } catch {
    // Without the clipboard, the declaration is selected for the user to copy.
    getSelection().selectAllChildren($('declaration'));
    $('copied').textContent = 'Selected: press Ctrl+C or ⌘C to copy.';
  }
});

$('source').addEventListener('change', (event) => {
  if (event.target.files.length > 0) convertFile(event.target.files[0]);
  event.target.value = '';
});
// A file dropped anywhere on the page is converted, never opened in its place.
for (const type of ['dragenter', 'dragover']) {
  document.addEventListener(type, (event) => { event.preventDefault(); $('drop').classList.add('over'); });
}
document.addEventListener('dragleave', () => $('drop').classList.remove('over'));
document.addEventListener('drop', (event) => {
  event.preventDefault();
  $('drop').classList.remove('over');
  if (event.dataTransfer.files.length > 0) convertFile(event.dataTransfer.files[0]);
});
// The board file of the shown listing, for the chosen board, made whenever either changes. Every
// board's released design is inflated and checked once, when the first listing is shown.
let boardListing = null;
let boardUrl = null;
const designs = {};
for (const [board, { name }] of Object.entries(boards)) $('board').add(new Option(name, board));

function offerBoardFile(listing, words, name) {
  if (Object.keys(designs).length === 0) {
    for (const board of Object.keys(boards)) {
      designs[board] = releasedDesign(releasedBoards[board]);
      designs[board].catch(() => {}); // met where the board is chosen
    }
  }
  boardListing = { listing, words, name, wordValues: null };
  showBoardFile();
}

async function showBoardFile() {
  const shown = boardListing, board = $('board').value;
  if (shown === null) return;
  const isCurrent = () => shown === boardListing && board === $('board').value;
  const refuse = (why) => {
    $('board-ready').hidden = true;
    $('board-refused').textContent = why;
    $('board-refused').hidden = false;
  };
  let design;
  try {
    design = await designs[board];
  } catch (failure) {
    if (isCurrent()) refuse(`The page cannot write the ${boards[board].name}'s bitstream: ${failure.message}.`);
    return;
  }
  if (!isCurrent()) return;
  const refused = refusal(board, design.depth, shown.words);
  if (refused !== null) {
    refuse(refused);
    return;
  }
  if (shown.wordValues === null) {
    const values = [];
    for await (const some of wordsOf(shown.listing)) values.push(...some.map((word) => parseInt(word, 16)));
    shown.wordValues = values;
  }
  if (!isCurrent()) return;
  const file = boardFile(board, design, shown.wordValues, shown.name);
  if (boardUrl !== null) URL.revokeObjectURL(boardUrl);
  boardUrl = URL.createObjectURL(new Blob([file.bytes], { type: 'application/octet-stream' }));
  const line = sentLine(shown.wordValues);
  $('board-sends').textContent = line === ''
    ? `The ${boards[board].name} will send an empty line, once a second: the text has blanks, but no ` +
      'character from ! to Z.'
    : `The ${boards[board].name} will send this line, once a second:`;
  $('board-line').textContent = line;
  $('board-download').href = boardUrl;
  $('board-download').download = file.name;
  $('board-download').textContent = 'Download ' + file.name;
  $('board-program').textContent = boards[board].program(file.name);
  $('board-refused').hidden = true;
  $('board-ready').hidden = false;
}

$('board').addEventListener('change', showBoardFile);

// What the board sends, read from its serial port where the browser has Web Serial.
let reading = null;
const endings = { stopped: 'Stopped.', lost: 'The port went away: the board was unplugged.',
                  ended: 'The port closed.' };

if (!('serial' in navigator)) {
  $('serial-about').textContent = 'This browser cannot read a serial port: Chrome, Edge and Opera can, ' +
    'on Windows, macOS, Linux and ChromeOS; Firefox and Safari cannot. Or see the text in a terminal: ' +
    'tio -b 115200 /dev/ttyUSB1 on Linux, screen /dev/cu.usbserial-NAME 115200 on a Mac, PuTTY on ' +
    'Windows, as hexwords\' docs/hardware.md shows.';
  $('serial-start').hidden = true;
} else {
  $('serial-about').textContent = 'Programmed, the board sends its line once a second over its USB ' +
    'serial port, at 115200 baud: choose that port to see it here.';
}

$('serial-start').addEventListener('click', async () => {
  let port;
  try {
    port = await navigator.serial.requestPort();
  } catch {
    $('serial-status').textContent = 'No port was chosen.';
    return;
  }
  const lines = serialLines();
  $('serial-text').textContent = '';
  $('serial-text').hidden = false;
  reading = readSerial(port, (bytes) => {
    lines.add(bytes);
    $('serial-text').textContent = lines.text();
  });
  $('serial-start').hidden = true;
  $('serial-stop').hidden = false;
  $('serial-status').textContent = 'Reading at 115200 baud…';
  try {
    $('serial-status').textContent = endings[await reading.done];
  } catch (failure) {
    $('serial-status').textContent = 'The port could not be read: ' + failure.message +
      (['InvalidStateError', 'NetworkError'].includes(failure.name) ? ' Is a terminal holding it?' : '');
  }
  reading = null;
  $('serial-stop').hidden = true;
  $('serial-start').hidden = false;
});

$('serial-stop').addEventListener('click', () => reading?.stop());

converter.catch(() => {
  $('error').textContent = 'This browser cannot run the converter: it needs WebAssembly with SIMD ' +
                           '(Chrome 91, Firefox 89, Safari 16.4 or later).';
  $('error').hidden = false;
});
