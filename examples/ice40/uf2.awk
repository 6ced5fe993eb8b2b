# Wraps a bitstream in UF2 (github.com/microsoft/uf2), the file that the pico-ice's RP2040 writes
# into the FPGA's flash memory when it is copied onto the board's drive: a block of 512 bytes for
# every 256 of the bitstream, the last padded with zeros, each addressed at its offset in the
# flash memory and marked with the pico-ice's family, 0x792e7263. It reads the bitstream's bytes
# as od writes them, and writes each block as a line of octal escapes, which printf turns into
# bytes: awk cannot write a zero byte everywhere, and the shell's printf can.
#
#   od -An -v -tu1 text.bin | awk -f uf2.awk | while read -r block; do printf "$block"; done >text.uf2
function word(value,    i, text) { # 32 bits, the least significant byte first
    for (i = 0; i < 4; i++) {
        text = text sprintf("\\%03o", value % 256)
        value = int(value / 256)
    }
    return text
}
{ for (field = 1; field <= NF; field++) bytes[size++] = $field }
END {
    blocks = int((size + 255) / 256)
    for (block = 0; block < blocks; block++) {
        line = word(171066965) word(2656915799) word(8192) word(block * 256) word(256) word(block) \
            word(blocks) word(2033087075) # the two magic numbers, the family's flag, the address,
                                          # the payload's size, the block and the blocks, the family
        for (i = 0; i < 476; i++) {
            at = block * 256 + i
            line = line sprintf("\\%03o", i < 256 && at < size ? bytes[at] : 0)
        }
        print line word(179400496) # the closing magic number
    }
}
