// A listing's words: four hexadecimal digits each, between blanks and line feeds. The one
// reader of them, for the page and the tools that check it.

// The words of a listing's text, as the text writes them.
export function wordsIn(text) {
  return text.split(/\s+/).filter((word) => word !== '');
}

// The words of a listing's text as numbers.
export function wordValues(text) {
  return wordsIn(text).map((word) => parseInt(word, 16));
}

// The words of a listing held in a Blob, a list of them at a time, read a slice at a time.
export async function* wordsOf(listing) {
  const sliceSize = 4 << 20;
  let rest = '';
  for (let offset = 0; offset < listing.size; offset += sliceSize) {
    const text = rest + new TextDecoder().decode(await listing.slice(offset, offset + sliceSize).arrayBuffer());
    const cut = Math.max(text.lastIndexOf(' '), text.lastIndexOf('\n')) + 1;
    rest = text.slice(cut); // what follows the last blank or line feed may go on in the next slice
    yield wordsIn(text.slice(0, cut));
  }
  if (rest !== '') yield wordsIn(rest);
}

// The words of a listing held in a Blob, as numbers.
export async function valuesOf(listing) {
  const values = [];
  for await (const some of wordsOf(listing)) {
    for (const word of some) values.push(parseInt(word, 16));
  }
  return values;
}
