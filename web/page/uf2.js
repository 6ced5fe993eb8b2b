// UF2 (github.com/microsoft/uf2), the file that a board's USB drive takes into flash memory: a
// block of 512 bytes for every 256 of the file, each with its flash address and the family of
// boards it is for. The pico-ice's RP2040 writes each block's 256 bytes at that address of the
// FPGA's flash memory, from 0, where the FPGA reads its bitstream.

const uf2Block = { size: 512, payload: 256, magicStart0: 0x0a324655, magicStart1: 0x9e5d5157,
                   magicEnd: 0x0ab16f30, familyPresent: 0x2000 };

// The bytes as UF2 blocks of the family, from address 0, the last block padded with zeros.
export function toUf2(bytes, family) {
  const blocks = Math.ceil(bytes.length / uf2Block.payload);
  const uf2 = new Uint8Array(blocks * uf2Block.size);
  const view = new DataView(uf2.buffer);
  for (let block = 0; block < blocks; ++block) {
    const at = block * uf2Block.size, from = block * uf2Block.payload;
    [uf2Block.magicStart0, uf2Block.magicStart1, uf2Block.familyPresent, from, uf2Block.payload, block, blocks,
     family].forEach((value, field) => view.setUint32(at + 4 * field, value, true));
    uf2.set(bytes.subarray(from, from + uf2Block.payload), at + 32);
    view.setUint32(at + uf2Block.size - 4, uf2Block.magicEnd, true);
  }
  return uf2;
}

// The bytes that UF2 blocks of the family hold, from address 0 on, padding and all. Throws an
// Error that says why where a block is not whole, of another family, or not where it belongs.
export function fromUf2(uf2, family) {
  if (uf2.length === 0 || uf2.length % uf2Block.size !== 0) throw new Error('not whole UF2 blocks');
  const blocks = uf2.length / uf2Block.size;
  const view = new DataView(uf2.buffer, uf2.byteOffset, uf2.length);
  const bytes = new Uint8Array(blocks * uf2Block.payload);
  for (let block = 0; block < blocks; ++block) {
    const at = block * uf2Block.size;
    const field = (index) => view.getUint32(at + 4 * index, true);
    const expected = [uf2Block.magicStart0, uf2Block.magicStart1, uf2Block.familyPresent,
                      block * uf2Block.payload, uf2Block.payload, block, blocks, family];
    const wrong = expected.findIndex((value, index) => field(index) !== value);
    if (wrong >= 0 || view.getUint32(at + uf2Block.size - 4, true) !== uf2Block.magicEnd) {
      throw new Error(`UF2 block ${block} has ${wrong < 0 ? 'another end' : 'another field ' + wrong}`);
    }
    bytes.set(uf2.subarray(at + 32, at + 32 + uf2Block.payload), block * uf2Block.payload);
  }
  return bytes;
}
