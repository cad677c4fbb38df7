'use strict';
// The Node.js addon kestu-cipher beside the recipe examples/node/kestu-recipe.js
// (Node's own crypto, which needs --openssl-legacy-provider), in one run:
// per call on a 70-character command-form text, each direction, one-shot
// and through a Key; and a batch of 100,000 such texts against a loop over
// the recipe. Each side runs in its own process, the recipe's alone with
// the legacy provider, one after the other; both must give the same texts.
//   node bench/node_addon_bench.js [ADDON_DIR]     (default bindings/node, built)
const crypto = require('crypto');
const path = require('path');
const { spawnSync } = require('child_process');

const TREE = path.resolve(__dirname, '..');
const RECIPE = path.join(TREE, 'examples', 'node', 'kestu-recipe.js');
const KEY = 'server-key 密钥';
const BATCH = 100000;
const ROUNDS = 5;

// "机器码:…;摘要:…;卡号:…", 70 characters; the card number tells the texts apart.
function sampleText(number) {
  const card = `;卡号:ABCD-${String(number).padStart(4, '0')}`;
  const head = '机器码:BFEBFBFF000906EA;摘要:';
  const digest = crypto.createHash('md5').update(`kestu ${number}`).digest('hex').repeat(2);
  return head + digest.slice(0, 70 - head.length - card.length) + card;
}

// The median over ROUNDS of the seconds per call of run(), each round
// about a quarter of a second.
function secondsPerCall(run) {
  let calls = 1;
  for (;;) {
    const start = process.hrtime.bigint();
    for (let i = 0; i < calls; i++) run();
    if (Number(process.hrtime.bigint() - start) > 5e7) break;
    calls *= 2;
  }
  calls *= 5;
  const rounds = [];
  for (let round = 0; round < ROUNDS; round++) {
    const start = process.hrtime.bigint();
    for (let i = 0; i < calls; i++) run();
    rounds.push(Number(process.hrtime.bigint() - start) / 1e9 / calls);
  }
  return rounds.sort((a, b) => a - b)[ROUNDS >> 1];
}

// The median over three rounds of the seconds of run().
function secondsOf(run) {
  const rounds = [];
  for (let round = 0; round < 3; round++) {
    const start = process.hrtime.bigint();
    run();
    rounds.push(Number(process.hrtime.bigint() - start) / 1e9);
  }
  return rounds.sort((a, b) => a - b)[1];
}

const digestOf = (texts) => crypto.createHash('sha256').update(texts.join('\n')).digest('hex');

// One side's figures, with digests of what it gave to compare the sides by.
function runSide(side, addonDir) {
  const texts = Array.from({ length: BATCH }, (_, i) => sampleText(i));
  const text = texts[0];
  let calls;
  if (side === 'recipe') {
    const recipe = require(RECIPE);
    const encrypt = (t) => recipe.encryptCommand(t, KEY);
    const decrypt = (c) => recipe.decryptCommand(c, KEY);
    calls = { encrypt, decrypt, keyEncrypt: encrypt, keyDecrypt: decrypt,
              encryptBatch: (ts) => ts.map(encrypt), decryptBatch: (cs) => cs.map(decrypt) };
  } else {
    const addon = require(addonDir);
    const key = new addon.Key(KEY);
    calls = { encrypt: (t) => addon.encrypt(t, KEY), decrypt: (c) => addon.decrypt(c, KEY),
              keyEncrypt: (t) => key.encrypt(t), keyDecrypt: (c) => key.decrypt(c),
              encryptBatch: (ts) => key.encryptBatch(ts), decryptBatch: (cs) => key.decryptBatch(cs) };
  }
  const cipherText = calls.encrypt(text);
  const cipherTexts = calls.encryptBatch(texts);
  const back = calls.decryptBatch(cipherTexts);
  if (calls.decrypt(cipherText) !== text || digestOf(back) !== digestOf(texts))
    throw new Error(`${side}: the texts do not come back`);
  return {
    node: process.version,
    cipherText,
    batchDigest: digestOf(cipherTexts),
    perCall: {
      'decrypt, one-shot': secondsPerCall(() => calls.decrypt(cipherText)),
      'decrypt, Key object': secondsPerCall(() => calls.keyDecrypt(cipherText)),
      'encrypt, one-shot': secondsPerCall(() => calls.encrypt(text)),
      'encrypt, Key object': secondsPerCall(() => calls.keyEncrypt(text)),
    },
    batch: {
      decrypt: secondsOf(() => calls.decryptBatch(cipherTexts)),
      encrypt: secondsOf(() => calls.encryptBatch(texts)),
    },
  };
}

function side(name, nodeOptions, addonDir) {
  const run = spawnSync(process.execPath, [...nodeOptions, __filename, '--side', name, addonDir],
                        { encoding: 'utf8', stdio: ['ignore', 'pipe', 'inherit'], maxBuffer: 1 << 24 });
  if (run.status !== 0) throw new Error(`the ${name} side failed (exit ${run.status})`);
  return JSON.parse(run.stdout);
}

function main(argv) {
  if (argv[0] === '--side') {
    process.stdout.write(JSON.stringify(runSide(argv[1], argv[2])));
    return;
  }
  const addonDir = path.resolve(argv[0] || path.join(TREE, 'bindings', 'node'));
  const recipe = side('recipe', ['--openssl-legacy-provider'], addonDir);
  const addon = side('addon', [], addonDir);
  if (recipe.cipherText !== addon.cipherText || recipe.batchDigest !== addon.batchDigest)
    throw new Error('the addon and the recipe give different cipher texts');

  const us = (seconds) => (seconds * 1e6).toFixed(2).padStart(9);
  const ratio = (part, whole) => `${(part / whole).toFixed(2)}`.padStart(8);
  console.log(`Node.js ${addon.node}; text: '${sampleText(0)}' (70 characters), key '${KEY}'.`);
  console.log('Recipe: examples/node/kestu-recipe.js under --openssl-legacy-provider; it has no key object,');
  console.log('so its Key-object rows time its one-shot functions again. Medians of 5 rounds (batches: 3);');
  console.log('both sides give the same cipher texts.');
  console.log(`  ${'per call'.padEnd(24)} ${'recipe µs'.padStart(9)} ${'addon µs'.padStart(9)} ${'addon/recipe'.padStart(12)}`);
  for (const [row, seconds] of Object.entries(addon.perCall))
    console.log(`  ${row.padEnd(24)} ${us(recipe.perCall[row])} ${us(seconds)} ${ratio(seconds, recipe.perCall[row]).padStart(12)}`);
  console.log(`  ${`batch of ${BATCH.toLocaleString('en')}`.padEnd(24)} ${'recipe s'.padStart(9)} ${'addon s'.padStart(9)} ${'speed-up'.padStart(12)}`);
  for (const [direction, seconds] of Object.entries(addon.batch))
    console.log(`  ${`${direction}Batch`.padEnd(24)} ${recipe.batch[direction].toFixed(3).padStart(9)} ` +
                `${seconds.toFixed(3).padStart(9)} ${`${(recipe.batch[direction] / seconds).toFixed(1)}x`.padStart(12)}`);
}

main(process.argv.slice(2));
