#!/usr/bin/env bash
# A listing all the way into a memory, with the commands that docs/hardware.md shows, taken from
# there and run as written, as a user runs them: in a folder of their own, with the program on
# the PATH, from the source copied to notes.txt and the examples' files:
#   iverilog, verilator, ghdl  the example ROM and its testbench print the text that the memory
#                              holds, which must be the source's characters and blanks, in
#                              order, and nothing else; GHDL must also refuse a memory one word
#                              too shallow or too deep, naming both counts, and Icarus warn
#   yosys, ghdl-synth          the ROM synthesized, and its netlist simulated: the same text
#   mif, coe                   the vendor formats hold the listing's words, in order, at
#                              addresses from 0 on
#   readmemh-iverilog, readmemh-verilator
#                              a plain $readmemh (tests/readmemh_tb.v) loads every word exactly
#                              as the source's bytes give it, with no warning
#   board-BOARD-HDL            the board's bitstream (examples/ice40), built from the listing
#                              in a folder named for the board and language, and after a swap
#                              to one of another length: from the bitstream back, its netlist
#                              simulated at the board's clock sends exactly the text at 115200
#                              baud, as tests/serial_tb.v receives it, with a clean line, and
#                              the build shows that text first; the iCEBreaker's Verilog
#                              bitstream is also made with the commands for Windows; and, in
#                              Verilog, the page's writer gives make swap's bitstream
#                              (tests/board_writer.mjs)
#   board-limits               on the iCEstick, built with a short pause: the text twice, through
#                              the pause; a listing that fills the memory sent whole; listings
#                              too long, empty, not a listing or missing refused before anything
#                              is built, and a folder's design kept from another board, language
#                              or pause, the bitstream left as it was; relative paths taken
#                              from the folder the command is typed in; make prog up to
#                              iceprog's message that no board is plugged in; and both designs'
#                              sources send the text again after their pause
# Usage: hardware_test.sh CHECK PROGRAM [SOURCE]
# Without SOURCE, the source is made here: every byte value, sixteen to a line, with CR LF line
# ends and an empty line after each.
set -euo pipefail
check=$1 program=$2 source=${3:+$(realpath "$3")}
repo=$(cd "$(dirname "$0")/.." && pwd)
doc=$repo/docs/hardware.md

board_tools="yosys nextpnr-ice40 icebram icepack icetime icebox_vlog iverilog ghdl make node"
declare -A tools_of=([iverilog]=iverilog [verilator]=verilator [ghdl]=ghdl [ghdl-synth]=ghdl [yosys]=yosys
    [mif]=srec_cat [coe]=awk [readmemh-iverilog]=iverilog [readmemh-verilator]=verilator)
declare -A package_of=([srec_cat]=srecord [awk]=mawk [icebram]=fpga-icestorm [icepack]=fpga-icestorm
    [icetime]=fpga-icestorm [icebox_vlog]=fpga-icestorm [node]=nodejs)
tools=${tools_of[$check]:-}
if [[ $check == board-* || $check == screen-* ]]; then tools=$board_tools; fi
for tool in $tools; do
    if ! command -v "$tool" >/dev/null; then
        package=${package_of[$tool]:-$tool}
        if [[ ${CI:-} == true ]]; then
            echo "$tool is missing: CI must install it (apt-get install $package)" >&2
            exit 1
        fi
        echo "SKIP: $tool is not installed (apt-get install $package)"
        exit 77
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
every_byte() {
    for byte in {0..255}; do
        printf "\\$(printf %03o "$byte")"
        if ((byte % 16 == 15)); then printf '\r\n\r\n'; fi
    done
}
if [[ -z $source ]]; then
    source=$work/every-byte.txt
    every_byte >"$source"
fi
cd "$work"

fail() { echo "FAIL: $*"; exit 1; }
# documented START [FROM TO]...: runs the one command that docs/hardware.md shows on a line of
# its own that starts so, with each FROM in it replaced by its TO.
documented() {
    local command
    command=$(awk -v start="$1" 'index($0, start) == 1' "$doc")
    [[ -n $command && $command != *$'\n'* ]] || fail "docs/hardware.md shows no one command '$1...'"
    shift
    while (($# >= 2)); do
        command=${command//"$1"/"$2"}
        shift 2
    done
    eval "$command"
}
# As a user does: in a folder of their own, the program on the PATH, and examples naming the
# examples' folder; from the source, with its files.
documented 'mkdir lab && cd lab'
PATH=$(dirname "$program"):$PATH
[[ $(command -v hexwords) == "$program" ]] || fail "$program is not the hexwords on the PATH"
examples=$repo/examples
documented 'cp "$examples/sample.txt" notes.txt' '"$examples/sample.txt"' '"$source"'
documented 'cp "$examples"/verilog/*'
documented 'hexwords notes.txt'
documented 'depth='
# shellcheck disable=SC2154 # depth is set by the documented command
echo "notes.hex holds $depth words"

# prints_text COMMAND...: the command prints the source's characters and blanks, and nothing else.
prints_text() {
    LC_ALL=C tr -cd ' -Z' <"$source" >expected
    echo >>expected
    "$@" >printed 2>&1 || { cat printed; fail "$* failed"; }
    cmp expected printed || { diff expected printed; fail "the memory's text differs from the source's"; }
}
# refused DEPTH PATTERN COMMAND...: with the memory DEPTH words deep, the command says PATTERN.
refused() {
    local shallow=$1 pattern=$2
    shift 2
    ("$@" >said 2>&1) || true
    grep -aF "$pattern" said || { cat said; fail "a memory of $shallow words was not refused"; }
}

# The boards: examples/ice40's table holds each one's FPGA, package, clock and memory; the page
# shows its commands for the iCEBreaker in Verilog, built in icebreaker-verilog.
cells=$(dirname "$(command -v yosys)")/../share/yosys/ice40/cells_sim.v
# board_of BOARD FIELD...: those fields of the board's row of the table.
board_of() {
    awk -v board="$1" -v fields="${*:2}" -f "$examples/ice40/board.awk" "$examples/ice40/boards.txt"
}
make_f='make -f "$examples/ice40/Makefile"'
build="$make_f BOARD=" swap="$make_f swap BOARD=" prog="$make_f prog BOARD="
# on_board START BOARD HDL FOLDER [FROM TO]...: the documented make command for that board and
# language, in that folder.
on_board() {
    local start=$1 board=$2 hdl=$3 folder=$4
    shift 4
    documented "$start" BOARD=icebreaker "BOARD=$board" HDL=verilog "HDL=$hdl" \
        BUILD=icebreaker-verilog "BUILD=$folder" "$@"
}
# sent_line SOURCE: the line that a design must send for the source: its characters and blanks,
# in order, but the blanks at its very end.
sent_line() {
    local text
    text=$(LC_ALL=C tr -cd ' -Z' <"$1")
    printf '%s\n' "${text%"${text##*[! ]}"}"
}
# sent_text SOURCE: what a design sends for the source: its line, with a carriage return and a
# line feed.
sent_text() { printf '%s\r\n' "$(sent_line "$1")"; }
# shows_line LOG SOURCE: the make command showed the line that the board will send for the
# source before anything else ran.
shows_line() {
    [[ $(sed -n 2p "$1") == "$(sent_line "$2")" ]] ||
        { head -n 3 "$1"; fail "$1 does not show the line that the board will send"; }
}
# sends_text BOARD FOLDER SOURCE [TIMES PAUSE_CYCLES]: FOLDER/text.bin is icepack's of
# FOLDER/text.asc, and the netlist of FOLDER/text.asc, simulated at the board's clock, sends the
# source's text once, or TIMES times when built with that pause, with a clean idle line after it.
sends_text() {
    local board=$1 folder=$2 source=$3 times=${4:-1} package mhz divide words settings=()
    read -r package mhz divide words <<<"$(board_of "$board" package mhz divide words)"
    if (($# > 3)); then settings=(-P "serial_tb.LINES=$times" -P "serial_tb.PAUSE_CYCLES=$5"); fi
    icepack "$folder/text.asc" "$folder/again.bin"
    cmp "$folder/again.bin" "$folder/text.bin" || fail "$folder/text.bin is not icepack's of text.asc"
    icebox_vlog -d "$package" -p "$examples/ice40/serial/$board.pcf" -n text_uart "$folder/text.asc" >netlist.v
    iverilog -g2005 -DNETLIST -DNO_ICE40_DEFAULT_ASSIGNMENTS -Wno-timescale -o netlist \
        -P "serial_tb.CLOCK_HZ=${mhz}000000" -P "serial_tb.CLOCK_DIVIDE=$divide" -P "serial_tb.DEPTH=$words" "${settings[@]}" \
        "$repo/tests/serial_tb.v" netlist.v "$cells"
    for ((time = 0; time < times; time++)); do sent_text "$source"; done >expected
    vvp -n netlist >received
    cmp expected received ||
        { diff <(od -c expected) <(od -c received) | head; fail "the $board sends another text"; }
}
# builds BOARD HDL FOLDER [FROM TO]...: the documented build, its log shown when it fails.
builds() {
    on_board "$build" "$@" >build.log 2>&1 ||
        { tail -n 20 build.log; fail "the $1's bitstream in $2 did not build"; }
}
# swaps BOARD HDL FOLDER LISTING [FROM TO]...: the documented swap of LISTING, its log shown when
# it fails.
swaps() {
    on_board "$swap" "$1" "$2" "$3" notes.hex "$4" "${@:5}" >swap.log 2>&1 ||
        { cat swap.log; fail "the swap of $4 into $3 failed"; }
}
# refuses MESSAGE COMMAND...: the command fails, and says MESSAGE.
refuses() {
    local message=$1
    shift
    if "$@" >said 2>&1 || ! grep -qF "$message" said; then
        cat said
        fail "not refused with '$message': $*"
    fi
}

# The screen design: the commands of docs/hardware.md are the Go Board's in Verilog.
screen_build="$make_f DESIGN=screen BOARD=" screen_swap="$make_f swap DESIGN=screen BOARD="
# on_screen START BOARD HDL FOLDER [FROM TO]...: the documented make command of the screen design
# for that board and language, in that folder.
on_screen() {
    local start=$1 board=$2 hdl=$3 folder=$4
    shift 4
    documented "$start" BOARD=goboard "BOARD=$board" HDL=verilog "HDL=$hdl" \
        BUILD=goboard-screen-verilog "BUILD=$folder" "$@"
}
# shown_rows SOURCE: the rows that the screen shows for the source: each of its lines' characters
# and blanks from the start of a row, 80 a row, without the blanks at a row's end.
shown_rows() {
    LC_ALL=C tr -cd ' -Z\n' <"$1" | awk '{
        do { row = substr($0, 1, 80); $0 = substr($0, 81); sub(/ +$/, "", row); print row } while ($0 != "") }'
}
# shows_rows LOG SOURCE: the make command showed the rows that the screen will show for the
# source before anything else ran.
shows_rows() {
    diff <(shown_rows "$2") <(sed -n "2,$(($(shown_rows "$2" | wc -l) + 1))p" "$1") ||
        fail "$1 does not show the rows that the screen will show"
}
# shows_frame BOARD FOLDER LISTING: the netlist of FOLDER/text.asc, simulated for a whole frame,
# has its timing exact and is the page's picture of the listing, pixel for pixel.
shows_frame() {
    node "$repo/tests/screen_picture.mjs" picture "$3" "$(board_of "$1" screen | cut -d: -f2)" page.png
    bash "$repo/tests/screen_frame.sh" "$1" "$2/text.asc" page.png ||
        fail "the $1's frame from $2 is not the page's picture of $3"
}

# read_listing FILE: the function that reads a listing in VHDL, as FILE shows it.
read_listing() { sed -n '/-- The words of a hexwords listing/,/end function;/p' "$1"; }
words() { awk '{ for (i = 1; i <= NF; i++) print tolower($i) }' "$@"; }
case $check in
iverilog)
    documented 'iverilog -g2005 -P text_rom_tb.LISTING'
    prints_text documented 'vvp -n text_rom_tb'
    for wrong in $((depth - 1)):'Too many words' $((depth + 1)):'Not enough words'; do
        iverilog -g2005 -P text_rom_tb.LISTING='"notes.hex"' -P text_rom_tb.DEPTH="${wrong%%:*}" \
            -o wrong_tb text_rom_tb.v text_rom.v
        refused "${wrong%%:*}" "\$readmemh(notes.hex): ${wrong#*:} in the file" vvp -n wrong_tb
    done
    ;;
verilator)
    documented 'verilator --binary' >build.log 2>&1 || { cat build.log; fail "verilator did not build"; }
    # Its simulation ends with a line of its own about $finish.
    prints_text bash -c 'set -o pipefail; obj_dir/Vtext_rom_tb | grep -v "^- .*: Verilog \$finish$"'
    ;;
ghdl)
    documented 'ghdl -a '
    prints_text documented 'ghdl --elab-run --std=08 text_rom_tb'
    for wrong in $((depth - 1)) $((depth + 1)); do
        refused "$wrong" "notes.hex holds $depth words, the memory $wrong" \
            ghdl --elab-run --std=08 text_rom_tb -gLISTING=notes.hex -gDEPTH="$wrong"
    done
    # The page's function is the example's, and so is the one on docs/hardware.md.
    diff <(read_listing text_rom.vhd | sed 's/^  //') <(read_listing "$doc") ||
        fail "docs/hardware.md's function differs from the example's"
    ;;
ghdl-synth)
    documented 'ghdl -a '
    documented 'ghdl --synth' 2>/dev/null
    documented 'mkdir -p netlist'
    prints_text documented 'ghdl --elab-run --std=08 --workdir=netlist'
    ;;
yosys)
    documented 'yosys -q -p "read_verilog -defer text_rom.v;' >synthesis.log 2>&1 || { cat synthesis.log; fail "yosys did not synthesize"; }
    # The netlist keeps no parameters, which Icarus points out.
    documented 'iverilog -g2005 -P text_rom_tb.DEPTH' 2>/dev/null
    prints_text documented 'vvp -n text_rom_synth_tb'
    ;;
mif)
    documented 'srec_cat '
    grep -qx "DEPTH = $depth;" notes.mif || fail "notes.mif's DEPTH is not $depth"
    grep -qx 'WIDTH = 16;' notes.mif || fail "notes.mif's WIDTH is not 16"
    # Each line of its content: the address of its first word, a colon, the words and a semicolon.
    sed -n '/^CONTENT BEGIN$/,/^END;$/p' notes.mif | sed '1d;$d' | tr -d ':;' >content
    address=0
    while read -r line_address line_words; do
        ((16#$line_address == address)) || fail "notes.mif has a line at $line_address, not at $address"
        address=$((address + $(wc -w <<<"$line_words")))
    done <content
    diff <(words notes.hex) <(cut -d' ' -f2- content | words) || fail "notes.mif's words differ"
    ;;
coe)
    documented 'awk '
    head -2 notes.coe >header
    printf 'memory_initialization_radix=16;\nmemory_initialization_vector=\n' | cmp - header ||
        fail "notes.coe starts otherwise"
    # A comma after every word but the last, which a semicolon ends.
    tail -n +3 notes.coe >vector
    [[ $(grep -cv ',$' vector) == 1 && $(tail -1 vector) == *';' ]] || fail "notes.coe's separators"
    diff <(words notes.hex) <(tr -d ',;' <vector) || fail "notes.coe's words differ"
    ;;
readmemh-*)
    # The words the source should give, computed from its bytes alone.
    od -An -v -tu1 "$source" | tr -s ' ' '\n' | awk '
        $1 >= 33 && $1 <= 90 { printf "%02x00\n", $1 }
        $1 == 32             { print "0000" }' >expected
    if [[ $check == *iverilog ]]; then
        iverilog -g2005 -P "readmemh_tb.WORDS=$depth" -o readmemh_tb "$repo/tests/readmemh_tb.v"
        vvp -n readmemh_tb >loaded 2>&1
    else
        verilator --binary -Wall "-GWORDS=$depth" --top-module readmemh_tb -Mdir readmemh_obj \
            "$repo/tests/readmemh_tb.v" >build.log 2>&1 || { cat build.log; fail "verilator did not build"; }
        readmemh_obj/Vreadmemh_tb 2>&1 | grep -v '^- .*: Verilog \$finish$' >loaded
    fi
    diff -u expected loaded || fail "the loaded memory differs from the source's words (or the loader warned)"
    ;;
board-limits)
    # Built with a short pause, so that a simulation of the placed design gets to the second
    # sending in seconds, not minutes.
    pause=3000 folder=board
    short=(HDL=verilog "HDL=verilog PAUSE_CYCLES=$pause")
    builds icestick verilog $folder "${short[@]}"
    shows_line build.log "$source"
    sends_text icestick $folder "$source" 2 $pause
    # Built again from nothing, into another folder: the same bitstream, byte for byte.
    builds icestick verilog again "${short[@]}"
    cmp $folder/text.bin again/text.bin || fail "two builds of the same listing gave other bitstreams"
    cp $folder/text.bin kept.bin
    # Relative paths are the folder's where the command is typed, with make -C too; without the
    # shell's PWD that folder is unknown, and the message says what to give.
    make -C "$examples/ice40" swap BOARD=icestick PAUSE_CYCLES=$pause LISTING=notes.hex BUILD=$folder \
        >swap.log 2>&1 || { cat swap.log; fail "make -C took the relative paths elsewhere"; }
    cmp kept.bin $folder/text.bin || fail "make -C swapped another listing in"
    refuses 'BUILD=board is relative, and make cannot tell the folder it was typed in: give "$PWD/board"' \
        env -u PWD make -C "$examples/ice40" swap BOARD=icestick LISTING=notes.hex BUILD=$folder
    # A folder holds one design: another board, language or pause is refused, and changes nothing.
    held="$PWD/$folder holds the verilog design for the icestick with a pause of $pause cycles, not"
    refuses "$held the verilog design for the icebreaker" on_board "$build" icebreaker verilog $folder
    refuses "$held the vhdl design for the icestick with" on_board "$swap" icestick vhdl $folder \
        HDL=vhdl "HDL=vhdl PAUSE_CYCLES=$pause"
    refuses "$held the verilog design for the icebreaker with" on_board "$prog" icebreaker verilog \
        $folder "${short[@]}"
    refuses "$held the verilog design for the icestick:" on_board "$swap" icestick verilog $folder
    cmp kept.bin $folder/text.bin || fail "a refusal changed the bitstream"
    # make prog programs the folder's bitstream: here, with no board, iceprog says what the page
    # says it says. The page's udev rule is fpga-icestorm's.
    no_board="Can't find iCE FTDI USB device (vendor_id 0x0403, device_id 0x6010 or 0x6014)."
    refuses "$no_board" on_board "$prog" icestick verilog $folder "${short[@]}"
    grep -q "^iceprog $PWD/$folder/text.bin\$" said || { cat said; fail "make prog programs another file"; }
    grep -qxF "$no_board" "$doc" || fail "docs/hardware.md quotes iceprog otherwise"
    rule=/lib/udev/rules.d/40-fpga-icestorm.rules
    if [[ -f $rule ]]; then grep -qxF "$(<$rule)" "$doc" || fail "docs/hardware.md quotes $rule otherwise"; fi
    # 4,096 words, the last not a blank.
    awk 'BEGIN { for (i = 0; i < 128; i++) printf "%s", "HEXWORDS ON AN ICE40, 4096 WORDS" }' >full.txt
    hexwords full.txt full.hex
    [[ $(wc -w <full.hex) == 4096 ]] || fail "full.hex holds $(wc -w <full.hex) words"
    swaps icestick verilog $folder full.hex "${short[@]}"
    shows_line swap.log full.txt
    sends_text icestick $folder full.txt 1 $pause
    cp $folder/text.bin kept.bin
    # Listings refused before anything is built, naming what is wrong, and the bitstream that the
    # folder held kept: one word too many, none, the text rather than its listing, and none at all.
    printf 'X' >>full.txt
    printf 'lowercase\n' >empty.txt
    hexwords full.txt long.hex
    hexwords empty.txt empty.hex
    while IFS='|' read -r listing message; do
        refuses "$message" on_board "$swap" icestick verilog $folder "${short[@]}" notes.hex "$listing"
        cmp kept.bin $folder/text.bin || fail "refusing $listing changed the bitstream"
        refuses "$message" on_board "$build" icestick verilog fresh notes.hex "$listing"
        [[ ! -e fresh ]] || fail "refusing $listing, the build made fresh/ before it checked the listing"
    done <<'END'
long.hex|long.hex holds 4097 words, more than the 4096 of the icestick's memory
empty.hex|empty.hex holds no word: there is no text to send
notes.txt|notes.txt is not a listing: "
missing.hex|missing.hex cannot be read
END
    # After the pause, the text again, from each language's design, with a short pause and the
    # listing padded with zero words to the memory's depth, as a swap pads it.
    { cat notes.hex; for ((word = depth; word < 256; word++)); do echo 0000; done; } >padded.hex
    settings=(-P serial_tb.LINES=2 -P "serial_tb.PAUSE_CYCLES=$pause" -P serial_tb.DEPTH=256)
    iverilog -g2005 -Wno-timescale -o verilog_uart "${settings[@]}" -P 'serial_tb.LISTING="padded.hex"' \
        "$repo/tests/serial_tb.v" text_uart.v text_rom.v
    ghdl -a --std=08 text_rom.vhd text_uart.vhd
    ghdl --synth --std=08 -gLISTING=padded.hex -gDEPTH=256 -gPAUSE_CYCLES=$pause --out=verilog text_uart \
        >text_uart_vhdl.v 2>/dev/null
    iverilog -g2005 -DNETLIST -Wno-timescale -o vhdl_uart "${settings[@]}" "$repo/tests/serial_tb.v" \
        text_uart_vhdl.v
    sent_text "$source" >once
    cat once once >expected
    for uart in verilog_uart vhdl_uart; do
        vvp -n $uart >received
        cmp expected received || { diff <(od -c expected) <(od -c received) | head; fail "$uart"; }
    done
    ;;
screen-*)
    board=${check#screen-} hdl=${check##*-}
    board=${board%-"$hdl"}
    folder=$board-screen-$hdl
    on_screen "$screen_build" "$board" "$hdl" "$folder" >build.log 2>&1 ||
        { tail -n 20 build.log; fail "the $board's screen design in $hdl did not build"; }
    shows_rows build.log "$source"
    # Its timing met at the pixel clock.
    passed=$(awk -v mhz="$(bash "$repo/tests/screen_frame.sh" --pixel-mhz "$board")" 'BEGIN { printf "Checking %.2f ns (%.2f MHz) clock constraint: PASSED.", 1000 / mhz, mhz }')
    grep -qF "$passed" "$folder/icetime.log" || { tail -n 2 "$folder/icetime.log"; fail "icetime: not $passed"; }
    shows_frame "$board" "$folder" notes.hex
    # The picture of docs/hardware.md is the iCEBreaker's frame of the bundled example.
    if [[ $check == screen-icebreaker-verilog ]] && cmp -s "$source" "$examples/sample.txt"; then
        node "$repo/tests/screen_picture.mjs" compare frame.ppm "$repo/docs/screen-sample.png" ||
            fail "docs/screen-sample.png is not the simulated frame of the bundled example"
    fi
    # A full screen, swapped in: 30 rows, one of them the second of a line of 100 characters, the
    # last a line of 80; every character and the blank, from the first column to the last.
    awk 'BEGIN { for (line = 1; line <= 29; line++) { length_of = line == 5 ? 100 : line == 29 ? 80 : line
                 text = ""; for (at = 0; at < length_of; at++) text = text sprintf("%c", 32 + (line + at) % 59)
                 print text } }' >full.txt
    hexwords full.txt full.hex
    started=$(date +%s%N)
    on_screen "$screen_swap" "$board" "$hdl" "$folder" LISTING=notes.hex LISTING=full.hex >swap.log 2>&1 ||
        { cat swap.log; fail "the swap of full.hex into $folder failed"; }
    echo "swapped in $(( ($(date +%s%N) - started) / 1000000 )) ms"
    shows_rows swap.log full.txt
    shows_frame "$board" "$folder" full.hex
    # One row more is refused, and no word, and the bitstream kept.
    cp "$folder/text.bin" kept.bin
    printf 'X\n' >>full.txt
    printf 'lowercase\n' >empty.txt
    hexwords full.txt long.hex
    hexwords empty.txt empty.hex
    while IFS='|' read -r listing message; do
        refuses "$message" on_screen "$screen_swap" "$board" "$hdl" "$folder" LISTING=notes.hex "LISTING=$listing"
        cmp kept.bin "$folder/text.bin" || fail "refusing $listing changed the bitstream"
    done <<END
long.hex|long.hex takes 31 rows of 80 words, more than the 30 of the $board's screen
empty.hex|empty.hex holds no word: there is no text to show
END
    if [[ $hdl == verilog ]]; then
        # The page's writer, on the released design built here, writes make swap's bitstream.
        make -s -f "$examples/ice40/Makefile" released DESIGN=screen BOARD="$board" BUILD="$folder" \
            >released.log 2>&1 && node "$repo/web/word_places.mjs" "$folder" >>released.log 2>&1 ||
            { cat released.log; fail "the $board's released screen design and its places were not made"; }
        for listing in notes.hex full.hex; do
            on_screen "$screen_swap" "$board" "$hdl" "$folder" LISTING=notes.hex "LISTING=$listing" >swap.log 2>&1 ||
                { cat swap.log; fail "the swap of $listing failed"; }
            node "$repo/tests/board_writer.mjs" "$folder" "$board" "$listing" screen || fail "the page's writer"
        done
    fi
    ;;
board-*)
    board=${check#board-} hdl=${check##*-}
    board=${board%-"$hdl"}
    folder=$board-$hdl
    builds "$board" "$hdl" "$folder"
    shows_line build.log "$source"
    sends_text "$board" "$folder" "$source"
    if [[ $check == board-icebreaker-verilog ]]; then
        # The commands for Windows, in a folder with the files that they name, give the build's
        # bitstream.
        mkdir windows
        cp notes.hex text_rom.v text_uart.v "$examples/ice40/serial/icebreaker.pcf" windows
        (
            cd windows
            for start in 'icebram -g' 'yosys -q -p "read_verilog -defer text_rom.v text_uart.v;' \
                'nextpnr-ice40 -q ' 'icebram random.hex' 'icepack text.asc'; do
                documented "$start"
            done
        ) >windows.log 2>&1 || { cat windows.log; fail "the commands for Windows failed"; }
        cmp windows/text.bin "$folder/text.bin" || fail "the commands for Windows give another bitstream"
    fi
    if [[ $hdl == verilog ]]; then
        # The page's writer, on the released design built here, writes make swap's bitstream for
        # a listing of every character and blank, one that fills the memory, and one word.
        make -s -f "$examples/ice40/Makefile" released BOARD="$board" BUILD="$folder" >released.log 2>&1 &&
            node "$repo/web/word_places.mjs" "$folder" >>released.log 2>&1 ||
            { cat released.log; fail "the $board's released design and its places were not made"; }
        words=$(board_of "$board" words)
        awk -v words="$words" 'BEGIN { for (i = 1; i <= words; i++) printf "%c", 90 - i % 59 }' >full.txt
        printf 'X' >one.txt
        for text in notes full one; do
            hexwords $text.txt $text.hex
            swaps "$board" verilog "$folder" $text.hex
            node "$repo/tests/board_writer.mjs" "$folder" "$board" $text.hex || fail "the page's writer"
        done
        # A word more than the memory holds is refused, and the bitstream kept.
        cp "$folder/text.bin" kept.bin
        printf 'X' >>full.txt
        hexwords full.txt long.hex
        refuses "long.hex holds $((words + 1)) words, more than the $words of the $board's memory" \
            on_board "$swap" "$board" verilog "$folder" notes.hex long.hex
        cmp kept.bin "$folder/text.bin" || fail "refusing long.hex changed the bitstream"
    fi
    # make prog copies the file that programs a board with a drive onto that drive.
    read -r file programmer <<<"$(board_of "$board" file programmer)"
    file=${file%%:*}
    if [[ $programmer == drive:* ]]; then
        mkdir drive
        on_board "$prog" "$board" "$hdl" "$folder" "BUILD=$folder" "BUILD=$folder DRIVE=drive" >prog.log 2>&1 ||
            { cat prog.log; fail "make prog did not copy the $board's file"; }
        cmp "drive/text.$file" "$folder/text.$file" || fail "make prog copied another file"
    fi
    # A listing of another length swapped in.
    every_byte >other.txt
    hexwords other.txt other.hex
    swaps "$board" "$hdl" "$folder" other.hex
    shows_line swap.log other.txt
    sends_text "$board" "$folder" other.txt
    ;;
*) fail "no check named $check" ;;
esac
echo "PASS: $check, $depth words"
