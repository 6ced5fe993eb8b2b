// Debian's Chromium, headless, through puppeteer-core (on NODE_PATH), with the flags that a
// machine with no network and no user session, run as root, needs: for the page's tests and
// its benchmarks.
'use strict';
const chromiumFlags = ['--headless=new', '--no-sandbox', '--disable-gpu', '--disable-quic',
    '--no-first-run', '--disable-background-networking', '--disable-component-update',
    '--disable-sync'];

const launchChromium = (options = {}) => require('puppeteer-core').launch({
    executablePath: '/usr/bin/chromium', args: chromiumFlags, ...options });

module.exports = { launchChromium };
