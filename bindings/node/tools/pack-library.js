'use strict';
// Packing: copies into library/ what a build away from the tree needs: the
// source list, every file it names (for every system) and every header
// those files include, under their paths in the tree; and the tree's
// licence beside package.json, where npm takes it into the tarball.
// npm runs it before it packs the folder: for `npm pack`, and for
// `npm install` of the folder where npm installs a folder as a packed copy
// (npm 9's install-links), which runs no postpack: the copy stays in the
// folder then, where a build in the tree never reads it.
//   node tools/pack-library.js copy     (prepare)
//   node tools/pack-library.js remove   (postpack)
const fs = require('fs');
const path = require('path');
const { PACKAGE_DIR, LIST, PACKED_ROOT, TREE_ROOT, readList } = require('./library-sources');

const INCLUDE = /^\s*#\s*include\s+"([^"]+)"/gm;
const LICENSE = 'LICENSE';

// The list, its files and, transitively, the headers they include by their
// path from the top of the tree.
function filesToCopy() {
  const wanted = new Set([LIST]);
  const pending = readList(TREE_ROOT).files.map(({ file }) => file);
  while (pending.length) {
    const file = pending.pop();
    if (wanted.has(file)) continue;
    wanted.add(file);
    const text = fs.readFileSync(path.join(TREE_ROOT, file), 'utf8');
    for (const [, included] of text.matchAll(INCLUDE)) {
      if (!fs.existsSync(path.join(TREE_ROOT, included)))
        throw new Error(`${file} includes "${included}", which is not in the tree`);
      pending.push(included);
    }
  }
  return [...wanted].sort();
}

function copy() {
  if (!fs.existsSync(path.join(TREE_ROOT, LIST))) throw new Error(`packing needs the tree: no ${LIST} in ${TREE_ROOT}`);
  remove();
  for (const file of filesToCopy()) {
    fs.mkdirSync(path.dirname(path.join(PACKED_ROOT, file)), { recursive: true });
    fs.copyFileSync(path.join(TREE_ROOT, file), path.join(PACKED_ROOT, file));
  }
  if (fs.existsSync(path.join(TREE_ROOT, LICENSE)))
    fs.copyFileSync(path.join(TREE_ROOT, LICENSE), path.join(PACKAGE_DIR, LICENSE));
}

function remove() {
  fs.rmSync(PACKED_ROOT, { recursive: true, force: true });
  fs.rmSync(path.join(PACKAGE_DIR, LICENSE), { force: true });
}

const actions = { copy, remove };
const action = actions[process.argv[2]];
if (!action) {
  console.error('usage: node tools/pack-library.js copy|remove');
  process.exit(2);
}
action();
