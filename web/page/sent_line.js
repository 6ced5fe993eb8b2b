// The line that a board sends for a memory of these words, as text_uart sends it: each word's
// high byte as a character, the blank's 0000 as a blank, up to the last word that is not 0000.
// No DOM here.
export function sentLine(words) {
  let line = '', sent = 0;
  for (const word of words) {
    const code = word >> 8;
    line += word === 0 ? ' ' : code >= 0x20 && code < 0x7f ? String.fromCharCode(code)
                                                            : '\\x' + code.toString(16).padStart(2, '0');
    if (word !== 0) sent = line.length;
  }
  return line.slice(0, sent);
}
