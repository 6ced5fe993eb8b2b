// Makes the page, one file that needs nothing else: the template with its style sheet and its
// script put in, then the hashes of its one script and one style sheet, which its
// Content-Security-Policy allows, and nothing else. The script is the page's modules, from
// page/page.js down through what each imports, each in a scope of its own that takes what it
// imports from the modules before it and gives what it exports; page/carried.js, which they
// import what the page carries from, is made here: the conversion compiled to WebAssembly, the
// VHDL function that reads a listing (from the VHDL example, so that the two never differ), the
// boards of the board table, and each board's released design, packed.
// Usage: node make_page.mjs MODULE VERSION VHDL_EXAMPLE BOARDS PAGE
//   BOARDS holds a folder for each board of the table, with random.bin, its released design,
//   and places.bin, where each bit of its memory lies (word_places.mjs).
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { readBoardTable } from './board_table.mjs';
import { packDesign } from './page/carried_designs.js';

const pageFolder = fileURLToPath(new URL('page/', import.meta.url));
const [wasm, version, vhdlExample, boardsFolder, pagePath] = process.argv.slice(2);
const fail = (message) => { console.error(`make_page: ${message}`); process.exit(1); };

const functionStart = '-- The words of a hexwords listing';
const readListing = fs.readFileSync(vhdlExample, 'utf8')
  .match(new RegExp(`^ *${functionStart}[^]*?^ *end function;$`, 'm'))?.[0].replace(/^ {2}/gm, '') ??
  fail(`${vhdlExample} holds no function from a line "${functionStart}..." to "end function;"`);

// The page's boards: what it shows of each and what it writes for it.
const boards = readBoardTable().map(({ board, title, file, uf2Family, programmer, drive, linux, mac, note }) =>
  ({ board, title, file, uf2Family, programmer, drive, linux, mac, note }));
const releasedBoards = {};
for (const { board } of boards) {
  const inFolder = (name) => path.join(boardsFolder, board, name);
  if (!fs.existsSync(inFolder('places.bin'))) fail(`no released design for the ${board} in ${inFolder('')}`);
  const places = new Uint32Array(new Uint8Array(fs.readFileSync(inFolder('places.bin'))).buffer);
  releasedBoards[board] = await packDesign(new Uint8Array(fs.readFileSync(inFolder('random.bin'))), places);
}
const carried = `// What the page carries, put in by make_page.mjs: the conversion compiled to WebAssembly, which
// imports nothing and exports hexwords_block, hexwords_list, hexwords_counts and
// hexwords_count_bytes (page_module.cpp in hexwords' source);
export const moduleBase64 = '${fs.readFileSync(wasm).toString('base64')}';
// the VHDL function that reads a listing into a memory, from hexwords' VHDL example;
export const vhdlReadListing = ${JSON.stringify(readListing)};
// the boards of examples/ice40/boards.txt;
export const boards = ${JSON.stringify(boards)};
// and each board's released design, packed (carried_designs.js).
export const releasedBoards = ${JSON.stringify(releasedBoards)};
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
