// The characters outside ASCII in a source, as a browser decodes it. No DOM here.

// The characters outside ASCII that a source holds as UTF-8, and the bytes from 0x80 on that
// are not UTF-8, counted as a browser decodes UTF-8 (the Encoding Standard's decoder): a
// sequence that is cut short, too long or out of range is bytes, not a character. A few of
// each are kept to show. Sequences may run on from one block to the next.
export function utf8Counter() {
  const found = { characters: 0, bytes: 0, someCharacters: [], someBytes: [] };
  let needed = 0, seen = [], lower = 0x80, upper = 0xbf, codePoint = 0;
  const keep = (some, item) => { if (some.length < 3 && !some.includes(item)) some.push(item); };
  const notUtf8 = (bytes) => {
    found.bytes += bytes.length;
    for (const byte of bytes) keep(found.someBytes, byte);
    needed = 0; seen = []; lower = 0x80; upper = 0xbf;
  };
  const next = (byte) => {
    if (needed === 0) {
      if (byte < 0x80) return;
      if (byte >= 0xc2 && byte <= 0xdf) { needed = 1; codePoint = byte & 0x1f; }
      else if (byte >= 0xe0 && byte <= 0xef) {
        needed = 2; codePoint = byte & 0x0f;
        if (byte === 0xe0) lower = 0xa0;
        if (byte === 0xed) upper = 0x9f;
      } else if (byte >= 0xf0 && byte <= 0xf4) {
        needed = 3; codePoint = byte & 0x07;
        if (byte === 0xf0) lower = 0x90;
        if (byte === 0xf4) upper = 0x8f;
      } else { notUtf8([byte]); return; }
      seen = [byte];
      return;
    }
    if (byte < lower || byte > upper) { notUtf8(seen); next(byte); return; }
    lower = 0x80; upper = 0xbf;
    codePoint = codePoint << 6 | byte & 0x3f;
    seen.push(byte);
    if (seen.length === needed + 1) {
      ++found.characters;
      keep(found.someCharacters, String.fromCodePoint(codePoint));
      needed = 0; seen = [];
    }
  };
  return {
    count: (bytes) => { for (const byte of bytes) next(byte); },
    pending: () => needed !== 0,
    end: () => { if (needed !== 0) notUtf8(seen); return found; },
  };
}
