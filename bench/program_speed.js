// Times the page programming a board with an FTDI chip in headless Chromium, from file://,
// through the tests' fake board (tests/fake_ft2232h.mjs) with its flash memory's typical times
// from its datasheet and the FT2232H's latency timer: from the click on Program to the page
// saying that the bitstream is written, read back and checked, and the FPGA started. Prints the
// seconds.
// Usage: node program_speed.js PAGE BOARDS_FOLDER BOARD [FLASH]
//   FLASH: w25q128jv (the iCEBreaker's; the default) or n25q032a (the iCEstick's)
// (puppeteer-core on NODE_PATH, Debian's chromium)
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const { launchChromium } = require('../tests/headless_chromium.js');

// Typical times, in ms, and the JEDEC ID of each flash memory, from its datasheet.
const flashes = {
    w25q128jv: { jedecId: [0xef, 0x40, 0x18], times: { page: 0.4, erase: 150, chipErase: 40000 } },
    n25q032a: { jedecId: [0x20, 0xba, 0x16], times: { page: 0.5, erase: 700, chipErase: 30000 } },
};

async function main() {
    const [page, boards, board, flash = 'w25q128jv'] = process.argv.slice(2);
    const chip = [...fs.readFileSync(path.join(boards, board, 'random.bin'))];
    const fake = fs.readFileSync(path.join(__dirname, '..', 'tests', 'fake_ft2232h.mjs'), 'utf8').replace(/^export /gm, '');
    const browser = await launchChromium();
    try {
        const tab = await browser.newPage();
        await tab.evaluateOnNewDocument(`${fake}
            window.fakeUsbOptions = ${JSON.stringify({ ...flashes[flash], chip })};
            Object.defineProperty(navigator, 'usb', { configurable: true, value: {
                requestDevice: async (request) => fakeBoard({ ...window.fakeUsbOptions,
                    chip: Uint8Array.from(window.fakeUsbOptions.chip) }).usb.requestDevice(request) } });`);
        await tab.goto('file://' + path.resolve(page));
        await tab.select('#board', board);
        await tab.type('#text', 'HELLO, BOARD');
        await tab.waitForFunction(() => document.getElementById('board-line').textContent === 'HELLO, BOARD');
        const seconds = await tab.evaluate(() => new Promise((resolve) => {
            const status = document.getElementById('program-status');
            const started = performance.now();
            new MutationObserver((changes, observer) => {
                if (status.textContent === '') return;
                observer.disconnect();
                resolve([(performance.now() - started) / 1000, status.textContent]);
            }).observe(status, { childList: true, characterData: true, subtree: true });
            document.getElementById('board-program').click();
        }));
        if (!seconds[1].startsWith('Programmed')) throw new Error(seconds[1]);
        console.log(`${board}: ${seconds[0].toFixed(2)} s`);
    } finally {
        await browser.close();
    }
}

main().catch((error) => {
    console.log(`program_speed: ${error.message}`);
    process.exitCode = 1;
});
