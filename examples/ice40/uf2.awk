# Wraps a bitstream in UF2 (github.com/microsoft/uf2), the file that a board's drive, such as
# the pico-ice's RP2040, writes into the FPGA's flash memory when it is copied onto it: a block of
# 512 bytes for every 256 of the bitstream, the last padded with zeros, each addressed at its
# offset in the flash memory and marked with the board's family (boards.txt). It reads the
# bitstream's bytes as od writes them, and writes each block as a line of octal escapes, which
# printf turns into bytes: awk cannot write a zero byte everywhere, and the shell's printf can.
#
#   od -An -v -tu1 text.bin | awk -v family=0x792e7263 -f uf2.awk |
#       while read -r block; do printf "$block"; done >text.uf2
function hex(text,    value, i) { # 0x... as a number: not every awk reads hexadecimal
    value = 0
    for (i = 3; i <= length(text); i++) value = value * 16 + index("0123456789abcdef", tolower(substr(text, i, 1))) - 1
    return value
}
function word(value,    i, text) { # 32 bits, the least significant byte first
    for (i = 0; i < 4; i++) {
        text = text sprintf("\\%03o", value % 256)
        value = int(value / 256)
    }
    return text
}
BEGIN {
    if (family !~ /^0x[0-9a-fA-F]+$/) { print "uf2.awk: give the board's family, -v family=0x..." >"/dev/stderr"; exit 1 }
    start = word(hex("0x0a324655")) word(hex("0x9e5d5157")) # the two magic numbers that open a block
    family_present = word(hex("0x00002000"))                 # the flag: a family is given
    end_magic = word(hex("0x0ab16f30"))                      # the magic number that closes it
}
{ for (field = 1; field <= NF; field++) bytes[size++] = $field }
END {
    if (family !~ /^0x[0-9a-fA-F]+$/) exit 1
    blocks = int((size + 255) / 256)
    for (block = 0; block < blocks; block++) {
        # the flag, the address, the payload's size, the block's number, the blocks, the family
        line = start family_present word(block * 256) word(256) word(block) word(blocks) word(hex(family))
        for (i = 0; i < 476; i++) {
            at = block * 256 + i
            line = line sprintf("\\%03o", i < 256 && at < size ? bytes[at] : 0)
        }
        print line end_magic
    }
}
