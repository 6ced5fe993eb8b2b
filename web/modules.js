// The page's script is its modules, one job each, run one after another as one script in this
// order, each using what those before it define. make_page.js puts them into the page; node runs
// them the same way for the tests and for the build's scripts.
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');

const pageModules = ['listing.js', 'declarations.js', 'vendor_files.js', 'bitstream.js', 'uf2.js',
                     'boards.js', 'serial.js', 'page.js'];

const moduleSource = (name) => fs.readFileSync(path.join(__dirname, name), 'utf8');

// The named things that the modules define, run as the page runs them, with the few browser
// globals that they use taken from node's.
function loadModules(modules, names) {
  const context = vm.createContext({ atob, Blob, Response, DecompressionStream, TextDecoder, TextEncoder });
  return vm.runInContext(`${modules.map(moduleSource).join('\n')}\n({ ${names.join(', ')} })`, context);
}

module.exports = { pageModules, moduleSource, loadModules };
