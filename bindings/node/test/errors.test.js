'use strict';
// Failures: KestuCipherError's fields, offsets in the units of the input's
// kind (UTF-16 code units for strings, bytes for Buffers), batches, and the
// TypeErrors of wrong arguments.
const assert = require('node:assert/strict');
const { test } = require('node:test');
const { kestu, refused } = require('./support');

const { encrypt, decrypt, Key, KestuCipherError, Status } = kestu;
const gbk = (...bytes) => Buffer.from(bytes);

test('texts and keys that GBK cannot hold are refused where they fail', () => {
  // [what, text, key, status, input, offset]
  const cases = [
    ['an emoji after ASCII', 'ab😀', 'k', 'NOT_IN_GBK', 'text', 2],
    ['an emoji after Chinese', '价格：😀', 'k', 'NOT_IN_GBK', 'text', 3],
    ['a zero byte after an emoji', '😀\0', 'k', 'ZERO_BYTE', 'text', 2],
    ['a lone surrogate', 'a\ud800b', 'k', 'INVALID_ENCODING', 'text', 1],
    ['an emoji in the key', 'text', '密钥😀', 'NOT_IN_GBK', 'key', 2],
    ['Buffer: a lead byte without its trail byte', gbk(0x61, 0x81, 0x20), gbk(0x6b), 'INVALID_ENCODING', 'text', 1],
    ['Buffer: a byte that is no GBK', gbk(0xd6, 0xd0, 0xff), gbk(0x6b), 'INVALID_ENCODING', 'text', 2],
    ['Buffer: a zero byte', gbk(0x61, 0x62, 0x00), gbk(0x6b), 'ZERO_BYTE', 'text', 2],
    ['Buffer: the key', gbk(0x61), gbk(0xc3, 0xdc, 0xd4), 'INVALID_ENCODING', 'key', 2],
  ];
  for (const [what, text, key, status, input, offset] of cases) {
    for (const form of ['command', 'raw']) {
      assert.throws(() => encrypt(text, key, { form }), refused(status, input, offset), `${what}, ${form}`);
      if (input === 'text') assert.throws(() => new Key(key).encrypt(text, { form }), refused(status, input, offset), what);
    }
    if (input === 'key') assert.throws(() => new Key(key), refused(status, 'key', offset), what);
  }
});

test('cipher texts outside ASCII are refused where they fail', () => {
  const cases = [
    ['a string', 'abc中def', 'k', 3],
    ['a Buffer', gbk(0x61, 0x62, 0xd6, 0xd0), gbk(0x6b), 2],
  ];
  for (const [what, cipherText, key, offset] of cases)
    assert.throws(() => decrypt(cipherText, key), refused('NOT_CIPHER_TEXT', 'text', offset), what);
});

test('a cipher text fails at the same place as a string and as a Buffer', () => {
  const cipherText = encrypt('The quick brown fox jumps over the lazy dog.', 'k');
  for (const damaged of [cipherText.slice(0, 30), `${cipherText.slice(0, 9)}!${cipherText.slice(10)}`]) {
    let offset;
    assert.throws(() => decrypt(damaged, 'k'), (error) => ((offset = error.offset), true));
    assert.equal(typeof offset, 'number');
    assert.throws(() => decrypt(Buffer.from(damaged), gbk(0x6b)), refused('UNDECODABLE', 'text', offset));
  }
});

test('KestuCipherError carries the status, its name and a message naming the place', () => {
  let error;
  assert.throws(() => encrypt('中😀', '密钥'), (caught) => ((error = caught), true));
  assert.ok(error instanceof KestuCipherError);
  assert.ok(error instanceof Error);
  assert.equal(error.name, 'KestuCipherError');
  assert.equal(error.status, Status.NOT_IN_GBK);
  assert.equal(error.statusName, 'NOT_IN_GBK');
  assert.deepEqual([error.input, error.offset, error.index], ['text', 1, null]);
  assert.match(error.message, /GBK.*\(the text, at offset 1\)$/);
  assert.match(error.stack, /^KestuCipherError: /);
  assert.equal(new KestuCipherError(Status.UNDECODABLE).message, 'wrong key or damaged cipher text');
});

test('a batch fails at its first failing text, with its index', () => {
  const key = new Key('k');
  assert.throws(() => key.encryptBatch(['ok', 'also ok', '中😀', '😀']), (error) => {
    assert.deepEqual([error.statusName, error.input, error.offset, error.index], ['NOT_IN_GBK', 'text', 1, 2]);
    assert.match(error.message, /^text 2: /);
    return true;
  });
  const cipherTexts = key.encryptBatch(['一', '二', '三']);
  cipherTexts[1] = cipherTexts[1].slice(0, -3);
  assert.throws(() => key.decryptBatch(cipherTexts), (error) => error.index === 1 && error.statusName === 'UNDECODABLE');
  const gbkKey = new Key(gbk(0x6b));
  assert.throws(() => gbkKey.encryptBatch([gbk(0x61), gbk(0x61, 0x00)]),
                (error) => error.index === 1 && error.offset === 1 && error.statusName === 'ZERO_BYTE');
});

test('wrong arguments are TypeErrors', () => {
  const key = new Key('k');
  const cases = [
    ['a number as the text', () => encrypt(1, 'k')],
    ['no key', () => encrypt('text')],
    ['a string text with a Buffer key', () => encrypt('text', gbk(0x6b))],
    ['a Buffer text with a string key', () => decrypt(gbk(0x61), 'k')],
    ['a Buffer for a string Key', () => key.encrypt(gbk(0x61))],
    ['a string where a batch goes', () => key.encryptBatch('abc')],
    ['a Buffer in a batch of strings', () => key.decryptBatch(['abc', gbk(0x61)])],
    ['an unknown form', () => encrypt('text', 'k', { form: 'plain' })],
    ['an option of the other direction', () => encrypt('text', 'k', { trim: true })],
    ['an unknown option', () => decrypt('text', 'k', { escape: false })],
    ['a flag that is no boolean', () => decrypt('text', 'k', { lenient: 1 })],
    ['options that are no object', () => encrypt('text', 'k', 'raw')],
    ['Key without new', () => Key('k')],
    ['a key that is no text', () => new Key(42)],
  ];
  for (const [what, call] of cases) assert.throws(call, TypeError, what);
});

test('the options are optional one by one', () => {
  const cipherText = encrypt('text', 'k', { form: undefined, escape: undefined });
  assert.equal(cipherText, encrypt('text', 'k'));
  assert.equal(decrypt(cipherText, 'k', {}), 'text');
});

test('the package is the version of the library it carries', () => {
  assert.equal(kestu.libraryVersion, require('../package.json').version);
  assert.equal(new Key('k').encoding, 'utf-8');
  assert.equal(new Key(gbk(0x6b)).encoding, 'gbk');
});
