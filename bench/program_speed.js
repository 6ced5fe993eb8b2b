// Times the programming of a board with an FTDI chip through the tests' fake board
// (tests/fake_ft2232h.mjs), with its flash memory's typical times from its datasheet, the
// FT2232H's latency timer and the board's released design already in its flash: the page, in
// headless Chromium from file://, from the click on Program to the page saying that the
// bitstream is written, read back and checked, and the FPGA started; and, given the libusb
// stand-in (tests/usb_stand_in.cpp), iceprog and openFPGALoader -b ice40_generic --verify, from
// start to end, writing the released design itself, a bitstream of the same size, into the
// same fake board served to them by tests/fake_usb_server.mjs. Prints the seconds of each.
// Usage: node program_speed.js PAGE BOARDS_FOLDER BOARD [FLASH [STAND_IN]]
//   FLASH: w25q128jv (the iCEBreaker's; the default) or n25q032a (the iCEstick's)
// (puppeteer-core on NODE_PATH, Debian's chromium; iceprog and openFPGALoader)
'use strict';
const childProcess = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { launchChromium } = require('../tests/headless_chromium.js');

// Typical times, in ms, and the JEDEC ID of each flash memory, from its datasheet.
const flashes = {
    w25q128jv: { jedecId: [0xef, 0x40, 0x18], times: { page: 0.4, erase: 150, chipErase: 40000 } },
    n25q032a: { jedecId: [0x20, 0xba, 0x16], times: { page: 0.5, erase: 700, chipErase: 30000 } },
};

async function pageSeconds(page, released, board, options) {
    const chip = [...fs.readFileSync(released)];
    const fake = fs.readFileSync(path.join(__dirname, '..', 'tests', 'fake_ft2232h.mjs'), 'utf8').replace(/^export /gm, '');
    const browser = await launchChromium();
    try {
        const tab = await browser.newPage();
        await tab.evaluateOnNewDocument(`${fake}
            window.fakeUsbOptions = ${JSON.stringify({ ...options, chip })};
            Object.defineProperty(navigator, 'usb', { configurable: true, value: {
                requestDevice: async (request) => fakeBoard({ ...window.fakeUsbOptions,
                    chip: Uint8Array.from(window.fakeUsbOptions.chip) }).usb.requestDevice(request) } });`);
        await tab.goto('file://' + path.resolve(page));
        await tab.select('#board', board);
        await tab.type('#text', 'HELLO, BOARD');
        await tab.waitForFunction(() => document.getElementById('board-line').textContent === 'HELLO, BOARD' &&
                                  !document.getElementById('board-program').disabled);
        const [seconds, said] = await tab.evaluate(() => new Promise((resolve) => {
            const status = document.getElementById('program-status');
            const started = performance.now();
            new MutationObserver((changes, observer) => {
                if (status.textContent === '') return;
                observer.disconnect();
                resolve([(performance.now() - started) / 1000, status.textContent]);
            }).observe(status, { childList: true, characterData: true, subtree: true });
            document.getElementById('board-program').click();
        }));
        if (!said.startsWith('Programmed')) throw new Error(said);
        return seconds;
    } finally {
        await browser.close();
    }
}

// A programmer's command, with the stand-in, on the fake board served anew: its seconds.
async function commandSeconds(standIn, released, options, command) {
    const work = fs.mkdtempSync(path.join(os.tmpdir(), 'hexwords-program-'));
    const socket = path.join(work, 'fake.socket');
    fs.writeFileSync(path.join(work, 'options.json'), JSON.stringify({ ...options, chip: released, held: released }));
    const server = childProcess.spawn('node', [path.join(__dirname, '..', 'tests', 'fake_usb_server.mjs'), socket,
                                               path.join(work, 'options.json'), path.join(work, 'state.json')],
                                      { stdio: 'ignore' });
    try {
        while (!fs.existsSync(socket)) await new Promise((resolve) => setTimeout(resolve, 20));
        const started = performance.now();
        const { status, stderr, stdout } = childProcess.spawnSync(command[0], command.slice(1), {
            env: { ...process.env, LD_PRELOAD: path.resolve(standIn), HEXWORDS_FAKE_USB: socket }, encoding: 'latin1' });
        const seconds = (performance.now() - started) / 1000;
        if (status !== 0 || /fail/i.test(stdout + stderr)) throw new Error(`${command[0]}: ${(stdout + stderr).slice(-500)}`);
        return seconds;
    } finally {
        // The server writes what the board holds as it ends: only then is its folder done with.
        const ended = new Promise((resolve) => server.once('exit', resolve));
        server.kill();
        await ended;
        fs.rmSync(work, { recursive: true, force: true });
    }
}

async function main() {
    const [page, boards, board, flash = 'w25q128jv', standIn] = process.argv.slice(2);
    const released = path.resolve(boards, board, 'random.bin');
    console.log(`${board}: ${(await pageSeconds(page, released, board, flashes[flash])).toFixed(2)} s`);
    if (standIn === undefined) return;
    for (const command of [['iceprog', released], ['openFPGALoader', '-b', 'ice40_generic', '--verify', '-f', released]]) {
        console.log(`${command[0]}: ${(await commandSeconds(standIn, released, flashes[flash], command)).toFixed(2)} s`);
    }
}

main().catch((error) => {
    console.log(`program_speed: ${error.message}`);
    process.exitCode = 1;
});
