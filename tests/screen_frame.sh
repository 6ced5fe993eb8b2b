#!/usr/bin/env bash
# The frame that a board's screen bitstream sends the monitor, from the bitstream back: its
# placed form (a .asc, or a .bin that iceunpack unpacks) turned into a netlist by icebox_vlog,
# simulated for a whole frame by screen_tb.v, which checks every clock's timing, with the PLL's
# output net driven at its frequency where the board's clock goes through it (its model in
# Yosys's cells gives nothing). The frame must be PICTURE, a PNG, pixel for pixel
# (screen_picture.mjs compare). Works in the current folder, where it leaves frame.ppm.
# Usage: screen_frame.sh BOARD BITSTREAM PICTURE
#        screen_frame.sh --pixel-mhz BOARD: prints the board's pixel clock in MHz
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
board_of() { awk -v board="$1" -v fields="${*:2}" -f "$repo/examples/ice40/board.awk" "$repo/examples/ice40/boards.txt"; }
# The pixel clock: the board's own at 25 MHz, or what the iCE40's PLL makes of it, as near
# 25.175 MHz as it can.
pixel_mhz() {
    local mhz
    mhz=$(board_of "$1" mhz)
    if ((mhz == 25)); then echo 25.0; else icepll -i "$mhz" -o 25.175 | awk '/\(achieved\)/ { print $2 }'; fi
}
if [[ $1 == --pixel-mhz ]]; then pixel_mhz "$2"; exit; fi

board=$1 bitstream=$2 picture=$3 options=()
read -r package mhz screen <<<"$(board_of "$board" package mhz screen)"
placed=$bitstream
if [[ $bitstream == *.bin ]]; then
    placed=screen.asc
    iceunpack "$bitstream" "$placed"
fi
icebox_vlog -c -s -d "$package" -p "$repo/examples/ice40/screen/$board.pcf" -n "text_${screen%:*}" "$placed" >screen.v
net=$(sed -n 's/.*\.PLLOUTGLOBAL(\([^)]*\)).*/\1/p' screen.v)
if [[ -n $net ]]; then options+=("-DPLL_OUTPUT=$net"); fi
if [[ $screen == dvi:* ]]; then options+=(-DDVI); fi
cells=$(dirname "$(command -v yosys)")/../share/yosys/ice40/cells_sim.v
iverilog -g2005 -DNO_ICE40_DEFAULT_ASSIGNMENTS -Wno-timescale "${options[@]}" -o screen \
    -P "screen_tb.COLOUR_BITS=${screen#*:}" -P "screen_tb.CLOCK_MHZ=$mhz.0" \
    -P "screen_tb.PIXEL_MHZ=$(pixel_mhz "$board")" -P 'screen_tb.PICTURE="frame.ppm"' \
    "$repo/tests/screen_tb.v" screen.v "$cells"
vvp -n screen >simulated
if grep FAIL simulated; then exit 1; fi
node "$repo/tests/screen_picture.mjs" compare frame.ppm "$picture"
