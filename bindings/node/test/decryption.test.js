'use strict';
// What decryption gives back and what it refuses: the exact text by
// default, trimming on request, wrong keys refused, lenient reading, and
// the cipher texts no encryption gives.
const assert = require('node:assert/strict');
const { test } = require('node:test');
const { kestu, readVectors, refused } = require('./support');

const { encrypt, decrypt } = kestu;
const rows = readVectors();
const byName = (name) => rows.find((row) => row.name === name);

test('the text comes back exactly as it was enciphered, spaces and all', () => {
  for (const text of ['  padded text  ', '　全角空格在两端　', ' \t\r\n ', '']) {
    assert.equal(decrypt(encrypt(text, 'k'), 'k'), text);
    assert.equal(decrypt(encrypt(text, 'k', { escape: false }), 'k'), text);
  }
});

test('trim gives what a script\'s Decryption delivers: no spaces at either end', () => {
  const cases = [
    ['  padded text  ', 'padded text'],
    ['　全角空格在两端　', '全角空格在两端'],
    [' 　 mixed 空格 　 ', 'mixed 空格'],
    ['a  b　　c', 'a  b　　c'],
    ['   ', ''],
  ];
  for (const [text, wanted] of cases) {
    assert.equal(decrypt(encrypt(text, 'k'), 'k', { trim: true }), wanted, JSON.stringify(text));
    assert.equal(new kestu.Key('k').decrypt(encrypt(text, 'k'), { trim: true }), wanted);
  }
});

test('trim belongs to the command form: with the raw form it is refused', () => {
  const { raw, unicode } = byName('ascii-hello');
  assert.throws(() => decrypt(raw, unicode.key, { form: 'raw', trim: true }), refused('ARGUMENT', null, null));
});

test('a wrong key is refused, in both forms, for strings and Buffers', () => {
  for (const row of rows.slice(0, 12)) {
    const wrongKey = `${row.unicode.key}x`;
    const gbkWrongKey = Buffer.concat([row.gbk.key, Buffer.from('x')]);
    const calls = [
      () => decrypt(row.command, wrongKey),
      () => decrypt(row.raw, wrongKey, { form: 'raw' }),
      () => decrypt(Buffer.from(row.command), gbkWrongKey),
      () => decrypt(Buffer.from(row.raw), gbkWrongKey, { form: 'raw' }),
    ];
    for (const call of calls) assert.throws(call, refused('UNDECODABLE', 'text'), row.name);
  }
});

test('damaged cipher texts are refused where they fail', () => {
  const { command, plain, unicode } = byName('ascii-hello');
  const cases = [
    ['cut short', command.slice(0, -3), command.length - 3],
    ['empty', '', 0],
    ['a character outside Base64', `${plain.slice(0, 4)}*${plain.slice(5)}`, 4],
  ];
  for (const [what, cipherText, offset] of cases)
    assert.throws(() => decrypt(cipherText, unicode.key), refused('UNDECODABLE', 'text', offset), what);
});

test('lenient decryption takes what the plugin takes', () => {
  const { plain, unicode, gbk } = byName('chinese-greeting');
  // The plugin drops every "?" before decoding.
  assert.equal(decrypt(`${plain.slice(0, 5)}?${plain.slice(5)}?`, unicode.key, { lenient: true }), unicode.text);
  assert.equal(decrypt('', unicode.key, { lenient: true }), '');
  assert.deepEqual(decrypt(Buffer.alloc(0), gbk.key, { lenient: true, trim: true }), Buffer.alloc(0));
});

test('a lenient reading gives what the plugin gives, and names no place when that is no text', () => {
  const cipherText = encrypt('The quick brown fox jumps over the lazy dog.', 'k', { escape: false });
  // A wrong key: strictly refused, leniently the plugin's meaningless text.
  assert.throws(() => decrypt(cipherText, 'wrong1'), refused('UNDECODABLE', 'text'));
  assert.equal(typeof decrypt(cipherText, 'wrong1', { lenient: true }), 'string');
  // The raw form's bytes under a wrong key are no GBK: no string, and no one place to blame.
  const raw = encrypt('The quick brown fox jumps over the lazy dog.', 'k', { form: 'raw' });
  assert.throws(() => decrypt(raw, 'wrong2', { form: 'raw', lenient: true }), refused('UNDECODABLE', 'text', null));
});

// Cipher texts of bytes no encryption of the command form enciphers; the
// raw form's encryption makes them.
const gbkKey = Buffer.from('k');
const rawCipherText = (bytes) => encrypt(Buffer.from(bytes), gbkKey, { form: 'raw' });
const MARK = [0xef, 0xbb, 0xbf];

test('command-form cipher texts that encryption never gives are refused', () => {
  const cases = [
    ['no byte-order mark', rawCipherText(Buffer.from('hello'))],
    ['UTF-8 cut short', rawCipherText([...MARK, 0xc4, 0xe3, 0xba])],
    ['a character that GBK lacks (U+0E01)', rawCipherText([...MARK, 0xe0, 0xb8, 0x81])],
  ];
  for (const [what, cipherText] of cases) {
    const wanted = refused('UNDECODABLE', 'text');
    assert.throws(() => decrypt(cipherText, gbkKey), wanted, what);
    assert.throws(() => decrypt(cipherText.toString(), 'k'), wanted, what);
  }
  // The empty text needs no mark.
  assert.equal(decrypt(encrypt('', 'k', { form: 'raw' }), 'k'), '');
});

test('lenient and trim read a character GBK lacks as "?", as the plugin does', () => {
  const cipherText = rawCipherText([...MARK, 0xe0, 0xb8, 0x81]);
  assert.deepEqual(decrypt(cipherText, gbkKey, { lenient: true, trim: true }), Buffer.from('?'));
});

test('the raw form refuses deciphered bytes that are no GBK text', () => {
  // A command-form cipher text of the empty text deciphers to the mark
  // alone, EF BB BF: a lead byte cut short in GBK.
  const cipherText = encrypt(Buffer.alloc(0), Buffer.from('k'));
  assert.throws(() => decrypt(cipherText, Buffer.from('k'), { form: 'raw' }),
                refused('UNDECODABLE', 'text'));
  assert.throws(() => decrypt(cipherText.toString(), 'k', { form: 'raw' }),
                refused('UNDECODABLE', 'text'));
});

test('every character encryption takes comes back as it was', () => {
  // Latin-1, general punctuation, letterlike symbols, CJK symbols and
  // full-width forms: where conversions of GBK differ from one another.
  const ranges = [[0xa0, 0x17f], [0x2000, 0x206f], [0x20ac, 0x20ac], [0x2100, 0x2199], [0x3000, 0x303f], [0xfe30, 0xff65]];
  const taken = [];
  for (const [first, last] of ranges) {
    for (let code = first; code <= last; code++) {
      const character = String.fromCodePoint(code);
      let cipherText;
      try {
        cipherText = encrypt(character, 'k');
      } catch (error) {
        assert.equal(error.statusName, 'NOT_IN_GBK', `U+${code.toString(16)}`);
        continue;
      }
      taken.push(character);
      assert.equal(decrypt(cipherText, 'k'), character, `U+${code.toString(16)}`);
      assert.equal(decrypt(encrypt(character, 'k', { form: 'raw' }), 'k', { form: 'raw' }), character);
    }
  }
  for (const character of '·—…‰℃、。〈《【〔＄，～€') assert.ok(taken.includes(character), `${character} refused`);
  // The euro sign is the one byte 0x80.
  assert.equal(encrypt('€', 'k', { form: 'raw' }), rawCipherText([0x80]).toString());
});
