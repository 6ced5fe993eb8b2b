// The board table, examples/ice40/boards.txt, for node: the page's build, and the tests. Each
// row as { board, title, device, package, mhz, divide, words, file, uf2Family, programmer, drive,
// screen, linux, mac, note }: file 'bin' or 'uf2' (uf2Family its family, else null), programmer
// 'iceprog' or 'drive' (drive the drive's name, else null), screen null or { wiring, bits }
// ('vga' or 'dvi', and the bits of each colour), and the numbers as numbers.
import fs from 'node:fs';
import { fileURLToPath } from 'node:url';

export const boardTablePath = fileURLToPath(new URL('../examples/ice40/boards.txt', import.meta.url));

export function readBoardTable(path = boardTablePath) {
  const lines = fs.readFileSync(path, 'utf8').split('\n').filter((line) => line.trim() !== '' && !line.startsWith('#'));
  const fields = (line) => line.split('|').map((field) => field.trim());
  const names = fields(lines[0]);
  return lines.slice(1).map((line) => {
    const values = fields(line);
    if (values.length !== names.length) throw new Error(`${path}: a row of ${values.length} fields, not ${names.length}: ${line}`);
    const row = Object.fromEntries(names.map((name, at) => [name, values[at]]));
    const [file, family] = row.file.split(':');
    const [programmer, drive] = row.programmer.split(':');
    const [wiring, bits] = row.screen.split(':');
    return { ...row, mhz: Number(row.mhz), divide: Number(row.divide), words: Number(row.words), file,
             uf2Family: family === undefined ? null : Number(family), programmer, drive: drive ?? null,
             screen: wiring === '-' ? null : { wiring, bits: Number(bits) } };
  });
}
