'use strict';
// npm's install step: builds the addon with node-gyp against the headers of
// the Node.js that runs it, with the library compiled from its sources.
// The headers are never downloaded: they are those installed beside node
// (Debian: libnode-dev; nodesource and the nodejs.org builds carry them).
const fs = require('fs');
const path = require('path');
const { spawnSync } = require('child_process');
const { PACKAGE_DIR, LIST, libraryRoot, buildGroups } = require('./library-sources');

const GYPI = path.join(PACKAGE_DIR, 'library.gypi');

// library.gypi, which binding.gyp includes: one static library for each set
// of compiler flags the source list asks for. The flags come after node-gyp's
// defaults (-std=gnu++17 -fno-exceptions), so they are the ones that count.
function writeLibraryGypi() {
  const root = libraryRoot();
  const { version, groups } = buildGroups(root);
  const rootDir = path.relative(PACKAGE_DIR, root).split(path.sep).join('/') || '.';
  const gypi = {
    variables: { kestu_cipher_root: rootDir, kestu_cipher_libraries: groups.map(({ name }) => name) },
    targets: groups.map(({ name, flags, files }) => ({
      target_name: name,
      type: 'static_library',
      sources: files.map((file) => `${rootDir}/${file}`),
      include_dirs: [rootDir],
      defines: [`KESTU_CIPHER_VERSION="${version}"`],
      cflags_cc: ['-std=c++20', '-fvisibility=hidden', ...flags],
    })),
  };
  fs.writeFileSync(GYPI, `# Made by tools/build.js from ${LIST}; do not edit.\n${JSON.stringify(gypi, null, 2)}\n`);
}

// --nodedir for node-gyp: the prefix node runs from, when its headers are
// there; none when npm's own nodedir setting names them.
function nodedirArguments() {
  if (process.env.npm_config_nodedir) return [];
  const prefix = path.resolve(path.dirname(process.execPath), '..');
  if (fs.existsSync(path.join(prefix, 'include', 'node', 'node_api.h'))) return [`--nodedir=${prefix}`];
  throw new Error(`kestu-cipher: no Node.js headers in ${path.join(prefix, 'include', 'node')} ` +
                  '(on Debian: apt-get install libnode-dev); set npm\'s nodedir to where they are');
}

function main() {
  writeLibraryGypi();
  // npm names its own node-gyp; outside npm, the one on the PATH.
  const nodeGyp = process.env.npm_config_node_gyp;
  const [command, ...prefix] = nodeGyp ? [process.execPath, nodeGyp] : ['node-gyp'];
  const run = spawnSync(command, [...prefix, 'rebuild', ...nodedirArguments()], { cwd: PACKAGE_DIR, stdio: 'inherit' });
  if (run.error) throw run.error;
  return run.status ?? 1;
}

try {
  process.exitCode = main();
} catch (error) {
  console.error(error.message);
  process.exitCode = 1;
}
