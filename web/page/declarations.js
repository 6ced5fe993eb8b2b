// The declaration of a memory that holds a listing, in Verilog and in VHDL. No DOM here.
import { vhdlReadListing } from './carried.js';

// A file name as a string literal of each language.
const verilogString = (name) => '"' + name.replace(/[\\"]/g, '\\$&') + '"';
const vhdlString = (name) => '"' + name.replaceAll('"', '""') + '"';

// The declaration of a memory of exactly the listing's words, filled from the listing, in each
// language. VHDL's is pasted in two places: the context clauses before the entity, the rest in
// the architecture's declarative part.
export const declarations = {
  verilog: (words, name) => `reg [15:0] rom [0:${words - 1}];\n` +
                            `initial $readmemh(${verilogString(name)}, rom);`,
  vhdl: (words, name) => '-- At the top of the file:\n' +
                         'library ieee;\nuse ieee.std_logic_1164.all;\nuse std.textio.all;\n\n' +
                         '-- In the architecture, before its begin:\n' +
                         `type rom_words is array (0 to ${words - 1}) of std_logic_vector(15 downto 0);\n\n` +
                         vhdlReadListing + '\n\n' +
                         `constant rom : rom_words := read_listing(${vhdlString(name)});`,
};
