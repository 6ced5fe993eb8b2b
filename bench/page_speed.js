// Times the page converting one file in headless Chromium, from file://: from the moment the file
// is chosen to the moment its listing is offered for download. Prints the seconds. With a board,
// then also the page writing that board's file for the listing: from the moment the board is
// chosen to the moment the file is offered. Prints those milliseconds too.
// Usage: node page_speed.js PAGE SOURCE [BOARD]    (puppeteer-core on NODE_PATH, Debian's chromium)
'use strict';
const path = require('node:path');
const { launchChromium } = require('../tests/headless_chromium.js');

async function main() {
    const [page, source, board] = process.argv.slice(2);
    const browser = await launchChromium();
    try {
        const tab = await browser.newPage();
        await tab.goto('file://' + path.resolve(page));
        const [chooser] = await Promise.all([tab.waitForFileChooser(), tab.click('#drop')]);
        const started = process.hrtime.bigint();
        await chooser.accept([path.resolve(source)]);
        await tab.waitForFunction(() => !document.getElementById('result').hidden,
                                  { timeout: 600000, polling: 10 });
        console.log((Number(process.hrtime.bigint() - started) / 1e9).toFixed(3));
        if (board) {
            // Timed in the page, so that the driver's round trips are not counted.
            const milliseconds = await tab.evaluate((chosen) => new Promise((resolve) => {
                const link = document.getElementById('board-download');
                const started = performance.now();
                new MutationObserver((changes, observer) => {
                    if (!link.download.includes(chosen)) return;
                    observer.disconnect();
                    resolve(performance.now() - started);
                }).observe(link, { attributes: true });
                const select = document.getElementById('board');
                select.value = chosen;
                select.dispatchEvent(new Event('change'));
            }), board);
            console.log(`${board}: ${milliseconds.toFixed(1)} ms`);
        }
    } finally {
        await browser.close();
    }
}

main().catch((error) => {
    console.log(`page_speed: ${error.message}`);
    process.exitCode = 1;
});
