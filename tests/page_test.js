// The page, opened from file:// as a user opens it once downloaded, in one of three engines:
// Chromium and Firefox through puppeteer-core, WebKit (WebKitGTK's MiniBrowser, Safari's engine)
// through WebKitWebDriver and selenium-webdriver. In each, every chosen file gives the listing
// that the native program writes, saved through the page's real download link, with its words,
// lines and the characters it leaves out, by kind; and, for a listing of up to 100,000 words,
// the Quartus .mif and the Vivado .coe of its words, the same as srec_cat's and the awk recipe's
// of docs/hardware.md; and every board's file for the example, as icebram and icepack write the
// listing into the board's released design (and uf2.awk wraps it), and for a board with a screen
// its screen design's file and the picture of its screen, as the page's modules draw it under
// node. In Chromium and Firefox, the board part's fit at a laptop's and a phone's width, with
// the preview and the advice, and the serial reader. In Chromium also: text typed into the box,
// the Verilog and VHDL declarations, loaded by Icarus and GHDL as the page shows them, with the Copy
// button, the progress of a long conversion, a source that cannot be read, every control from
// the keyboard, axe-core's WCAG 2.1 A and AA rules before and after a conversion, for every
// board the text typed, written into the board's bitstream, sent by its simulated chip and shown
// by the page's serial reader, and for every board with a screen the text typed, its screen
// bitstream programmed and simulated for a frame, which is the page's picture; what programming
// says, and where; and the way from the listing to the board part.
// Usage: node page_test.js ENGINE PAGE CASES_DIRECTORY BOARDS_DIRECTORY [SCREENSHOTS_DIRECTORY]
//   ENGINE is chromium, firefox or webkit (which needs a display: run it under xvfb-run).
//   CASES_DIRECTORY holds pairs NAME.txt and NAME.hex, the listing that NAME.txt must give;
//   typed.txt, if there, is also typed into the box in Chromium. BOARDS_DIRECTORY is the page's
//   build's boards folder: for each board, the released designs as make released leaves them
//   (BOARD, and BOARD-screen for a board with a screen).
// Needs puppeteer-core, selenium-webdriver and axe-core (from npm, on NODE_PATH) and Debian's
// chromium, firefox-esr, webkit2gtk-driver, iverilog, ghdl, srecord, yosys and fpga-icestorm.
'use strict';
const assert = require('node:assert/strict');
const childProcess = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');

const [engine, page, casesDirectory, boardsDirectory, screenshots] = process.argv.slice(2);
const examples = path.join(__dirname, '..', 'examples');
// The board table, as its node reader gives it.
const boardTable = async () => (await import('../web/board_table.mjs')).readBoardTable();
const pageUrl = 'file://' + path.resolve(page);

const { launchChromium } = require('./headless_chromium.js');

const pause = (milliseconds) => new Promise((resolve) => setTimeout(resolve, milliseconds));

// The file that a browser saves as name in directory, once it is complete; it is then removed,
// so that the next download of that name is not saved under another.
async function savedFile(directory, name) {
    const saved = path.join(directory, name);
    const partial = (file) => /\.(crdownload|part|wkdownload)$/.test(file);
    let size = -1;
    for (let tries = 0; ; ++tries) {
        assert.ok(tries < 1200, `${name} was not downloaded`);
        const complete = fs.existsSync(saved) && !fs.readdirSync(directory).some(partial);
        if (complete && fs.statSync(saved).size === size) {
            const content = fs.readFileSync(saved);
            fs.rmSync(saved);
            return content;
        }
        size = complete ? fs.statSync(saved).size : -1;
        await pause(100);
    }
}

// What the page shows once a conversion has ended: the error, or the name of the download.
const outcomeScript = `
    const shown = (id) => !document.getElementById(id).hidden;
    return shown('result') || shown('error')
        ? { error: shown('error') ? document.getElementById('error').textContent : null,
            download: shown('result') ? document.getElementById('download').download : null }
        : null;`;

// Each engine behind the same few steps.
async function puppeteerTab(browserName) {
    const puppeteer = require('puppeteer-core');
    const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'hexwords-page-'));
    const downloads = path.join(scratch, 'downloads');
    fs.mkdirSync(downloads);
    const browser = browserName === 'chromium'
        ? await launchChromium({ userDataDir: path.join(scratch, 'profile') })
        : await puppeteer.launch({
            browser: 'firefox', executablePath: '/usr/bin/firefox-esr', headless: true,
            extraPrefsFirefox: { 'browser.download.dir': downloads, 'browser.download.folderList': 2,
                                 'browser.download.useDownloadDir': true,
                                 'browser.download.always_ask_before_handling_new_types': false } });
    const tab = await browser.newPage();
    const problems = [];
    tab.on('pageerror', (error) => problems.push(error.message));
    if (browserName === 'chromium') {
        const client = await tab.createCDPSession();
        await client.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
        await browser.defaultBrowserContext().overridePermissions(pageUrl,
            ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
    }
    return {
        tab, scratch, version: await browser.version(),
        open: (url = pageUrl) => tab.goto(url),
        choose: async (file) => (await tab.$('#source')).uploadFile(file),
        run: (body, ...args) => tab.evaluate(new Function(body), ...args),
        forgetErrors: () => problems.splice(0),
        outcome: async () => (await tab.waitForFunction(new Function(outcomeScript),
                                                         { timeout: 120000 })).jsonValue(),
        download: async (name, link = 'download') => {
            await tab.click('#' + link);
            return savedFile(downloads, name);
        },
        saved: (name) => savedFile(downloads, name),
        text: (id) => tab.$eval(`#${id}`, (element) => element.textContent),
        close: async () => {
            await browser.close();
            fs.rmSync(scratch, { recursive: true, force: true });
            assert.deepEqual(problems, [], 'the page raised errors');
        },
    };
}

async function freePort() {
    return new Promise((resolve) => {
        const server = net.createServer().listen(0, '127.0.0.1', () => {
            const { port } = server.address();
            server.close(() => resolve(port));
        });
    });
}

// WebKitGTK's MiniBrowser saves downloads in its home folder: here, one of the test's own.
async function webkitTab() {
    const { Builder, By, Capabilities } = require('selenium-webdriver');
    const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'hexwords-page-'));
    const port = await freePort();
    const server = childProcess.spawn('/usr/bin/WebKitWebDriver', [`--port=${port}`],
                                      { env: { ...process.env, HOME: scratch }, stdio: 'ignore' });
    const capabilities = new Capabilities();
    capabilities.set('browserName', 'MiniBrowser');
    capabilities.set('webkitgtk:browserOptions', {
        binary: '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser', args: ['--automation'] });
    let driver;
    for (let tries = 0; !driver; ++tries) {
        try {
            driver = await new Builder().usingServer(`http://127.0.0.1:${port}`)
                .withCapabilities(capabilities).build();
        } catch (error) {
            if (tries === 50) throw error;
            await pause(200); // the driver is still starting
        }
    }
    const found = await driver.getCapabilities();
    return {
        scratch, version: `${found.get('browserName')}/${found.get('browserVersion')}`,
        open: (url = pageUrl) => driver.get(url),
        choose: (file) => driver.findElement(By.id('source')).sendKeys(file),
        run: (body, ...args) => driver.executeScript(body, ...args),
        forgetErrors: () => {},
        outcome: () => driver.wait(() => driver.executeScript(outcomeScript), 120000),
        download: async (name, link = 'download') => {
            await driver.findElement(By.id(link)).click();
            return savedFile(scratch, name);
        },
        saved: (name) => savedFile(scratch, name),
        text: (id) => driver.findElement(By.id(id)).getAttribute('textContent'),
        close: async () => {
            await driver.quit();
            server.kill();
            fs.rmSync(scratch, { recursive: true, force: true });
        },
    };
}

// What a listing leaves out, by kind: as the page names one and more, and which bytes they are.
const droppedKinds = [
    ['lower-case letter', 'lower-case letters', (byte) => byte >= 0x61 && byte <= 0x7a],
    ['of the symbols [\\]^_`{|}~', 'of the symbols [\\]^_`{|}~',
        (byte) => '[\\]^_`{|}~'.includes(String.fromCharCode(byte))],
    ['tab or carriage return', 'tabs or carriage returns', (byte) => byte === 9 || byte === 13],
    ['other control byte', 'other control bytes', (byte) => (byte < 32 && ![9, 10, 13].includes(byte)) || byte === 0x7f],
];

const escaped = (text) => text.replace(/[\\^$.*+?()[\]{}|]/g, '\\$&');

// The page's account of what the source left out, in characters: the bytes of each ASCII kind;
// the characters outside ASCII, as a browser decodes the source, and the bytes from 0x80 on that
// make none (the test's sources hold no U+FFFD of their own); a few of each kind shown; and the
// reminder that capitals and digits keep their words where letters were dropped.
function checkDropped(text, source) {
    const counts = droppedKinds.map(() => 0);
    for (const byte of source) {
        const kind = droppedKinds.findIndex(([, , isOfKind]) => isOfKind(byte));
        if (kind >= 0) ++counts[kind];
    }
    const outside = [...new TextDecoder().decode(source)].filter((character) => character.codePointAt(0) >= 0x80 &&
                                                                               character !== '\ufffd');
    const high = source.filter((byte) => byte >= 0x80).length;
    const notUtf8 = high - outside.reduce((sum, character) => sum + Buffer.byteLength(character), 0);
    const kinds = [...droppedKinds.map(([one, more], kind) => [one, more, counts[kind]]),
        ['character outside ASCII', 'characters outside ASCII', outside.length],
        ['byte from 0x80 on that is not UTF-8', 'bytes from 0x80 on that are not UTF-8', notUtf8]];
    const total = kinds.reduce((sum, [, , count]) => sum + count, 0);
    const named = (count, one, more) => `${count.toLocaleString('en')} ${count === 1 ? one : more}`;
    if (total === 0) {
        assert.equal(text, 'Every character of the source gave a memory word or a line.');
        return;
    }
    assert.ok(text.startsWith(`${named(total, 'character', 'characters')} of the source left no memory word: `), text);
    for (const [one, more, count] of kinds) {
        assert.equal(text.includes(` ${one}`) || text.includes(` ${more}`), count > 0, text);
        if (count > 0) assert.ok(text.includes(named(count, one, more)), text);
    }
    // Each character shown of a kind is one of the source's, of that kind: a character itself, or
    // a byte as 0xHH.
    const asByte = (shown) => /^0x[0-9A-F]{2}$/.test(shown) ? parseInt(shown.slice(2), 16) : shown.charCodeAt(0);
    const ofKind = [...droppedKinds.map(([one, more, isOfKind]) => [one, more, (shown) =>
        (shown.length === 1 || shown.startsWith('0x')) && isOfKind(asByte(shown)) && source.includes(asByte(shown))]),
        ['character outside ASCII', 'characters outside ASCII', (shown) => outside.includes(shown)],
        ['byte from 0x80 on that is not UTF-8', 'bytes from 0x80 on that are not UTF-8',
            (shown) => /^0x[89A-F][0-9A-F]$/.test(shown) && source.includes(asByte(shown))]];
    for (const [one, more, isShownRight] of ofKind) {
        const shown = text.match(new RegExp(`(?:${escaped(one)}|${escaped(more)}), such as (.*?)(?:; |\\. [A-Z]|\\.$)`));
        if (shown) {
            for (const item of shown[1].split(/, | and /)) assert.ok(isShownRight(item), `${item} in: ${text}`);
        }
    }
    assert.equal(text.includes('Capitals and digits keep their words'), counts[0] + outside.length > 0, text);
}

// The Quartus .mif and the Vivado .coe of a listing, as srec_cat and the awk recipe of
// docs/hardware.md write them; the .mif from its first line that is not a comment.
function vendorFilesOf(listing) {
    const run = (command, ...args) => {
        const { status, stdout, stderr } = childProcess.spawnSync(command, args, { encoding: 'utf8' });
        assert.equal(status, 0, `${command}: ${stderr}`);
        return stdout;
    };
    const recipe = fs.readFileSync(path.join(__dirname, '..', 'docs', 'hardware.md'), 'utf8')
        .match(/^awk '(BEGIN \{ print "memory_initialization_radix[^\n]*)' notes\.hex >notes\.coe$/m)[1];
    return { mif: run('srec_cat', listing, '-vmem', '-o', '-', '-mif', '16').replace(/^(--.*\n)*/, ''),
             coe: run('awk', recipe, listing) };
}

// Every case gives its listing through the download, the words and lines that it holds, and
// what its source left out.
async function convertsEveryCase(browser) {
    const names = fs.readdirSync(casesDirectory).filter((name) => name.endsWith('.txt'));
    assert.ok(names.length > 0, `no NAME.txt in ${casesDirectory}`);
    for (const name of names) {
        await browser.open();
        await browser.choose(path.join(casesDirectory, name));
        const expectedName = name.replace(/\.txt$/, '.hex');
        assert.deepEqual(await browser.outcome(), { error: null, download: expectedName });
        const expected = fs.readFileSync(path.join(casesDirectory, expectedName));
        const { words, lines } = wordsAndLines(expected);
        assert.match(await browser.text('words'), words === 0 ? /^The listing holds no memory words/
            : new RegExp(`^${words.toLocaleString('en')} memory words in ${lines.toLocaleString('en')} lines\\.`));
        checkDropped(await browser.text('dropped'), fs.readFileSync(path.join(casesDirectory, name)));
        const listing = await browser.download(expectedName);
        assert.ok(listing.equals(expected), `${expectedName} differs from the native program's listing`);
        let vendors = '';
        if (words > 0 && words <= 100000) {
            const made = vendorFilesOf(path.join(casesDirectory, expectedName));
            const stem = expectedName.replace(/\.hex$/, '');
            const mif = (await browser.download(`${stem}.mif`, 'download-mif')).toString();
            assert.equal(mif.replace(/^(--.*\n)*/, ''), made.mif, `${stem}.mif differs from srec_cat's`);
            const coe = (await browser.download(`${stem}.coe`, 'download-coe')).toString();
            assert.equal(coe, made.coe, `${stem}.coe differs from the awk recipe's`);
            vendors = `, and its .mif and .coe`;
        }
        console.log(`ok: ${name} gives ${expectedName}, ${listing.length} bytes, ${words} words${vendors}`);
    }
}

// The words of a listing and its lines, as hardware tools count them.
function wordsAndLines(listing) {
    const lineFeeds = listing.filter((byte) => byte === 10).length;
    const endsLine = listing.length === 0 || listing[listing.length - 1] === 10;
    return { words: (listing.length - lineFeeds) / 5, lines: lineFeeds + (endsLine ? 0 : 1) };
}

const shownMemory = (tab) => tab.evaluate(() => ({
    words: document.getElementById('words').textContent,
    declaration: document.getElementById('declaration-block').hidden ? null
                                                                     : document.getElementById('declaration').textContent,
}));

// The words that a declaration, pasted as the page shows it, loads from the listing beside it,
// in the order the memory holds them, and all else that the simulator says (such as a warning
// that the memory's depth is not the listing's): Verilog's in a module that Icarus runs, VHDL's
// context clauses above an entity and the rest in its architecture, which GHDL runs.
function loadedWords(language, declaration, listing, words) {
    const work = fs.mkdtempSync(path.join(os.tmpdir(), 'hexwords-declaration-'));
    fs.copyFileSync(listing, path.join(work, path.basename(listing)));
    const run = (command, ...args) => {
        const { status, stdout, stderr } = childProcess.spawnSync(command, args, { cwd: work, encoding: 'utf8' });
        assert.equal(status, 0, `${command} ${args.join(' ')}: ${stdout}${stderr}`);
        return stdout + stderr;
    };
    let said;
    if (language === 'verilog') {
        fs.writeFileSync(path.join(work, 'pasted.v'), `module pasted;\n${declaration}\n` +
            `integer index;\ninitial for (index = 0; index < ${words}; index = index + 1) $display("%h", rom[index]);\n` +
            'endmodule\n');
        run('iverilog', '-g2005', '-o', 'pasted', 'pasted.v');
        said = run('vvp', '-n', 'pasted');
    } else {
        const [context, declarations] = declaration.split(/^(?=-- In the architecture)/m);
        fs.writeFileSync(path.join(work, 'pasted.vhd'), `${context}entity pasted is\nend entity;\n\n` +
            `architecture test of pasted is\n${declarations}\nbegin\n  process\n    variable text : line;\n` +
            '  begin\n    for index in rom\'range loop\n      hwrite(text, rom(index));\n' +
            '      writeline(output, text);\n    end loop;\n    wait;\n  end process;\nend architecture;\n');
        run('ghdl', '-a', '--std=08', 'pasted.vhd');
        said = run('ghdl', '--elab-run', '--std=08', 'pasted');
    }
    fs.rmSync(work, { recursive: true });
    return said.toLowerCase().split(/\s+/).filter((word) => word !== '');
}

// sample.txt: its words and lines, and a declaration of exactly that depth in Verilog and, as
// chosen from the keyboard, in VHDL, each of which loads every word of the listing in order, and
// which Copy puts on the clipboard; the choice holds for the next conversion.
async function declaresMemoryOfListing({ tab, choose, outcome, open }) {
    await open();
    await choose(path.join(casesDirectory, 'sample.txt'));
    await outcome();
    const listing = path.join(casesDirectory, 'sample.hex');
    const { words, lines } = wordsAndLines(fs.readFileSync(listing));
    const listed = fs.readFileSync(listing, 'utf8').split(/\s+/).filter((word) => word !== '');
    assert.deepEqual(await shownMemory(tab), {
        words: `${words} memory words in ${lines} lines. To load them, declare a memory of ${words} words:`,
        declaration: `reg [15:0] rom [0:${words - 1}];\ninitial $readmemh("sample.hex", rom);`,
    });
    assert.deepEqual(loadedWords('verilog', (await shownMemory(tab)).declaration, listing, words), listed);
    await tab.focus('#verilog');
    await tab.keyboard.press('ArrowRight');
    assert.equal(await tab.evaluate(() => document.activeElement.id), 'vhdl');
    const vhdl = (await shownMemory(tab)).declaration;
    assert.match(vhdl, new RegExp('^-- At the top of the file:\nlibrary ieee;\n[^]*\n-- In the architecture, before its begin:\n' +
                                  `type rom_words is array \\(0 to ${words - 1}\\) of std_logic_vector\\(15 downto 0\\);\n`));
    assert.ok(vhdl.endsWith('\nconstant rom : rom_words := read_listing("sample.hex");'), vhdl);
    assert.deepEqual(loadedWords('vhdl', vhdl, listing, words), listed);
    await tab.keyboard.press('Tab');
    assert.equal(await tab.evaluate(() => document.activeElement.id), 'copy');
    await tab.keyboard.press('Enter');
    await tab.waitForFunction(() => document.getElementById('copied').textContent === 'Copied.');
    assert.equal(await tab.evaluate(() => navigator.clipboard.readText()), vhdl);
    await tab.type('#text', 'HI');
    await tab.waitForFunction(() => document.getElementById('download').download === 'text.hex');
    assert.ok((await shownMemory(tab)).declaration.endsWith('read_listing("text.hex");'));
    console.log(`ok: sample.txt has ${words} words in ${lines} lines, declared in Verilog and VHDL, ` +
                'each loading every word, and copied');
}

// A long conversion, of 200 MB: its progress shows part way, in the result's place, announced
// and clean by axe-core; its result then replaces it. Typing while another runs stops it for good.
async function showsProgress({ tab, scratch, open, choose, outcome }) {
    const large = path.join(scratch, 'large.txt');
    const chunk = Buffer.from('HELLO, ROM! Only capitals keep their words.\n'.repeat(20000));
    const file = fs.openSync(large, 'w');
    while (fs.fstatSync(file).size < 200e6) fs.writeSync(file, chunk);
    fs.closeSync(file);
    const megabytes = (fs.statSync(large).size / 1e6).toFixed(1);
    const partWay = () => tab.waitForFunction(() => {
        const bar = document.getElementById('progress');
        return !document.getElementById('progress-block').hidden && bar.value > 0 && bar.value < 1;
    }, { timeout: 60000, polling: 20 });
    // Whether the progress shows, what it and the screen reader's announcement say, and whether
    // a result shows.
    const progress = () => tab.evaluate(() => [!document.getElementById('progress-block').hidden,
        ...['progress-label', 'progress-text', 'announce'].map((id) => document.getElementById(id).textContent),
        !document.getElementById('result').hidden]);

    await open();
    const started = Date.now();
    await choose(large);
    await partWay();
    const [shown, label, text, announced, resultShown] = await progress();
    assert.deepEqual([shown, label, announced, resultShown],
                     [true, 'Converting large.txt…', 'Converting large.txt…', false]);
    assert.match(text, new RegExp(`^[1-9][0-9]?% of ${megabytes} MB$`));
    assert.deepEqual(await axeViolations(tab), [], 'axe-core finds violations while the progress shows');
    assert.deepEqual(await outcome(), { error: null, download: 'large.hex' });
    const seconds = (Date.now() - started) / 1000;
    const [shownAfter, , , announcedAfter, resultShownAfter] = await progress();
    assert.deepEqual([shownAfter, announcedAfter, resultShownAfter], [false, '', true]);

    await choose(large);
    await partWay();
    await tab.type('#text', 'HI');
    await tab.waitForFunction(() => document.getElementById('download').download === 'text.hex');
    await pause(1500 * seconds);
    assert.deepEqual(await outcome(), { error: null, download: 'text.hex' });
    assert.equal((await progress())[0], false);
    fs.rmSync(large);
    console.log(`ok: 200 MB in ${seconds.toFixed(1)} s, with its progress shown part way; typing stopped it`);
}

// Text typed into the box gives the program's listing of its UTF-8 bytes, named text.hex;
// text without a word says so and declares nothing; an emptied box shows no listing.
async function listsTypedText({ tab, open, outcome, download }) {
    const typed = path.join(casesDirectory, 'typed.txt');
    await open();
    await tab.type('#text', fs.readFileSync(typed, 'utf8'));
    assert.deepEqual(await outcome(), { error: null, download: 'text.hex' });
    // Each key starts a conversion: the whole text's listing is the one to save.
    await tab.waitForFunction((whole) => document.getElementById('preview').textContent === whole, {},
                              fs.readFileSync(typed.replace(/\.txt$/, '.hex'), 'latin1'));
    const listing = await download('text.hex');
    assert.ok(listing.equals(fs.readFileSync(typed.replace(/\.txt$/, '.hex'))),
              'the typed text\'s listing differs from the native program\'s');
    await tab.evaluate(() => { document.getElementById('text').value = ''; });
    await tab.type('#text', 'only lower case');
    await tab.waitForFunction(() => document.getElementById('preview').textContent === '0000 0000 ');
    assert.deepEqual(await shownMemory(tab), { words: '2 memory words in 1 line. To load them, declare a memory of 2 words:',
                                               declaration: 'reg [15:0] rom [0:1];\ninitial $readmemh("text.hex", rom);' });
    await tab.evaluate(() => { document.getElementById('text').value = ''; });
    await tab.type('#text', 'x');
    await tab.waitForFunction(() => document.getElementById('preview').textContent === '');
    await tab.type('#text', 'Y');
    await tab.waitForFunction(() => document.getElementById('preview').textContent === '5900 ');
    assert.equal((await shownMemory(tab)).words, '1 memory word in 1 line. To load it, declare a memory of 1 word:');
    await tab.evaluate(() => { document.getElementById('text').value = ''; });
    await tab.type('#text', 'xyz');
    await tab.waitForFunction(() => document.getElementById('preview').textContent === '');
    assert.deepEqual(await shownMemory(tab), { words: 'The listing holds no memory words, so there is nothing to ' +
        'load, and no memory to declare: a memory of no words is not one that Verilog, VHDL or a vendor\'s IP can have.',
                                               declaration: null });
    assert.equal(await tab.evaluate(() => document.getElementById('vendor-files').hidden), true);
    await tab.click('#text', { clickCount: 3 });
    await tab.keyboard.press('Backspace');
    await tab.waitForFunction(() => document.getElementById('result').hidden);
    console.log('ok: typed text gives the program\'s listing of its UTF-8 bytes, as text.hex');
}

// From the keyboard alone: Tab reaches the file input, the text box, the way to the board part,
// the download links of the listing and of its .mif and .coe, the language of the declaration
// and Copy, in that order; text
// is typed, Enter downloads and copies, and Space opens the file chooser.
async function worksFromKeyboard({ tab, open, saved }) {
    await open();
    const focused = () => tab.evaluate(() => document.activeElement.id);
    const next = async (id, key = 'Tab') => {
        await tab.keyboard.press(key);
        assert.equal(await focused(), id, `${key} did not reach #${id}`);
    };
    await next('source');
    await next('text');
    await tab.keyboard.type('HI');
    // Each key starts a conversion: the listing of 'H' may show before that of 'HI'.
    await tab.waitForFunction(() => document.getElementById('preview').textContent === '4800 4900 ');
    await next('to-board');
    await next('download');
    await tab.keyboard.press('Enter');
    assert.equal((await saved('text.hex')).toString(), '4800 4900 ');
    await next('download-mif');
    await next('download-coe');
    await tab.keyboard.press('Enter');
    assert.equal((await saved('text.coe')).toString(),
                 'memory_initialization_radix=16;\nmemory_initialization_vector=\n4800,\n4900;\n');
    await next('verilog');
    await next('copy');
    await tab.keyboard.press('Enter');
    await tab.waitForFunction(() => document.getElementById('copied').textContent === 'Copied.');
    await tab.keyboard.down('Shift');
    await next('verilog');
    await next('download-coe');
    await next('download-mif');
    await next('download');
    await next('to-board');
    await next('text');
    await next('source');
    await tab.keyboard.up('Shift');
    // Headless Chromium now and then opens no chooser for the first Space: a second tells such a
    // miss from a page that opens none.
    let chooser = null;
    for (let tries = 1; chooser === null; ++tries) {
        [chooser] = await Promise.all([
            tab.waitForFileChooser({ timeout: 5000 }).catch((error) => { if (tries === 2) throw error; return null; }),
            tab.keyboard.press('Space')]);
    }
    await chooser.accept([path.join(casesDirectory, 'sample.txt')]);
    await tab.waitForFunction(() => document.getElementById('download').download === 'sample.hex');
    console.log('ok: from the keyboard alone, every control in order, each doing its work');
}

// The violations of WCAG 2.1 A and AA that axe-core finds on the page as it is now. axe-core is
// run as the test's own script, which the page's Content-Security-Policy does not govern.
async function axeViolations(tab) {
    await tab.evaluate(fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8'));
    return tab.evaluate(async () => (await window.axe.run(document, {
        runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'] },
    })).violations.map((violation) => `${violation.id}: ${violation.help}`));
}

// No violation that axe-core finds, before a conversion and after one.
async function passesAxe({ tab, open, choose, outcome }) {
    await open();
    assert.deepEqual(await axeViolations(tab), [], 'axe-core finds violations before a conversion');
    await choose(path.join(casesDirectory, 'sample.txt'));
    await outcome();
    assert.deepEqual(await axeViolations(tab), [], 'axe-core finds violations after a conversion');
    console.log('ok: axe-core finds no violation of WCAG 2.1 A or AA, before and after a conversion');
}

// A file that was chosen and then removed from the disk before the page read it, dropped on the
// page: the browser cannot read it, as with a file on a disk that has gone. Its size is asked for
// before it is removed, so that the browser has noted the file as chosen, whenever it would
// otherwise do so: a browser that noted it only on reading would find no file and list nothing.
async function reportsUnreadableSource({ tab, scratch, open, outcome }) {
    await open();
    const removed = path.join(scratch, 'notes.txt');
    fs.writeFileSync(removed, 'HI\n');
    const holder = await tab.evaluateHandle(() => {
        const input = document.createElement('input');
        input.type = 'file';
        return input;
    });
    await holder.uploadFile(removed);
    assert.equal(await tab.evaluate((input) => input.files[0].size, holder), 3);
    fs.unlinkSync(removed);
    await tab.evaluate((input) => {
        const files = new DataTransfer();
        files.items.add(input.files[0]);
        document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: files, bubbles: true }));
    }, holder);
    assert.deepEqual(await outcome(), { error: 'Error reading notes.txt', download: null });
    console.log('ok: a source that cannot be read gives "Error reading notes.txt" and no download');
}

// The page at a laptop's width and a phone's, light and dark, with a listing shown, for a person
// to look at.
async function takeScreenshots({ tab, open, choose, outcome }) {
    fs.mkdirSync(screenshots, { recursive: true });
    for (const scheme of ['light', 'dark']) {
        await tab.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme }]);
        for (const [name, width, height, phone] of [['laptop', 1366, 900, false], ['phone', 390, 844, true]]) {
            await tab.setViewport({ width, height, deviceScaleFactor: phone ? 2 : 1, isMobile: phone,
                                    hasTouch: phone });
            await open();
            await choose(path.join(casesDirectory, 'sample.txt'));
            await outcome();
            await tab.screenshot({ path: path.join(screenshots, `page-${name}-${scheme}.png`),
                                   fullPage: true });
        }
    }
}

// Every way out of a page that a script in it can try, to the server at arguments[0], each
// request named by its path; the form last, as it would take the page away.
const tryEveryWayOut = `
    const origin = arguments[0];
    const attempt = (way) => { try { const pending = way(); if (pending && pending.catch) pending.catch(() => {}); } catch {} };
    attempt(() => fetch(origin + '/fetch'));
    attempt(() => { const request = new XMLHttpRequest(); request.open('GET', origin + '/xhr'); request.send(); });
    attempt(() => { new Image().src = origin + '/image'; });
    const element = (name, attributes) => document.body.append(Object.assign(document.createElement(name), attributes));
    attempt(() => element('script', { src: origin + '/script' }));
    attempt(() => element('link', { rel: 'stylesheet', href: origin + '/stylesheet' }));
    attempt(() => element('iframe', { src: origin + '/frame' }));
    attempt(() => navigator.sendBeacon(origin + '/beacon', 'text'));
    attempt(() => new WebSocket(origin.replace('http:', 'ws:') + '/websocket'));
    attempt(() => new EventSource(origin + '/eventsource'));
    setTimeout(() => attempt(() => {
        const form = Object.assign(document.createElement('form'), { method: 'post', action: origin + '/form' });
        document.body.append(form);
        form.submit();
    }), 500);`;
const waysOut = ['beacon', 'eventsource', 'fetch', 'form', 'frame', 'image', 'script', 'stylesheet',
    'websocket', 'xhr'];

// After a conversion, a script in the page tries every way out to a server on this machine, and
// the server receives nothing. The same script in the page without its Content-Security-Policy
// reaches the server every way, so the test would see a way that the policy let through.
async function sendsNothing(browser) {
    const reached = new Set();
    const server = http.createServer((request, response) => {
        reached.add(request.url.slice(1));
        response.writeHead(204).end();
    });
    server.on('upgrade', (request, socket) => { reached.add(request.url.slice(1)); socket.destroy(); });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    const origin = `http://127.0.0.1:${server.address().port}`;
    const reachedAfterConversion = async (url) => {
        reached.clear();
        await browser.open(url);
        await browser.choose(path.join(casesDirectory, 'sample.txt'));
        await browser.outcome();
        await browser.run(tryEveryWayOut, origin);
        await pause(2000);
        browser.forgetErrors(); // the refusals, and the replies that the page may not read
        return [...reached].sort();
    };
    try {
        const unprotected = path.join(browser.scratch, 'unprotected.html');
        fs.writeFileSync(unprotected, fs.readFileSync(page, 'utf8').replace(/<meta http-equiv="Content-Security-Policy"[^>]*>/, ''));
        assert.deepEqual(await reachedAfterConversion('file://' + unprotected), waysOut,
                         'without its policy, the page did not reach the server every way');
        assert.deepEqual(await reachedAfterConversion(pageUrl), [], 'the page reached the server');
    } finally {
        server.close();
    }
    console.log(`ok: ${waysOut.length} ways out all refused; without the page's policy, all ${waysOut.length} reach the server`);
}

// The file that programs a board with a listing, of its serial or screen design, as the board's
// build makes it: for the screen, listing.awk lays the listing out in the screen's rows; icebram
// puts the words into the released design's placed form, icepack makes that a bitstream, and
// for a board that takes UF2, uf2.awk wraps it.
function builtBoardFile(work, { board, file, uf2Family }, listing, design = 'serial') {
    const folder = path.resolve(boardsDirectory, design === 'serial' ? board : `${board}-${design}`);
    const run = (command) => childProcess.execFileSync('bash', ['-c', command], { cwd: work, maxBuffer: 1 << 28 });
    let words = listing;
    if (design === 'screen') {
        words = path.join(work, 'laid-out.hex');
        run(`awk -v board=${board} -v depth=2560 -v columns=80 -v rows=30 -v out='${words}' -v name=listing ` +
            `-f '${examples}/ice40/listing.awk' '${listing}'`);
    }
    run(`icebram '${folder}/random.hex' '${words}' <'${folder}/random.asc' >built.asc && icepack built.asc built.bin`);
    if (file === 'bin') return fs.readFileSync(path.join(work, 'built.bin'));
    return run(`od -An -v -tu1 built.bin | awk -v family=0x${uf2Family.toString(16)} -f '${examples}/ice40/uf2.awk' | ` +
               'while read -r block; do printf "$block"; done');
}

// In every engine, the board part stands before any text is given, and the page writes every
// board's file for sample.txt byte for byte as the board's build does, with the advice that fits
// the board: its serial ports, its drive or the Program button where the browser has WebUSB.
async function writesBoardFiles(browser) {
    const listing = path.join(casesDirectory, 'sample.hex');
    const table = await boardTable();
    await browser.open();
    assert.deepEqual(await browser.run(`return [document.getElementById('board').options.length,
                                                document.getElementById('board-waiting').hidden]`), [table.length, false]);
    const hasWebUsb = await browser.run("return 'usb' in navigator");
    for (const board of table) {
        const expected = builtBoardFile(browser.scratch, board, listing);
        const name = `sample-${board.board}.${board.file}`;
        await browser.open();
        await browser.choose(path.join(casesDirectory, 'sample.txt'));
        await browser.outcome();
        await browser.run(`const board = document.getElementById('board');
                           board.value = arguments[0];
                           board.dispatchEvent(new Event('change'));`, board.board);
        for (let tries = 0; await browser.run("return document.getElementById('board-download').download") !== name;
             ++tries) {
            assert.ok(tries < 100, `no ${name} offered`);
            await pause(100);
        }
        const written = await browser.download(name, 'board-download');
        assert.ok(written.equals(expected), `${name} differs from the build's`);
        const how = await browser.text('board-how');
        const advice = [board.linux, board.mac, ...board.programmer === 'iceprog'
            ? ['the second carries the text', hasWebUsb ? 'Program writes it' : 'This browser cannot program a board']
            : [`cp -X ~/Downloads/${name} /Volumes/${board.drive}/`], ...board.note === '-' ? [] : [board.note]];
        for (const said of advice) assert.ok(how.includes(said), `the ${board.board}'s advice lacks "${said}": ${how}`);
        assert.equal(await browser.run("return document.getElementById('board-program').hidden"),
                     board.programmer !== 'iceprog' || !hasWebUsb, `the ${board.board}'s Program button`);
        console.log(`ok: sample.txt gives ${name}, ${written.length} bytes, as the board's build writes it`);
        if (board.screen === null) continue;
        // On a monitor: the screen design's file, as its build writes it, and the picture, as the
        // page's own modules draw it under node.
        await browser.run("document.getElementById('design-screen').click();");
        const screenName = `sample-${board.board}-screen.bin`, pictureName = `sample-${board.board}-screen.png`;
        for (let tries = 0; await browser.run("return document.getElementById('screen-download').hidden ? '' : " +
                                              "document.getElementById('board-download').download") !== screenName; ++tries) {
            assert.ok(tries < 100, `no ${screenName} offered`);
            await pause(100);
        }
        assert.ok((await browser.download(screenName, 'board-download'))
            .equals(builtBoardFile(browser.scratch, board, listing, 'screen')), `${screenName} differs from the build's`);
        const picture = path.join(browser.scratch, pictureName), drawn = path.join(browser.scratch, 'drawn.png');
        fs.writeFileSync(picture, await browser.download(pictureName, 'screen-download'));
        childProcess.execFileSync('node', [path.join(__dirname, 'screen_picture.mjs'), 'picture', listing,
                                           String(board.screen.bits), drawn]);
        childProcess.execFileSync('node', [path.join(__dirname, 'screen_picture.mjs'), 'compare', drawn, picture]);
        assert.match(await browser.text('board-line'), /^HELLO, WORLD!\nBOOT ROM V1\.2 @ 0X0000: 42 WORDS\.\n   ; L C I D\n\n"QUOTES"/);
        console.log(`ok: on a monitor, sample.txt gives ${screenName} as the build writes it, and ${pictureName} as drawn`);
    }
    // Where there is no Web Serial, the page says which browsers have it, and which terminals.
    const about = await browser.text('serial-about');
    assert.equal(about.includes('This browser has no Web Serial') && about.includes('recent versions of Firefox'),
                 !await browser.run("return 'serial' in navigator"), about);
}

// At a laptop's width and a phone's, the board part fits: the page never scrolls sideways, a
// command never breaks inside a word, and a refusal breaks only between words; with the screen's
// preview, and with the advice and the udev rules of a board whose port the page cannot take
// (where axe-core finds nothing either).
async function boardPartFits({ tab, open }) {
    await tab.evaluateOnNewDocument(fakeUsbScript());
    const cases = [['pico-ice', 'HELLO'], ['ice40-hx8k', 'HELLO'], ['icestick', 'X'.repeat(4097)], ['icebreaker', 'HELLO', 'screen'],
                   ['icebreaker', 'HELLO', 'serial', { claimError: 'NetworkError', chip: releasedBitstream('icebreaker') }]];
    for (const [width, height] of [[1366, 900], [390, 844]]) {
        await tab.setViewport({ width, height });
        for (const [board, typed, design = 'serial', failing = null] of cases) {
            await open();
            await tab.select('#board', board);
            if (design === 'screen') await tab.click('#design-screen');
            await tab.evaluate((value) => {
                document.getElementById('text').value = value;
                document.getElementById('text').dispatchEvent(new Event('input'));
            }, typed);
            await tab.waitForFunction(() => !document.getElementById('board-ready').hidden ||
                                      !document.getElementById('board-refused').hidden);
            if (failing !== null) {
                await programmed(tab, failing);
                assert.ok(await tab.$eval('#program-rules', (rules) => !rules.hidden), 'no udev rules shown');
                assert.deepEqual(await axeViolations(tab), [], `axe-core finds violations in the advice at ${width} px`);
            }
            const layout = await tab.evaluate(() => ({
                sideways: document.documentElement.scrollWidth > window.innerWidth,
                broken: [...document.querySelectorAll('#board-how code .word')].filter((word) => word.getClientRects().length > 1)
                    .map((word) => word.textContent),
                breaksWords: ['board-refused', 'program-status', 'error', 'rule-unbind'].filter((id) =>
                    getComputedStyle(document.getElementById(id)).wordBreak === 'break-all'),
            }));
            assert.deepEqual(layout, { sideways: false, broken: [], breaksWords: [] }, `${board} at ${width} px`);
        }
    }
    console.log('ok: at 1366 and 390 px the board part fits, with no command broken inside a word, ' +
                'with the screen\'s preview and with the udev rules');
}

// What the board, programmed with this bitstream, sends: its netlist, from the bitstream back
// (iceunpack, icebox_vlog), simulated at the board's clock with the serial receiver.
function sentByBitstream(work, { board, package: boardPackage, mhz, divide, words }, bitstream) {
    const run = (command, ...args) => {
        const { status, stdout, stderr } = childProcess.spawnSync(command, args, { cwd: work, maxBuffer: 1 << 28 });
        assert.equal(status, 0, `${command}: ${stderr}`);
        return stdout;
    };
    fs.writeFileSync(path.join(work, 'board.bin'), bitstream);
    run('iceunpack', 'board.bin', 'board.asc');
    fs.writeFileSync(path.join(work, 'netlist.v'), run('icebox_vlog', '-d', boardPackage, '-p',
        path.join(examples, 'ice40', 'serial', `${board}.pcf`), '-n', 'text_uart', 'board.asc'));
    const yosys = run('sh', '-c', 'command -v yosys').toString().trim();
    const cells = path.join(path.dirname(yosys), '..', 'share', 'yosys', 'ice40', 'cells_sim.v');
    run('iverilog', '-g2005', '-DNETLIST', '-DNO_ICE40_DEFAULT_ASSIGNMENTS', '-Wno-timescale', '-o', 'netlist',
        '-P', `serial_tb.CLOCK_HZ=${mhz}000000`, '-P', `serial_tb.CLOCK_DIVIDE=${divide}`, '-P', `serial_tb.DEPTH=${words}`,
        path.join(__dirname, 'serial_tb.v'),
        'netlist.v', cells);
    return run('vvp', '-n', 'netlist');
}

// A serial port for the page, in the page's navigator before its script runs: it sends the
// bytes that the test sets, in reads of one to five bytes, and then is unplugged, or with
// window.fakeSerialEndless waits for more until it is closed.
function fakeSerial() {
    const port = { readable: null, close: async () => { window.fakeSerialOpen = false; } };
    port.open = async (settings) => {
        window.fakeSerialSettings = settings;
        window.fakeSerialOpen = true;
        const bytes = window.fakeSerialBytes;
        let at = 0, size = 1;
        port.readable = new ReadableStream({ pull(controller) {
            if (at === bytes.length && window.fakeSerialEndless) return new Promise(() => {});
            if (at === bytes.length) {
                port.readable = null;
                controller.error(new DOMException('The device has been lost.', 'NetworkError'));
                return;
            }
            controller.enqueue(Uint8Array.from(bytes.slice(at, at + size)));
            at = Math.min(at + size, bytes.length);
            size = size % 5 + 1;
        } });
    };
    Object.defineProperty(navigator, 'serial', { value: { requestPort: async () => port }, configurable: true });
}

// A fake FTDI board behind the page's navigator.usb (fake_ft2232h.mjs), made when the page asks
// for a device, from the options in window.fakeUsb.options: window.fakeUsb.asked counts the asks.
function fakeUsbScript() {
    const fake = fs.readFileSync(path.join(__dirname, 'fake_ft2232h.mjs'), 'utf8').replace(/^export /gm, '');
    return `${fake}
        window.fakeUsb = { asked: 0, board: null, options: {} };
        Object.defineProperty(navigator, 'usb', { configurable: true, value: {
            getDevices: async () => [],
            requestDevice: async (request) => {
                ++window.fakeUsb.asked;
                const options = { ...window.fakeUsb.options };
                if (options.chip) options.chip = Uint8Array.from(options.chip);
                if (options.held) options.held = Uint8Array.from(options.held);
                window.fakeUsb.board = fakeBoard(options);
                return window.fakeUsb.board.usb.requestDevice(request);
            } } });`;
}
// A board's released design, BOARD or BOARD-screen, as the page carries it.
const releasedBitstream = (design) => [...fs.readFileSync(path.resolve(boardsDirectory, design, 'random.bin'))];

// Program (or the button named), clicked with the fake board made from these options: what the
// page then says, whether it says it as a failure, and as what (its class: succeeded, failed, or
// asks for Program anyway).
async function programmed(tab, options, button = 'board-program') {
    await tab.evaluate((chosen) => { window.fakeUsb.options = chosen; }, options);
    await tab.evaluate(() => { document.getElementById('program-status').textContent = ''; });
    await tab.click('#' + button);
    await tab.waitForFunction(() => document.getElementById('program-status').textContent !== '' &&
                              !document.getElementById('board-program').disabled, { timeout: 120000 });
    return tab.evaluate(() => ({ said: document.getElementById('program-status').textContent,
                                 failed: document.getElementById('program-status').classList.contains('failed'),
                                 shownAs: document.getElementById('program-status').className }));
}

// For every board, from typed text to the text on the serial port: the page programs a board with
// an FTDI chip itself, through a fake one, whose flash then holds the bitstream that the board's
// build makes for the text's listing, and its FPGA starts; for another board it offers the file
// (from its UF2 for the pico-ice). That bitstream, simulated from the bitstream back, sends the
// line that the page said it would; and those bytes, fed to the page through its serial reader,
// show as that line. Each failure to program is told, as a failure, with what to do.
async function boardsSendText({ tab, scratch, open, outcome, saved, download, text }) {
    const { fromUf2 } = await import('../web/page/uf2.js');
    await tab.evaluateOnNewDocument(fakeSerial);
    await tab.evaluateOnNewDocument(fakeUsbScript());
    // A text of no word, and one a word too long for the iCEstick, are refused with their counts.
    for (const [typed, refusal] of [['lowercase', 'The listing holds no word'],
        ['X'.repeat(4097), 'The listing holds 4,097 words, more than the 4,096 of the iCEstick\'s memory.']]) {
        await open();
        await tab.select('#board', 'icestick');
        await tab.evaluate((value) => {
            document.getElementById('text').value = value;
            document.getElementById('text').dispatchEvent(new Event('input'));
        }, typed);
        await outcome();
        await tab.waitForFunction(() => !document.getElementById('board-refused').hidden);
        assert.ok((await text('board-refused')).startsWith(refusal), await text('board-refused'));
        assert.ok(await tab.$eval('#board-ready', (ready) => ready.hidden), 'a refused text has a board file');
        console.log(`ok: ${typed.length} characters refused: ${await text('board-refused')}`);
    }
    for (const board of await boardTable()) {
        // Its characters' codes hold a 0 and a 1 in each of their bits.
        const typed = `${board.board.toUpperCase()}: ?@ Z! 1 + 1 = 2  `;
        const line = typed.trimEnd();
        await open();
        await tab.type('#text', typed);
        await outcome();
        await tab.select('#board', board.board);
        // Each key starts a conversion: the whole text's file is the one to wait for.
        const name = `text-${board.board}.${board.file}`;
        await tab.waitForFunction((wanted, whole) => document.getElementById('board-download').download === wanted &&
                                  document.getElementById('board-line').textContent === whole, {}, name, line);
        assert.equal(await text('board-announce'), `The ${board.title} will send this line, once a second: ${line}`);
        let bitstream;
        if (board.programmer === 'iceprog') {
            const chip = releasedBitstream(board.board);
            assert.equal(await tab.evaluate(() => window.fakeUsb.asked), 0, 'the page asked for a board before Program');
            const { said, failed } = await programmed(tab, { chip });
            assert.ok(said.startsWith(`Programmed: the ${board.title}'s flash memory holds ${name}`) && !failed, said);
            bitstream = Buffer.from(await tab.evaluate((size) => [...window.fakeUsb.board.flash.subarray(0, size)],
                                                       chip.length));
            assert.ok(await tab.evaluate(() => window.fakeUsb.board.cdone()), 'the FPGA did not start');
            const listing = path.join(scratch, 'text.hex');
            fs.writeFileSync(listing, await download('text.hex'));
            assert.ok(bitstream.equals(builtBoardFile(scratch, board, listing)), 'the flash holds another bitstream');
        } else {
            await tab.click('#board-download');
            const file = await saved(name);
            bitstream = board.file === 'uf2' ? fromUf2(file, board.uf2Family) : file;
        }
        const sent = sentByBitstream(scratch, board, bitstream);
        assert.equal(sent.toString('latin1'), line + '\r\n', `what the ${board.board} sends`);
        await tab.evaluate((bytes) => { window.fakeSerialBytes = bytes; }, [...sent]);
        await tab.click('#serial-start');
        await tab.waitForFunction(() => document.getElementById('serial-status').textContent.includes('unplugged'));
        assert.equal(await text('serial-text'), line + '\n');
        assert.equal(await tab.evaluate(() => window.fakeSerialSettings.baudRate), 115200);
        console.log(`ok: the ${board.board}'s ${name}, ${board.programmer === 'iceprog' ? 'programmed by the page' : 'saved'}, ` +
                    `simulated, sends "${line}", and the page shows it`);
    }

    // Every failure to program the iCEBreaker told, and the file still offered.
    await open();
    await tab.type('#text', 'HELLO');
    await tab.waitForFunction(() => document.getElementById('board-line').textContent === 'HELLO');
    const chip = releasedBitstream('icebreaker');
    const clear = chip.findIndex((byte, at) => at >= 5000 && (byte & 0x80) === 0);
    const stick = releasedBitstream('icestick');
    // The FPGAs, as the table names them, of the boards whose released bitstreams have the shape
    // of the named board's.
    const { chipShape } = await import('../web/page/bitstream.js');
    const table = await boardTable();
    const shapeOf = (name) => chipShape(Uint8Array.from(releasedBitstream(name)));
    const chipsOf = (name) => [...new Set(table.filter(({ board }) => shapeOf(board) === shapeOf(name))
        .map(({ device }) => device.toUpperCase()))].join(' or ');
    const failures = [
        ['no board chosen', { chooseNothing: true }, /^No board was chosen\./],
        ['its first port held by the system\'s driver', { chip, claimError: 'NetworkError' },
         /cannot take the iCEBreaker's first port\. On Linux, the board needs two udev rules.*automatic-usb-detach/],
        ['a board the page may not open', { chip, openError: 'SecurityError' }, /On Linux, the board needs two udev rules/],
        ['unplugged while written', { chip, unplugAfter: 30000 }, /went away while the page was programming it/],
        ['a flash bit that stays 1', { chip, stuckBit: { byte: clear, bit: 7 } },
         new RegExp(`at byte ${clear.toLocaleString('en')} \\(0x${clear.toString(16).padStart(6, '0')}\\) it holds`)],
        ['an iCEstick that holds its design, given the iCEBreaker\'s', { chip: stick, jedecId: [0x20, 0xba, 0x16] },
         new RegExp(`holds a bitstream for an iCE40 ${chipsOf('icestick')}, and the iCEBreaker has an iCE40 ` +
                    `${chipsOf('icebreaker')}: is it the iCEBreaker\\? Nothing was erased`), 'asks'],
        ['then Program anyway', { chip: stick, jedecId: [0x20, 0xba, 0x16] },
         /CDONE stayed low\)\. The page wrote the iCEBreaker's bitstream: is the board that is plugged in the iCEBreaker\?/,
         'failed', 'program-anyway'],
        ['an iCEstick of a blank flash, given the iCEBreaker\'s', { chip: stick, held: null, jedecId: [0x20, 0xba, 0x16] },
         /CDONE stayed low\)\. The page wrote the iCEBreaker's bitstream/],
        ['no flash memory answering', { chip, jedecId: [0, 0, 0] }, /No flash memory answers on the iCEBreaker/],
    ];
    // The udev rules that the page shows to copy are those of docs/hardware.md.
    const doc = fs.readFileSync(path.join(__dirname, '..', 'docs', 'hardware.md'), 'utf8').split('\n');
    const rules = ['echo \'ATTRS{idVendor}=="0403"', 'echo \'ACTION=="bind"'].map((start) => doc.find((line) => line.startsWith(start)));
    for (const [what, options, told, shownAs = 'failed', button = 'board-program'] of failures) {
        const result = await programmed(tab, options, button);
        assert.ok(told.test(result.said) && result.shownAs === shownAs, `${what}: ${result.shownAs}: ${result.said}`);
        assert.ok(!await tab.$eval('#board-download', (link) => link.closest('[hidden]') !== null), 'the file went');
        const shownRules = await tab.evaluate(() => !document.getElementById('program-rules').hidden &&
            [document.getElementById('rule-permission').textContent, document.getElementById('rule-unbind').textContent]);
        assert.deepEqual(shownRules, /udev rules/.test(result.said) && rules, `${what}: the rules shown`);
        assert.equal(await tab.$eval('#program-anyway', (button) => button.hidden), shownAs !== 'asks', `${what}: Program anyway`);
        console.log(`ok: ${what} is told: ${result.said.slice(0, 90)}…`);
    }
    // Copy puts a rule's command on the clipboard.
    await programmed(tab, { chip, claimError: 'NetworkError' });
    await tab.click('#copy-unbind');
    await tab.waitForFunction(() => document.getElementById('rule-copied').textContent !== '');
    assert.equal(await tab.evaluate(() => navigator.clipboard.readText()), rules[1]);

    // A browser that cannot inflate the boards' designs is told so.
    const { identifier } = await tab.evaluateOnNewDocument(() => { delete window.DecompressionStream; });
    await open();
    await tab.type('#text', 'HELLO');
    await tab.waitForFunction(() => !document.getElementById('board-refused').hidden);
    assert.match(await text('board-refused'), /has no DecompressionStream/);
    await tab.removeScriptToEvaluateOnNewDocument(identifier);
    console.log('ok: without DecompressionStream, the page says so');
}

// A programming's result belongs to the board and the bitstream it was for: the text changed, the
// board says that it still holds what was programmed before, at once, and says it was programmed
// again where the text comes back; under another board nothing shows; a text changed while the
// board is programmed gets no "Programmed" either. Program stands there as soon as a board is
// chosen, disabled until a text gives a file, saying why; one click programs once; each stage is
// announced; success shows as clearly as a failure.
async function programmingStaysTrue({ tab, open }) {
    await tab.evaluateOnNewDocument(fakeUsbScript());
    await open();
    await tab.select('#board', 'icebreaker');
    const program = () => tab.evaluate(() => ({ shown: !document.getElementById('board-program').hidden,
        disabled: document.getElementById('board-program').disabled, why: document.getElementById('program-why').textContent }));
    assert.deepEqual(await program(), { shown: true, disabled: true,
        why: 'Type or choose a text above, and Program writes its bitstream into the board.' });
    const chip = releasedBitstream('icebreaker');
    const status = () => tab.evaluate(() => [document.getElementById('program-status').className,
                                             document.getElementById('program-status').textContent]);
    const typed = async (text) => {
        await tab.evaluate((value) => {
            document.getElementById('text').value = value;
            document.getElementById('text').dispatchEvent(new Event('input'));
        }, text);
        return status(); // at once, before the new text's file is written
    };
    const written = (line) => tab.waitForFunction((wanted) => document.getElementById('board-line').textContent === wanted &&
                                                  !document.getElementById('board-program').disabled, {}, line);
    await typed('HELLO');
    await written('HELLO');
    // Each stage announced, as a screen reader hears them.
    await tab.evaluate(() => {
        window.announced = [];
        new MutationObserver(() => window.announced.push(document.getElementById('program-announce').textContent))
            .observe(document.getElementById('program-announce'), { childList: true, characterData: true, subtree: true });
    });
    // Two clicks, as fast as a student makes them: one programming.
    await tab.evaluate((options) => { window.fakeUsb.options = { chip: Uint8Array.from(options) }; }, chip);
    await tab.evaluate(() => { document.getElementById('board-program').click(); document.getElementById('board-program').click(); });
    await tab.waitForFunction(() => document.getElementById('program-status').classList.contains('succeeded'), { timeout: 60000 });
    assert.equal(await tab.evaluate(() => window.fakeUsb.asked), 1, 'two clicks asked for two boards');
    assert.deepEqual((await tab.evaluate(() => window.announced)).filter((said) => said !== ''),
                     ['Erasing the flash memory…', 'Writing the bitstream…', 'Reading it back…', 'Starting the FPGA…']);
    const [shownAs, said] = await status();
    assert.ok(shownAs === 'succeeded' && said.startsWith('Programmed: the iCEBreaker\'s flash memory holds text-icebreaker.bin'), said);
    const colours = await tab.evaluate(() => ['program-status', 'board-refused'].map((id) => getComputedStyle(document.getElementById(id)).borderStyle));
    assert.deepEqual(colours, ['solid', 'solid'], 'success is not shown as clearly as a failure');
    const previous = 'The iCEBreaker\'s flash memory still holds text-icebreaker.bin, programmed before';
    const [changedAs, changed] = await typed('HELLO!');
    assert.ok(changedAs === 'previous' && changed.startsWith(previous) && !changed.includes('Programmed:'), changed);
    await written('HELLO!');
    assert.equal((await status())[1], `${previous}, not this text-icebreaker.bin: Program writes it in its place.`);
    await tab.select('#board', 'icestick');
    assert.deepEqual(await status(), ['', ''], 'the iCEBreaker\'s result shows under the iCEstick');
    await tab.select('#board', 'icebreaker');
    await typed('HELLO');
    await written('HELLO');
    assert.ok((await status())[1].startsWith('Programmed: the iCEBreaker\'s flash memory holds text-icebreaker.bin'));
    // The text changed while the board is programmed: what it then holds is the text before.
    await tab.evaluate((options) => { window.fakeUsb.options = { chip: Uint8Array.from(options), times: { page: 0.4, erase: 400, chipErase: 40000 } }; }, chip);
    await tab.click('#board-program');
    await tab.waitForFunction(() => !document.getElementById('program-block').hidden);
    await typed('WORLD');
    await written('WORLD');
    await tab.waitForFunction(() => document.getElementById('program-block').hidden, { timeout: 60000 });
    const [afterAs, after] = await status();
    assert.ok(afterAs === 'previous' && after.startsWith(previous), after);
    console.log('ok: a programming\'s result stays with its board and bitstream, one click programs once, and each stage is announced');
}

// The board part in reach: after typing, at a laptop's size and a phone's, the way to the board
// part shows in the first screen, and following it brings Program into view.
async function boardPartInReach({ tab, open }) {
    for (const [width, height] of [[1366, 768], [390, 844]]) {
        await tab.setViewport({ width, height });
        await open();
        await tab.type('#text', 'HELLO, WORLD!');
        await tab.waitForFunction(() => document.getElementById('board-line').textContent === 'HELLO, WORLD!');
        const inView = (id) => tab.evaluate((shown) => {
            const box = document.getElementById(shown).getBoundingClientRect();
            return box.height > 0 && box.top >= 0 && box.bottom <= window.innerHeight;
        }, id);
        assert.ok(await inView('to-board'), `the way to the board part is out of view at ${width} px`);
        assert.equal(await tab.$eval('#to-board', (link) => link.textContent),
                     'On the iCEBreaker: what it sends, its file and Program, below ↓');
        await tab.click('#to-board');
        await tab.waitForFunction(() => {
            const box = document.getElementById('board-program').getBoundingClientRect();
            return box.top >= 0 && box.bottom <= window.innerHeight;
        });
        assert.ok(await inView('board-line') || width < 1000, `the line is out of view at ${width} px`);
    }
    await tab.setViewport({ width: 1366, height: 900 });
    console.log('ok: at 1366 and 390 px the way to the board part shows after typing, and leads to Program');
}

// On a monitor, for every board with a screen: the text typed, the screen design chosen, its
// preview drawn and its picture offered; Program writes the build's screen bitstream for the
// text's listing into the fake board; and that bitstream, from the bitstream back, simulated for
// a frame (screen_tb.v), sends exactly the page's picture. A text of 31 rows is refused.
async function boardsShowText({ tab, scratch, open, outcome, download }) {
    await tab.evaluateOnNewDocument(fakeUsbScript());
    for (const board of (await boardTable()).filter(({ screen }) => screen !== null)) {
        await open();
        const typed = `${board.board.toUpperCase()} ON A MONITOR\n\n!"#$%&'()*+,-./ 0123456789:;<=>?@\nABCDEFGHIJKLMNOPQRSTUVWXYZ`;
        await tab.evaluate((value) => {
            document.getElementById('text').value = value;
            document.getElementById('text').dispatchEvent(new Event('input'));
        }, typed);
        await outcome();
        await tab.select('#board', board.board);
        await tab.click('#design-screen');
        const name = `text-${board.board}-screen.bin`, pictureName = `text-${board.board}-screen.png`;
        await tab.waitForFunction((wanted) => document.getElementById('board-download').download === wanted &&
                                  !document.getElementById('screen-download').hidden, {}, name);
        assert.equal(await tab.$eval('#board-sends', (said) => said.textContent),
                     `The ${board.title} will show 4 rows on a monitor, 640 × 480 at 60 Hz:`);
        assert.equal(await tab.$eval('#board-line', (line) => line.textContent), typed);
        assert.deepEqual(await axeViolations(tab), [], 'axe-core finds violations with the preview shown');
        const picture = path.join(scratch, pictureName);
        fs.writeFileSync(picture, await download(pictureName, 'screen-download'));
        const listing = path.join(scratch, 'text.hex');
        fs.writeFileSync(listing, await download('text.hex'));
        const chip = releasedBitstream(`${board.board}-screen`);
        const { said, shownAs } = await programmed(tab, { chip });
        assert.ok(shownAs === 'succeeded' && said.includes('shows the text on the monitor'), said);
        const bitstream = Buffer.from(await tab.evaluate((size) => [...window.fakeUsb.board.flash.subarray(0, size)], chip.length));
        assert.ok(bitstream.equals(builtBoardFile(scratch, board, listing, 'screen')), 'the flash holds another bitstream');
        shownByBitstream(scratch, board, bitstream, picture);
        console.log(`ok: the ${board.board} shows the typed text: ${name}, programmed by the page, simulated for a frame, ` +
                    `is ${pictureName}, pixel for pixel`);
    }
    await tab.evaluate(() => {
        document.getElementById('text').value = 'X\n'.repeat(31);
        document.getElementById('text').dispatchEvent(new Event('input'));
    });
    await tab.waitForFunction(() => !document.getElementById('board-refused').hidden);
    assert.equal(await tab.$eval('#board-refused', (said) => said.textContent), 'The listing takes 31 rows of the screen, ' +
                 'more than its 30: each of its lines starts a row, and a row holds 80 words.');
    console.log('ok: on a monitor, a text of 31 rows is refused');
}

// The frame that a screen bitstream sends the monitor, from the bitstream back, simulated for a
// frame as tests/hardware_test.sh simulates it (screen_frame.sh), is the picture, pixel for pixel.
function shownByBitstream(work, { board }, bitstream, picture) {
    fs.writeFileSync(path.join(work, 'board.bin'), bitstream);
    const { status, stdout, stderr } = childProcess.spawnSync('bash', [path.join(__dirname, 'screen_frame.sh'), board,
                                                                     'board.bin', picture], { cwd: work, encoding: 'utf8' });
    assert.equal(status, 0, `the ${board}'s frame: ${stdout}${stderr}`);
}

// The serial reader stands apart from the listing: clearing the text leaves it reading, with its
// Stop; Start and Stop keep the keyboard's focus as they take each other's place.
async function serialReaderKeepsItsPlace({ tab, open, text }) {
    await tab.evaluateOnNewDocument(fakeSerial);
    await open();
    await tab.evaluate(() => { window.fakeSerialBytes = [...new TextEncoder().encode('HI\r\n')]; window.fakeSerialEndless = true; });
    await tab.type('#text', 'HI');
    // A text that changes takes its board file away at once, until the new one is written.
    await tab.waitForFunction(() => document.getElementById('board-line').textContent === 'HI');
    assert.equal(await tab.evaluate(() => {
        document.getElementById('text').value += 'X';
        document.getElementById('text').dispatchEvent(new Event('input'));
        return document.getElementById('board-ready').hidden;
    }), true, 'the board file of the text before stayed offered');
    await tab.waitForFunction(() => document.getElementById('board-line').textContent === 'HIX');
    // Pressed where it has the focus (in Firefox, the keyboard may be the downloads panel's).
    const press = (id) => tab.evaluate((button) => {
        document.getElementById(button).focus();
        document.getElementById(button).click();
    }, id);
    await press('serial-start');
    await tab.waitForFunction(() => document.getElementById('serial-text').textContent === 'HI\n');
    assert.equal(await tab.evaluate(() => document.activeElement.id), 'serial-stop');
    await tab.evaluate(() => {
        document.getElementById('text').value = '';
        document.getElementById('text').dispatchEvent(new Event('input'));
    });
    await tab.waitForFunction(() => document.getElementById('result').hidden);
    assert.ok(await tab.$eval('#serial-stop', (stop) => !stop.hidden && stop.offsetParent !== null), 'Stop went');
    await press('serial-stop');
    await tab.waitForFunction(() => document.getElementById('serial-status').textContent === 'Stopped.');
    assert.equal(await tab.evaluate(() => document.activeElement.id), 'serial-start');
    assert.equal(await tab.evaluate(() => window.fakeSerialOpen), false, 'the port was left open');
    assert.equal(await text('serial-text'), 'HI\n');
    console.log('ok: the serial reader outlives a cleared text, and Start and Stop keep the focus');
}

async function main() {
    const browser = engine === 'webkit' ? await webkitTab() : await puppeteerTab(engine);
    try {
        console.log(`--- ${browser.version}`);
        await convertsEveryCase(browser);
        await writesBoardFiles(browser);
        if (engine !== 'webkit') {
            await boardPartFits(browser);
            await serialReaderKeepsItsPlace(browser);
        }
        await sendsNothing(browser);
        if (engine === 'chromium') {
            await declaresMemoryOfListing(browser);
            await showsProgress(browser);
            await listsTypedText(browser);
            await worksFromKeyboard(browser);
            await passesAxe(browser);
            await reportsUnreadableSource(browser);
            await boardsSendText(browser);
            await programmingStaysTrue(browser);
            await boardPartInReach(browser);
            await boardsShowText(browser);
            if (screenshots) await takeScreenshots(browser);
        }
    } finally {
        await browser.close();
    }
}

main().catch((error) => {
    console.log(`FAIL (${engine}): ${error.message}`);
    process.exitCode = 1;
});
