// The page's wiring: what each control of the listing does, and what the page shows of it; the
// board part has a module of its own.
import { startBoardPart } from './board_part.js';
import { bytesFromBase64 } from './base64.js';
import { moduleBase64 } from './carried.js';
import { declarations } from './declarations.js';
import { blockSize, listingOf, previewSize } from './listing.js';
import { listingName, madeFromListing } from './names.js';
import { vendorFiles } from './vendor_files.js';
import { bytesText, counted, droppedText } from './wording.js';

// A conversion that takes longer than this shows its progress.
const progressDelay = 500;

const $ = (id) => document.getElementById(id);
const converter = WebAssembly.instantiate(bytesFromBase64(moduleBase64), {})
  .then(({ instance }) => {
    instance.exports._initialize();
    const block = instance.exports.hexwords_block(blockSize);
    const counts = instance.exports.hexwords_counts();
    if (block === 0 || counts === 0) throw new Error('no memory for the conversion');
    return { exports: instance.exports, block, listing: block + blockSize, counts };
  });
let downloadUrl = null;
const boardPart = startBoardPart();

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
    link.download = madeFromListing(name, '.' + format);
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
  boardPart.listingChanging();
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
    boardPart.noListing();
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
  boardPart.listingShown(converted.blob, converted.words, name);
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
    boardPart.noListing();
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

// A browser without WebAssembly's SIMD cannot compile the module; one that can, but gives it no
// memory, says so.
converter.catch((failure) => {
  $('error').textContent = failure instanceof WebAssembly.CompileError
    ? 'This browser cannot run the converter: it needs WebAssembly with SIMD (Chrome 91, Firefox 89, ' +
      'Safari 16.4 or later).'
    : 'The converter cannot start: ' + failure.message + '.';
  $('error').hidden = false;
});
