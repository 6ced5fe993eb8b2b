// The page's sentences: sizes, counts, and what a listing's source left out. No DOM here.

// A size as people read it: 1 byte, 999 bytes, 1.5 KB, 2.0 MB.
export function bytesText(count) {
  if (count === 1) return '1 byte';
  const units = ['bytes', 'KB', 'MB', 'GB'];
  let unit = 0;
  for (; count >= 1000 && unit < units.length - 1; ++unit) count /= 1000;
  return (unit === 0 ? count : count.toFixed(1)) + ' ' + units[unit];
}

// A count and what it counts: 1 word, 4,096 words.
export function counted(count, one, more = one + 's') {
  return count.toLocaleString('en') + ' ' + (count === 1 ? one : more);
}

// What the listing leaves out, by kind: the names of one and of more, the byte values, and how
// a few of them are shown.
const hexByte = (value) => '0x' + value.toString(16).toUpperCase().padStart(2, '0');
const droppedKinds = [
  ['lower-case letter', 'lower-case letters', [[0x61, 0x7a]], (value) => String.fromCharCode(value)],
  ['of the symbols [\\]^_`{|}~', 'of the symbols [\\]^_`{|}~', [[0x5b, 0x60], [0x7b, 0x7e]],
   (value) => String.fromCharCode(value)],
  ['tab or carriage return', 'tabs or carriage returns', [[0x09, 0x09], [0x0d, 0x0d]], null],
  ['other control byte', 'other control bytes', [[0x00, 0x08], [0x0b, 0x0c], [0x0e, 0x1f], [0x7f, 0x7f]],
   hexByte],
];

// "a", "a and b", "a, b and c".
const listed = (items) => items.length === 1 ? items[0] : items.slice(0, -1).join(', ') + ' and ' + items.at(-1);

// What the source left out, in characters: a letter outside ASCII is one, however many bytes
// UTF-8 gives it, and a byte that is not UTF-8 counts as one too.
export function droppedText(byteCounts, outsideAscii) {
  const found = droppedKinds.map(([one, more, ranges, shown]) => {
    let count = 0;
    const some = [];
    for (const [first, last] of ranges) {
      for (let value = first; value <= last; ++value) {
        count += byteCounts[value];
        if (byteCounts[value] > 0 && some.length < 3) some.push(value);
      }
    }
    const examples = shown === null ? '' : ', such as ' + listed(some.map((value) => shown(value)));
    return { count, text: counted(count, one, more) + examples };
  });
  found.push({ count: outsideAscii.characters,
               text: counted(outsideAscii.characters, 'character outside ASCII', 'characters outside ASCII') +
                     ', such as ' + listed(outsideAscii.someCharacters) });
  found.push({ count: outsideAscii.bytes,
               text: counted(outsideAscii.bytes, 'byte from 0x80 on that is not UTF-8',
                             'bytes from 0x80 on that are not UTF-8') +
                     ', such as ' + listed(outsideAscii.someBytes.map(hexByte)) });
  const left = found.filter(({ count }) => count > 0);
  if (left.length === 0) return 'Every character of the source gave a memory word or a line.';
  const total = left.reduce((sum, { count }) => sum + count, 0);
  const letters = byteCounts.slice(0x61, 0x7b).some((count) => count > 0) || outsideAscii.characters > 0;
  return counted(total, 'character') + ' of the source left no memory word: ' +
         left.map(({ text }) => text).join('; ') + '.' +
         (letters ? ' Capitals and digits keep their words: write HELLO, not hello.' : '');
}
