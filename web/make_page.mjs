// Makes the page, one file that needs nothing else: the template with its style sheet and its
// script put in, then the hashes of its one script and one style sheet, which its
// Content-Security-Policy allows, and nothing else. The script is the page's modules, from
// page/page.js down through what each imports, each in a scope of its own that takes what it
// imports from the modules before it and gives what it exports; page/carried.js, which they
// import what the page carries from, is made here: the conversion compiled to WebAssembly, the
// VHDL function that reads a listing (from the VHDL example, so that the two never differ), the
// boards of the board table, the screen design's font, and each board's released designs, packed.
// Usage: node make_page.mjs MODULE VERSION VHDL_EXAMPLE BOARDS PAGE
//   BOARDS holds a folder for each board of the table, BOARD, and for each board with a screen
//   BOARD-screen, with random.bin, the released design, and places.bin, where each bit of its
//   memory lies (word_places.mjs).
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { readBoardTable } from './board_table.mjs';
import { chipShape } from './page/bitstream.js';
import { packDesign } from './page/carried_designs.js';
import { fontOf } from './page/screen_picture.js';

const pageFolder = fileURLToPath(new URL('page/', import.meta.url));
const [wasm, version, vhdlExample, boardsFolder, pagePath] = process.argv.slice(2);
const fail = (message) => { console.error(`make_page: ${message}`); process.exit(1); };

const functionStart = '-- The words of a hexwords listing';
const readListing = fs.readFileSync(vhdlExample, 'utf8')
  .match(new RegExp(`^ *${functionStart}[^]*?^ *end function;$`, 'm'))?.[0].replace(/^ {2}/gm, '') ??
  fail(`${vhdlExample} holds no function from a line "${functionStart}..." to "end function;"`);

// The page's boards: what it shows of each and what it writes for it.
const boards = readBoardTable().map(({ board, title, device, file, uf2Family, programmer, drive, screen, linux, mac, note }) =>
  ({ board, title, device, file, uf2Family, programmer, drive, screen, linux, mac, note }));
const releasedDesigns = { serial: {}, screen: {} };
for (const row of boards) {
  const { board, screen } = row;
  // The shape of its FPGA's configuration, which the page tells chips apart by.
  row.shape = chipShape(fs.readFileSync(path.join(boardsFolder, board, 'random.bin')));
  for (const design of screen === null ? ['serial'] : ['serial', 'screen']) {
    const inFolder = (name) => path.join(boardsFolder, design === 'serial' ? board : `${board}-screen`, name);
    if (!fs.existsSync(inFolder('places.bin'))) fail(`no released ${design} design for the ${board} in ${inFolder('')}`);
    const places = new Uint32Array(new Uint8Array(fs.readFileSync(inFolder('places.bin'))).buffer);
    releasedDesigns[design][board] = await packDesign(new Uint8Array(fs.readFileSync(inFolder('random.bin'))), places);
  }
}
// The udev rules for Linux, as the commands that install them, from docs/hardware.md.
const hardwareDoc = fs.readFileSync(new URL('../docs/hardware.md', import.meta.url), 'utf8');
const udevCommands = Object.fromEntries([['permission', 'echo \'ATTRS{idVendor}=="0403"'], ['unbind', 'echo \'ACTION=="bind"']]
  .map(([name, start]) => [name, hardwareDoc.split('\n').find((line) => line.startsWith(start)) ??
    fail(`docs/hardware.md has no line that starts ${start}`)]));
const font = fontOf(fs.readFileSync(new URL('../examples/ice40/screen/font.hex', import.meta.url), 'utf8'));
const carried = `// What the page carries, put in by make_page.mjs: the conversion compiled to WebAssembly, which
// imports nothing and exports hexwords_block, hexwords_list, hexwords_counts and
// hexwords_count_bytes (page_module.cpp in hexwords' source);
export const moduleBase64 = '${fs.readFileSync(wasm).toString('base64')}';
// the VHDL function that reads a listing into a memory, from hexwords' VHDL example;
export const vhdlReadListing = ${JSON.stringify(readListing)};
// the boards of examples/ice40/boards.txt;
export const boards = ${JSON.stringify(boards)};
// the udev rules that Linux needs to program a board, as docs/hardware.md gives their commands;
export const udevCommands = ${JSON.stringify(udevCommands)};
// the screen design's font, examples/ice40/screen/font.hex, as its words;
export const screenFont = ${JSON.stringify([...font])};
// and each board's released designs, packed (carried_designs.js): its serial design, and for a
// board with a screen its screen design.
export const releasedDesigns = ${JSON.stringify(releasedDesigns)};
`;

// The page's modules, each before those that import it, as { name, text }. They may import and
// export only named things: import { a, b } from './module.js'; export function, const, let,
// class and async function.
const importLine = /^import \{([^}]*)\} from '\.\/([a-z0-9_]+\.js)';$/gm;
const exportName = /^export (?:async )?(?:function\*?|const|let|class) ?([A-Za-z_$][\w$]*)/gm;
function ordered(entry) {
  const modules = [], visiting = new Set();
  const visit = (name, from) => {
    if (modules.some((module) => module.name === name)) return;
    if (visiting.has(name)) fail(`${name} and ${from} import each other`);
    visiting.add(name);
    const file = path.join(pageFolder, name);
    const text = name === 'carried.js' ? carried
      : fs.existsSync(file) ? fs.readFileSync(file, 'utf8') : fail(`${from} imports ${name}, which is not in ${pageFolder}`);
    for (const [, , imported] of text.matchAll(importLine)) visit(imported, name);
    modules.push({ name, text });
  };
  visit(entry, 'the page');
  return modules;
}
const scopeName = (name) => 'module_' + name.replace(/\.js$/, '');
function scoped({ name, text }) {
  const imports = [...text.matchAll(importLine)].map(([, names, imported]) =>
    `  const {${names.replaceAll(' as ', ': ')}} = ${scopeName(imported)};`);
  const exported = [...text.matchAll(exportName)].map(([, exportedName]) => exportedName);
  const body = text.replace(importLine, '').replace(/^export /gm, '');
  const stray = body.match(/^(?:import|export)\b.*$/m);
  if (stray) fail(`${name}: "${stray[0]}" is not an import or export that the page's build knows`);
  return `// ${name}\nconst ${scopeName(name)} = (() => {\n${imports.join('\n')}\n${body.trim()}\n` +
         `  return { ${exported.join(', ')} };\n})();\n`;
}
const script = `'use strict';\n${ordered('page.js').map(scoped).join('\n')}`;

const style = fs.readFileSync(path.join(pageFolder, 'page.css'), 'utf8');
let text = fs.readFileSync(path.join(pageFolder, 'page.html.in'), 'utf8')
  .replaceAll('@PROJECT_VERSION@', version)
  .replace('@STYLE@', () => style)
  .replace('@SCRIPT@', () => script);
for (const element of ['script', 'style']) {
  const [, content] = text.match(new RegExp(`<${element}>([^]*?)</${element}>`));
  const hash = crypto.createHash('sha256').update(content).digest('base64');
  text = text.replace(`@${element.toUpperCase()}_HASH@`, `'sha256-${hash}'`);
}
fs.writeFileSync(pagePath, text);
