// An iCE40 bitstream, as IceStorm's icepack writes it, and the same bitstream with other words
// in its block memories: how the page puts a listing into a board's released design with no
// toolchain, byte for byte as icebram and icepack put it into the placed design.
//
// After a preamble, a bitstream is a list of commands, each a byte whose high four bits name it
// and whose low four bits give the length of its payload, a number that follows it. The
// configuration memory (01 01) and the block memories (01 03) each come as a run of bits, as
// wide and as high as the commands before it set, then two zero bytes. A CRC-16 (polynomial
// 0x1021) runs from the command that resets it (01 05) up to and including the one that checks
// it (22), whose payload it is; the wakeup command (01 06) ends the list.

const crcTable = Uint16Array.from({ length: 256 }, (_, byte) => {
  let crc = byte << 8;
  for (let bit = 0; bit < 8; ++bit) crc = (crc << 1 ^ (crc & 0x8000 ? 0x1021 : 0)) & 0xffff;
  return crc;
});

// The CRC of bytes from start up to end, from 0xffff.
export function crc16(bytes, start, end) {
  let crc = 0xffff;
  for (let at = start; at < end; ++at) crc = (crc << 8 & 0xffff) ^ crcTable[crc >> 8 ^ bytes[at]];
  return crc;
}

// Where a bitstream's block memories lie, and its CRC's reset and check: { blockMemories: [{
// start, end }] of their bytes, crcFrom, crcCheck (the check command's place), configWidth (the
// configuration memory's width, which tells the chip) }. Throws an Error that says why where the
// bytes are not such a bitstream or the CRC does not check.
export function readBitstream(bytes) {
  const refuse = (why) => { throw new Error('not an iCE40 bitstream as icepack writes one: ' + why); };
  let at = 0;
  while (at + 4 <= bytes.length && !(bytes[at] === 0x7e && bytes[at + 1] === 0xaa && bytes[at + 2] === 0x99 &&
                                     bytes[at + 3] === 0x7e)) ++at;
  if (at + 4 > bytes.length) refuse('no preamble');
  at += 4;
  const layout = { blockMemories: [], crcFrom: -1, crcCheck: -1, configWidth: 0 };
  let width = 0, height = 0;
  for (;;) {
    if (at >= bytes.length) refuse('it ends before its wakeup command');
    const command = bytes[at];
    const next = at + 1 + (command & 0x0f);
    if (next > bytes.length) refuse('it ends inside a command');
    let payload = 0;
    for (let byte = at + 1; byte < next; ++byte) payload = payload * 256 + bytes[byte];
    switch (command >> 4) {
      case 0x0:
        if (payload === 1 || payload === 3) { // a run of bits: configuration, or block memory
          const end = next + width * height / 8;
          if (!Number.isInteger(end) || end + 2 > bytes.length || bytes[end] !== 0 || bytes[end + 1] !== 0) {
            refuse(`its data at byte ${next} does not end as it should`);
          }
          if (payload === 1) layout.configWidth = Math.max(layout.configWidth, width);
          else layout.blockMemories.push({ start: next, end });
          at = end + 2;
          continue;
        }
        if (payload === 5) layout.crcFrom = next;
        else if (payload === 6) return layout.crcCheck < 0 ? refuse('it has no CRC') : layout;
        else refuse(`command 0x${command.toString(16)} 0x${payload.toString(16)} at byte ${at}`);
        break;
      case 0x2:
        if (layout.crcFrom < 0 || crc16(bytes, layout.crcFrom, next) !== 0) refuse('its CRC does not check');
        layout.crcCheck = at;
        break;
      case 0x6: width = payload + 1; break;
      case 0x7: height = payload; break;
      case 0x1: case 0x5: case 0x8: case 0x9: break; // bank, frequency range, offset, warm boot
      default: refuse(`command 0x${command.toString(16)} at byte ${at}`);
    }
    at = next;
  }
}

// The shape of the configuration memory that the first bytes of a bitstream set up, as
// 'WIDTHxHEIGHT', which tells one size of iCE40 from another; or null where they are not the
// start of an iCE40 bitstream as icepack writes one, up to its first run of configuration bits.
export function chipShape(head) {
  let at = 0;
  while (at + 4 <= head.length && !(head[at] === 0x7e && head[at + 1] === 0xaa && head[at + 2] === 0x99 &&
                                    head[at + 3] === 0x7e)) ++at;
  let width = 0, height = 0;
  for (at += 4; at < head.length;) {
    const command = head[at], next = at + 1 + (command & 0x0f);
    if (next > head.length) return null;
    let payload = 0;
    for (let byte = at + 1; byte < next; ++byte) payload = payload * 256 + head[byte];
    if (command >> 4 === 0x6) width = payload + 1;
    else if (command >> 4 === 0x7) height = payload;
    else if (command >> 4 === 0x0 && payload === 1) return width > 0 && height > 0 ? `${width}x${height}` : null;
    else if (![0x0, 0x1, 0x5, 0x8, 0x9].includes(command >> 4)) return null;
    at = next;
  }
  return null;
}

// Whether every place, a bit's number counted from the first byte's highest bit, lies in the
// block memories of a layout.
export function inBlockMemories(layout, places) {
  const memories = layout.blockMemories;
  return places.every((place) => memories.some(({ start, end }) => place >= start * 8 && place < end * 8));
}

// The bitstream with words in its memory: bit j of word i goes to places[16 * i + j], and the
// memory's words past the given ones are 0000, as icebram writes them. Then the CRC again.
export function withWords(released, layout, places, words) {
  const bytes = released.slice();
  for (let place = 0; place < places.length; ++place) {
    const word = place >> 4 < words.length ? words[place >> 4] : 0;
    const at = places[place] >> 3, mask = 0x80 >> (places[place] & 7);
    bytes[at] = word >> (place & 15) & 1 ? bytes[at] | mask : bytes[at] & ~mask;
  }
  const crc = crc16(bytes, layout.crcFrom, layout.crcCheck + 1);
  bytes[layout.crcCheck + 1] = crc >> 8;
  bytes[layout.crcCheck + 2] = crc & 0xff;
  return bytes;
}
