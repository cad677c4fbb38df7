'use strict';
// The shared vectors, both forms, both directions, with strings and with
// Buffers, through the one-shot functions, a Key and the batch methods.
const assert = require('node:assert/strict');
const { describe, test } = require('node:test');
const { kestu, readVectors, KINDS } = require('./support');

const { encrypt, decrypt, Key } = kestu;
const rows = readVectors();

const CALLERS = [
  { name: 'one-shot', encrypt, decrypt },
  {
    name: 'Key',
    encrypt: (text, key, options) => new Key(key).encrypt(text, options),
    decrypt: (cipherText, key, options) => new Key(key).decrypt(cipherText, options),
  },
];

for (const kind of KINDS) {
  describe(`vectors as ${kind.name}`, () => {
    for (const row of rows) {
      test(row.name, () => {
        const { text, key, trimmed } = kind.of(row);
        const [command, plain, raw] = [row.command, row.plain, row.raw].map(kind.cipher);
        for (const call of CALLERS) {
          const checks = [
            ['encrypt', () => call.encrypt(text, key), command],
            ['encrypt, escape: false', () => call.encrypt(text, key, { escape: false }), plain],
            ['encrypt raw', () => call.encrypt(text, key, { form: 'raw' }), raw],
            ['decrypt', () => call.decrypt(command, key), text],
            ['decrypt plain Base64', () => call.decrypt(plain, key), text],
            ['decrypt raw', () => call.decrypt(raw, key, { form: 'raw' }), text],
            ['decrypt, trim', () => call.decrypt(plain, key, { trim: true }), trimmed],
            ['decrypt, lenient', () => call.decrypt(command, key, { lenient: true }), text],
            ['decrypt, lenient and trim', () => call.decrypt(plain, key, { lenient: true, trim: true }), trimmed],
            ['decrypt raw, lenient', () => call.decrypt(raw, key, { form: 'raw', lenient: true }), text],
          ];
          for (const [what, run, wanted] of checks) assert.deepEqual(run(), wanted, `${call.name} ${what}`);
        }
      });
    }
  });

  describe(`batches of ${kind.name}`, () => {
    // One batch per key of the vectors.
    const byKey = new Map();
    for (const row of rows) {
      const keyHex = row.gbk.key.toString('hex');
      if (!byKey.has(keyHex)) byKey.set(keyHex, []);
      byKey.get(keyHex).push(row);
    }
    for (const group of byKey.values()) {
      test(`key of ${group[0].name} (${group.length} texts)`, () => {
        const key = new Key(kind.of(group[0]).key);
        const texts = group.map((row) => kind.of(row).text);
        const column = (name) => group.map((row) => kind.cipher(row[name]));
        assert.deepEqual(key.encryptBatch(texts), column('command'));
        assert.deepEqual(key.encryptBatch(texts, { escape: false }), column('plain'));
        assert.deepEqual(key.encryptBatch(texts, { form: 'raw' }), column('raw'));
        assert.deepEqual(key.decryptBatch(column('command')), texts);
        assert.deepEqual(key.decryptBatch(column('raw'), { form: 'raw' }), texts);
        assert.deepEqual(key.decryptBatch(column('plain'), { trim: true }), group.map((row) => kind.of(row).trimmed));
      });
    }

    test('a batch larger than one chunk keeps every text in its place', () => {
      const key = new Key(kind.of(rows[0]).key);
      const texts = Array.from({ length: 10000 }, (_, i) => rows[i % rows.length]).map((row) => kind.of(row).text);
      const cipherTexts = key.encryptBatch(texts);
      assert.deepEqual(key.decryptBatch(cipherTexts), texts);
      for (const i of [0, 4095, 4096, 9999]) assert.deepEqual(cipherTexts[i], key.encrypt(texts[i]), `text ${i}`);
    });

    test('an empty batch', () => {
      const key = new Key(kind.of(rows[0]).key);
      assert.deepEqual(key.encryptBatch([]), []);
      assert.deepEqual(key.decryptBatch([]), []);
    });
  });
}
