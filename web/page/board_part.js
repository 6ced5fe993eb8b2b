// The board part of the page: the board chosen and, for a board with a screen, what it does with
// the text (sends it to the computer, or shows it on a monitor); what it will send or show for
// the shown listing; its file, written when the listing, the board or the design changes, and
// never shown for another; and how to program it. Program, the screen's preview and the serial
// reader have modules of their own.
import { boardFile, refusal, screenRefusal } from './board_file.js';
import { howToProgram } from './board_how.js';
import { boards, releasedDesigns } from './carried.js';
import { canUnpack, unpackDesign } from './carried_designs.js';
import { valuesOf } from './listing_words.js';
import { madeFromListing } from './names.js';
import { startProgramming } from './programming.js';
import { screenOf, screenSize } from './screen_layout.js';
import { showPreview } from './screen_preview.js';
import { sentLine } from './sent_line.js';
import { startSerialReader } from './serial_reader.js';
import { counted } from './wording.js';

const $ = (id) => document.getElementById(id);
const chosenBoard = () => boards.find(({ board }) => board === $('board').value);
// What the chosen board does: 'serial', or 'screen' where it has one and that is chosen.
const chosenDesign = () =>
  chosenBoard().screen !== null && document.querySelector('input[name="design"]:checked').value === 'screen'
    ? 'screen' : 'serial';

// What a board will send for a listing's words, or show on a monitor for its screen: the
// sentence that says so, and the line or the rows that follow it.
function sentText(board, words) {
  const line = sentLine(words);
  return [line === ''
    ? `The ${board.title} will send an empty line, once a second: the text has blanks, but no character from ! to Z.`
    : `The ${board.title} will send this line, once a second:`, line];
}
function shownText(board, { cells, rows }) {
  const { columns } = screenSize;
  const shown = Array.from({ length: rows }, (_, row) => sentLine(cells.subarray(row * columns, (row + 1) * columns)));
  return [shown.every((row) => row === '')
    ? `The ${board.title} will show an empty screen on a monitor: the text has blanks, but no character from ! to Z.`
    : `The ${board.title} will show ${counted(rows, 'row')} on a monitor, 640 × 480 at 60 Hz:`, shown.join('\n')];
}

export function startBoardPart() {
  for (const { board, title } of boards) $('board').add(new Option(title, board));
  const programming = startProgramming();
  // Every board's released designs, unpacked and checked once, when the first listing is shown.
  const designs = { serial: {}, screen: {} };
  const unpackable = canUnpack();
  let shown = null; // the listing shown: { listing, words, name, values, screen }
  let fileUrl = null;
  const hideFile = (why) => {
    $('board-ready').hidden = true;
    $('board-download').hidden = true;
    programming.show(chosenBoard(), null, why);
  };
  const refuse = (why) => {
    hideFile('Program writes the board\'s file once the text can go on the board.');
    $('board-refused').textContent = why;
    $('board-refused').hidden = false;
  };

  async function showFile() {
    const listing = shown, board = chosenBoard(), design = chosenDesign();
    const isCurrent = () => listing === shown && board === chosenBoard() && design === chosenDesign();
    $('design-choice').hidden = board.screen === null;
    // The way from the listing, high on the page, down to the board part.
    $('to-board').textContent = `On the ${board.title}: ${design === 'screen' ? 'what it shows, ' : 'what it sends, '}` +
      `its file${board.programmer === 'iceprog' && 'usb' in navigator ? ' and Program' : ''}, below ↓`;
    hideFile(listing === null ? 'Type or choose a text above, and Program writes its bitstream into the board.'
                              : 'The page is writing the board\'s file…');
    $('board-refused').hidden = true;
    $('board-waiting').hidden = listing !== null;
    if (listing === null) return;
    if (!unpackable) {
      refuse('This browser cannot unpack the boards\' designs that the page carries: it has no ' +
             'DecompressionStream (Chrome 80, Firefox 113, Safari 16.4 and later have one).');
      return;
    }
    if (Object.keys(designs.serial).length === 0) {
      for (const [kind, carried] of Object.entries(releasedDesigns)) {
        for (const [name, packed] of Object.entries(carried)) {
          designs[kind][name] = unpackDesign(packed);
          designs[kind][name].catch(() => {}); // met where the board is chosen
        }
      }
    }
    let released;
    try {
      released = await designs[design][board.board];
    } catch (failure) {
      if (isCurrent()) refuse(`The page cannot write the ${board.title}'s bitstream: ${failure.message}.`);
      return;
    }
    if (!isCurrent()) return;
    let words, said;
    if (design === 'screen') {
      listing.screen ??= await screenOf(listing.listing);
      if (!isCurrent()) return;
      const refused = screenRefusal(listing.words, listing.screen.rows);
      if (refused !== null) return refuse(refused);
      words = listing.screen.cells;
      said = shownText(board, listing.screen);
    } else {
      const refused = refusal(board, released.depth, listing.words);
      if (refused !== null) return refuse(refused);
      listing.values ??= await valuesOf(listing.listing);
      if (!isCurrent()) return;
      words = listing.values;
      said = sentText(board, words);
    }
    const file = boardFile(board, released, words, listing.name, design);
    if (fileUrl !== null) URL.revokeObjectURL(fileUrl);
    fileUrl = URL.createObjectURL(new Blob([file.bytes], { type: 'application/octet-stream' }));
    [$('board-sends').textContent, $('board-line').textContent] = said;
    $('board-download').href = fileUrl;
    $('board-download').download = file.name;
    $('board-download').textContent = 'Download ' + file.name;
    $('board-how').replaceChildren(...howToProgram(board, file.name, design));
    $('screen-preview').hidden = design !== 'screen';
    if (design === 'screen') {
      await showPreview(words, board.screen.bits, madeFromListing(listing.name, `-${board.board}-screen.png`), isCurrent);
      if (!isCurrent()) return;
    }
    $('board-ready').hidden = false;
    $('board-download').hidden = false;
    programming.show(board, { board, design, name: file.name, bitstream: file.bitstream });
    $('board-announce').textContent = design === 'screen' ? said[0] : said.join(' ');
  }
  $('board').addEventListener('change', showFile);
  for (const choice of document.querySelectorAll('input[name="design"]')) choice.addEventListener('change', showFile);
  startSerialReader();
  showFile();

  return {
    // A new listing is on its way: the file of the one before is no longer offered.
    listingChanging() {
      shown = null;
      hideFile('The page is writing the board\'s file…');
    },
    listingShown(listing, words, name) {
      shown = { listing, words, name, values: null, screen: null };
      showFile();
    },
    noListing() {
      shown = null;
      showFile();
    },
  };
}
