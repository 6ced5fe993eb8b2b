#!/usr/bin/env bash
# Real programmers on the tests' fake board: Debian's iceprog (libftdi on libusb-0.1) and
# openFPGALoader (libftdi1 on libusb-1.0), each with the libusb stand-in (usb_stand_in.cpp)
# loaded in the place of libusb, program the fake FTDI board (fake_usb_server.mjs around
# fake_ft2232h.mjs) with the iCEBreaker's bitstream of the bundled example, over a flash that
# holds an earlier design of the board (its bitstream with random words):
#   iceprog, writing and verifying; iceprog -c, only verifying, of a flash that holds the file
#   and of one that does not; iceprog -S, loading the FPGA as an SPI slave; and openFPGALoader
#   -b ice40_generic --verify: each succeeds, with the fake's flash holding the file (but for -S,
#   which leaves the flash alone) and its FPGA started, CDONE high;
#   and each of the two writing programmers fails, and says so, on a flash bit that stays 1, a
#   board unplugged while it is written, and a first port that another driver holds.
# Prints how long each successful write took, and what a transfer costs through the stand-in
# itself.
# Usage: programmers_test.sh STAND_IN
set -euo pipefail
stand_in=$1
repo=$(cd "$(dirname "$0")/.." && pwd)

fail() { echo "FAIL: $*"; exit 1; }
for tool in iceprog openFPGALoader node make yosys nextpnr-ice40 icebram icepack python3; do
    if ! command -v "$tool" >/dev/null; then
        package=$([[ $tool == openFPGALoader ]] && echo openfpgaloader || echo "$tool")
        [[ ${CI:-} == true ]] && fail "$tool is missing: CI must install it"
        echo "SKIP: $tool is not installed (apt-get install $package)"
        exit 77
    fi
done
if [[ ! -f $stand_in ]]; then
    [[ ${CI:-} == true ]] && fail "the libusb stand-in was not built: CI must install libusb-dev and libusb-1.0-0-dev"
    echo "SKIP: the libusb stand-in was not built (apt-get install libusb-dev libusb-1.0-0-dev, then configure again)"
    exit 77
fi

work=$(mktemp -d)
server=
trap '[[ -n $server ]] && kill "$server" 2>/dev/null; rm -rf "$work"' EXIT
cd "$work"

# The iCEBreaker's released design, which the flash holds first, and its bitstream with the
# bundled example, which the programmers write.
make -s -f "$repo/examples/ice40/Makefile" released BOARD=icebreaker BUILD=design >build.log 2>&1 &&
    make -s -f "$repo/examples/ice40/Makefile" BOARD=icebreaker LISTING="$repo/examples/sample.hex" BUILD=design \
        >>build.log 2>&1 || { cat build.log; fail "the iCEBreaker's design did not build"; }
earlier=$work/design/random.bin file=$work/design/text.bin
size=$(stat -c %s "$file")
# A bit that the file holds as 0, which a stuck bit then reads as 1.
stuck=$(node -e 'const bytes = require("fs").readFileSync(process.argv[1]);
                 console.log(bytes.findIndex((byte, at) => at >= 5000 && (byte & 0x80) === 0))' "$file")

waits_for_socket() {
    local tries
    for ((tries = 0; tries < 100; tries++)); do
        if [[ -S fake.socket ]]; then return; fi
        sleep 0.05
    done
    fail "the fake board's server did not start"
}
# on_fake NAME OPTIONS COMMAND...: the command, with the stand-in, on a fake board of the
# W25Q128JV's typical times whose flash holds the earlier design, with more options (JSON
# fields, each after a comma). Its output goes to NAME.log, and what the board then holds to
# NAME.json; its status is returned, and how long it took is in NAME.seconds.
on_fake() {
    local name=$1 options=$2 status=0 started
    shift 2
    printf '{ "chip": "%s", "held": "%s", "flashShown": %d, "jedecId": [239, 64, 24],
              "times": { "page": 0.4, "erase": 150, "chipErase": 40000 }%s }\n' "$earlier" "$earlier" "$size" \
        "$options" >"$name.options"
    node "$repo/tests/fake_usb_server.mjs" "$work/fake.socket" "$name.options" "$name.json" &
    server=$!
    waits_for_socket
    started=$(date +%s%N)
    LD_PRELOAD=$stand_in HEXWORDS_FAKE_USB=$work/fake.socket timeout 300 "$@" >"$name.log" 2>&1 || status=$?
    echo "$(( ($(date +%s%N) - started) / 1000000 ))" >"$name.ms"
    sleep 0.3 # the FPGA reads its bitstream from the flash in some 70 ms
    kill -TERM "$server"
    wait "$server" || true
    server=
    rm -f fake.socket
    return "$status"
}
# state NAME: what the fake board holds after NAME: whether its flash holds the file, whether it
# is blank, whether CDONE is high, and whether anything was erased.
state() {
    node -e 'const fs = require("fs"), [state, file] = process.argv.slice(1).map((name) => fs.readFileSync(name));
             const held = JSON.parse(state), flash = Buffer.from(held.flash, "base64");
             console.log(JSON.stringify({ file: flash.equals(file), blank: flash.every((byte) => byte === 0xff),
                                          cdone: held.cdone, erased: held.erased.length > 0 }))' "$1.json" "$file"
}
# succeeds NAME EXPECTED OPTIONS COMMAND...: the command succeeds on the fake, says what a
# success of it says, and leaves the board as EXPECTED (state's JSON) says.
succeeds() {
    local name=$1 expected=$2 options=$3
    shift 3
    on_fake "$name" "$options" "$@" || { tail -c 2000 "$name.log"; fail "$name failed"; }
    [[ $(state "$name") == "$expected" ]] || { tail -c 1000 "$name.log"; fail "$name left $(state "$name"), not $expected"; }
    echo "ok: $name, in $(<"$name.ms") ms: $(state "$name")"
}
# fails NAME OPTIONS SAYS COMMAND...: the command fails on the fake, ending with a status that is
# not 0, and says SAYS. With NAME ending in "(says)", it need only say it: Debian's openFPGALoader
# says "Verification failed" or "usb bulk write failed", and "FAIL", and ends with status 0.
fails() {
    local given=$1 name=${1% (says)} options=$2 says=$3 status=0
    shift 3
    on_fake "$name" "$options" "$@" || status=$?
    if ((status == 0)) && [[ $given != *'(says)' ]]; then tail -c 1000 "$name.log"; fail "$name ended with status 0"; fi
    grep -aqiE "$says" "$name.log" || { tail -c 1000 "$name.log"; fail "$name failed without saying /$says/"; }
    echo "ok: $name failed, with status $status, saying $(grep -aoiE "$says" "$name.log" | head -1)"
}

written='{"file":true,"blank":false,"cdone":true,"erased":true}'
succeeds iceprog "$written" '' iceprog "$file"
grep -q 'VERIFY OK' iceprog.log && [[ $(grep 'cdone:' iceprog.log | tail -1) == 'cdone: high' ]] ||
    fail "iceprog did not say VERIFY OK and cdone: high"
succeeds iceprog-check '{"file":true,"blank":false,"cdone":true,"erased":false}' ", \"held\": \"$file\"" iceprog -c "$file"
fails iceprog-check-other '' 'Found difference' iceprog -c "$file"
succeeds iceprog-sram '{"file":false,"blank":true,"cdone":true,"erased":false}' ', "held": null' iceprog -S "$file"
[[ $(grep 'cdone:' iceprog-sram.log | tail -1) == 'cdone: high' ]] || fail "iceprog -S did not say cdone: high"
succeeds openFPGALoader "$written" '' openFPGALoader -b ice40_generic --verify -f "$file"
for programmer in iceprog openFPGALoader; do
    command=(iceprog "$file") says=
    if [[ $programmer == openFPGALoader ]]; then command=(openFPGALoader -b ice40_generic --verify -f "$file") says=' (says)'; fi
    fails "$programmer-stuck-bit$says" ", \"stuckBit\": { \"byte\": $stuck, \"bit\": 7 }" 'difference|verif.*(fail|error)|mismatch' \
        "${command[@]}"
    fails "$programmer-unplugged$says" ', "unplugAfter": 30000' 'error|fail' "${command[@]}"
    fails "$programmer-claimed" ', "claimError": "NetworkError"' 'claim|find|fail|error' "${command[@]}"
    [[ $(state "$programmer-claimed") == *'"erased":false}' ]] || fail "$programmer erased a board it could not claim"
done

# What a transfer costs through the stand-in and the server, with no fake board behind them.
node "$repo/tests/fake_usb_server.mjs" "$work/fake.socket" iceprog.options echo.json &
server=$!
waits_for_socket
HEXWORDS_FAKE_USB=$work/fake.socket python3 - "$stand_in" <<'END'
import ctypes, sys, time
stand_in = ctypes.CDLL(sys.argv[1])
for round in range(2):
    started = time.perf_counter()
    for _ in range(5000):
        assert stand_in.hexwords_usb_stand_in_echo() == 0
    took = (time.perf_counter() - started) / 5000
print(f"a transfer through the stand-in costs {took * 1e6:.0f} us")
END
kill -TERM "$server"
wait "$server" || true
server=
echo "PASS: iceprog and openFPGALoader program the fake board, and fail on its faults"
