'use strict';
// The server-side library's sources as kestu_cipher/sources.txt lists them:
// which files this system builds, and which compiler flags each one needs.
// The list is read from the tree the package sits in, or from the copy that
// packing puts into library/ (see pack-library.js) when it is installed
// from its tarball.
const fs = require('fs');
const path = require('path');

const PACKAGE_DIR = path.resolve(__dirname, '..');
const LIST = 'kestu_cipher/sources.txt';
// Packing copies the list and its files here, under their paths in the tree.
const PACKED_ROOT = path.join(PACKAGE_DIR, 'library');
const TREE_ROOT = path.resolve(PACKAGE_DIR, '..', '..');

// The words of a line that name a system; the others say how it compiles.
const SYSTEMS = { linux: 'linux', windows: 'win32' };
const EXCEPTIONS = 'exceptions';

// The folder whose kestu_cipher/sources.txt is used: the tree's while the
// package is the tree's bindings/node (a copy left by packing is then
// ignored), else the packed copy.
function libraryRoot() {
  const inTree = fs.existsSync(path.join(TREE_ROOT, LIST)) && fs.existsSync(path.join(TREE_ROOT, 'bindings', 'node')) &&
                 fs.realpathSync(path.join(TREE_ROOT, 'bindings', 'node')) === fs.realpathSync(PACKAGE_DIR);
  if (inTree) return TREE_ROOT;
  if (fs.existsSync(path.join(PACKED_ROOT, LIST))) return PACKED_ROOT;
  throw new Error(`kestu-cipher: the library's sources are missing: no ${LIST} in ${PACKED_ROOT}, ` +
                  'and the package is not in the tree');
}

// Every file of the list with its words, and the library's version.
function readList(root) {
  const lines = fs.readFileSync(path.join(root, LIST), 'utf8').split('\n');
  let version = null;
  const files = [];
  lines.forEach((line, index) => {
    const words = line.trim().split(/\s+/).filter(Boolean);
    if (!words.length || words[0].startsWith('#')) return;
    const where = `${LIST}:${index + 1}`;
    if (words[0] === 'version') {
      if (words.length !== 2) throw new Error(`${where}: "version" takes one word`);
      version = words[1];
      return;
    }
    const [file, ...rest] = words;
    for (const word of rest)
      if (!(word in SYSTEMS) && word !== EXCEPTIONS && !word.startsWith('-'))
        throw new Error(`${where}: unknown word "${word}"`);
    files.push({ file, systems: rest.filter((w) => w in SYSTEMS), compile: rest.filter((w) => !(w in SYSTEMS)) });
  });
  if (!version) throw new Error(`${LIST}: no "version" line`);
  return { version, files };
}

// The files this platform builds, grouped by the compiler flags they need:
// [{ name, flags, files }], files relative to `root`. A file without the word
// "exceptions" is built with -fno-exceptions, as the library expects. No
// group holds two files of one base name (older gyp refuses that in one
// static library): such a file starts a further group of the same flags.
function buildGroups(root, platform = process.platform) {
  const { version, files } = readList(root);
  const groups = [];
  for (const { file, systems, compile } of files) {
    if (systems.length && !systems.some((system) => SYSTEMS[system] === platform)) continue;
    if (!fs.existsSync(path.join(root, file))) throw new Error(`${LIST}: ${file} does not exist`);
    const flags = [compile.includes(EXCEPTIONS) ? '-fexceptions' : '-fno-exceptions',
                   ...[...new Set(compile.filter((w) => w !== EXCEPTIONS))].sort()];
    const sameFlags = groups.filter((group) => group.flags.join(' ') === flags.join(' '));
    let group = sameFlags.find((g) => !g.files.some((f) => path.basename(f) === path.basename(file)));
    if (!group) {
      const words = [...new Set(compile)].sort().map((w) => w.replace(/^-+/, '').replace(/\W/g, '_'));
      if (sameFlags.length) words.push(String(sameFlags.length + 1));
      group = { name: ['kestu_cipher_library', ...words].join('_'), flags, files: [] };
      groups.push(group);
    }
    group.files.push(file);
  }
  return { version, groups };
}

module.exports = { PACKAGE_DIR, LIST, PACKED_ROOT, TREE_ROOT, libraryRoot, readList, buildGroups };
