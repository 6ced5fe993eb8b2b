// The files that vendors' memory IP reads. No DOM here.
import { wordsOf } from './listing_words.js';

// The files that vendors' memory IP reads, with the listing's words and nothing else: Quartus's
// Memory Initialization File laid out as SRecord's srec_cat writes one (fourteen words a line
// after the address of the first, in capitals), and Vivado's coefficient file as the awk recipe
// of hexwords' docs/hardware.md writes one (a word a line, each but the last with its comma).
export const vendorFiles = {
  mif: async (listing, words) => {
    const parts = ['-- The words of a hexwords listing, for Quartus\n', `DEPTH = ${words};\n`,
                   'WIDTH = 16;\nADDRESS_RADIX = HEX;\nDATA_RADIX = HEX;\nCONTENT BEGIN\n'];
    let address = 0;
    let line = [];
    const endLine = () => {
      parts.push(address.toString(16).toUpperCase().padStart(4, '0') + ': ' +
                 line.join(' ').toUpperCase() + ';\n');
      address += line.length;
      line = [];
    };
    for await (const some of wordsOf(listing)) {
      for (const word of some) {
        line.push(word);
        if (line.length === 14) endLine();
      }
    }
    if (line.length > 0) endLine();
    parts.push('END;\n');
    return new Blob(parts, { type: 'text/plain' });
  },
  coe: async (listing) => {
    const parts = ['memory_initialization_radix=16;\nmemory_initialization_vector=\n'];
    let separator = '';
    for await (const some of wordsOf(listing)) {
      if (some.length === 0) continue;
      parts.push(separator + some.join(',\n'));
      separator = ',\n';
    }
    parts.push(';\n');
    return new Blob(parts, { type: 'text/plain' });
  },
};
