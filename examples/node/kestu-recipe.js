#!/usr/bin/env -S node --openssl-legacy-provider
// Kestu cipher texts in Node.js with its own crypto module. See docs/format.md.
//
// Node 17 and later use OpenSSL 3, which keeps DES in its legacy provider:
// without --openssl-legacy-provider (on the command line, as in the first
// line of this file, or in NODE_OPTIONS) createCipheriv('des-ecb') fails with
// "error:0308010C:digital envelope routines::unsupported". GBK needs a Node
// built with full ICU (Debian's is: TextDecoder('gbk') works); Node has no GBK
// encoder, so one is built below from that decoder.
//
//   node --openssl-legacy-provider kestu-recipe.js check [VECTORS]
//                                          checks every function below against
//                                          tests/data/vectors.tsv
//   ... kestu-recipe.js encrypt KEY TEXT       what Encryption(TEXT, KEY) delivers
//   ... kestu-recipe.js reply KEY TEXT         the same, plain Base64: for Decryption
//   ... kestu-recipe.js decrypt KEY CIPHER     the text of a command-form cipher text
//   ... kestu-recipe.js encrypt-raw KEY TEXT   what DES标准加密(TEXT, KEY) returns
//   ... kestu-recipe.js decrypt-raw KEY CIPHER
//
// Keys (and raw-form texts) are used as their GBK bytes, as a script holds them.
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');

const MARK = Buffer.from([0xef, 0xbb, 0xbf]); // the byte-order mark the command form puts in front
const ESCAPES = { '+': '%2B', '/': '%2F', '=': '%3D' };

// Every two-byte GBK character, from the decoder: lead bytes 81-FE, trail bytes 40-FE but 7F.
let gbkBytesOf = null;
function encodeGbk(text) {
  if (!gbkBytesOf) {
    gbkBytesOf = new Map();
    const decoder = new TextDecoder('gbk');
    for (let lead = 0x81; lead <= 0xfe; lead++)
      for (let trail = 0x40; trail <= 0xfe; trail++) {
        if (trail === 0x7f) continue;
        const character = decoder.decode(Uint8Array.of(lead, trail));
        if (character !== '\ufffd' && !gbkBytesOf.has(character)) gbkBytesOf.set(character, [lead, trail]);
      }
  }
  const bytes = [];
  for (const character of text) {
    const code = character.codePointAt(0);
    if (code < 0x80) bytes.push(code);
    else if (gbkBytesOf.has(character)) bytes.push(...gbkBytesOf.get(character));
    else throw new RangeError(`not a GBK character: ${character}`);
  }
  return Buffer.from(bytes);
}

// A key or raw-form text as the GBK bytes a script holds.
const gbk = (value) => (Buffer.isBuffer(value) ? value : encodeGbk(value));

// The DES key: the first 8 lower-case hex digits of MD5(key's GBK bytes), as ASCII bytes.
function desKey(key) {
  return Buffer.from(crypto.createHash('md5').update(gbk(key)).digest('hex').slice(0, 8), 'ascii');
}

function encipher(data, key) {
  const cipher = crypto.createCipheriv('des-ecb', desKey(key), null); // PKCS #5 padding by default
  return Buffer.concat([cipher.update(data), cipher.final()]).toString('base64');
}

// Throws for a wrong key or a damaged text ("bad decrypt": the padding is checked).
function decipher(cipherText, key) {
  // Buffer.from(..., 'base64') skips what it does not know: check first.
  if (!/^(?:[A-Za-z0-9+/]{4})*(?:[A-Za-z0-9+/]{2}==|[A-Za-z0-9+/]{3}=)?$/.test(cipherText))
    throw new Error('not Base64');
  const decipher = crypto.createDecipheriv('des-ecb', desKey(key), null);
  return Buffer.concat([decipher.update(Buffer.from(cipherText, 'base64')), decipher.final()]);
}

const escape = (base64) => base64.replace(/[+/=]/g, (c) => ESCAPES[c]);
const unescape = (text) => text.replace(/%2B|%2F|%3D/g, (e) => Object.keys(ESCAPES).find((c) => ESCAPES[c] === e));

// What Encryption(text, key) delivers; escaped = false gives plain Base64,
// the form a script's Decryption reads.
function encryptCommand(text, key, escaped = true) {
  const cipherText = encipher(Buffer.concat([MARK, Buffer.from(text, 'utf8')]), key);
  return escaped ? escape(cipherText) : cipherText;
}

// The text of a command-form cipher text, escaped or plain.
function decryptCommand(cipherText, key) {
  let data = decipher(unescape(cipherText), key);
  if (data.subarray(0, 3).equals(MARK)) data = data.subarray(3);
  return new TextDecoder('utf-8', { fatal: true }).decode(data);
}

// What DES标准加密(text, key) returns: the text's bytes as they are.
const encryptRaw = (text, key) => encipher(gbk(text), key);
// The bytes DES标准解密 reads back (GBK for a script's text), as a Buffer.
const decryptRaw = (cipherText, key) => decipher(cipherText, key);

function readVectors(file) {
  let columns = null;
  const rows = [];
  for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
    if (!line || line.startsWith('#')) continue;
    const fields = line.split('\t');
    if (!columns) columns = fields;
    else rows.push(Object.fromEntries(columns.map((name, i) => [name, fields[i]])));
  }
  return rows;
}

function check(file) {
  const rows = readVectors(file);
  const failures = [];
  const fromGbk = new TextDecoder('gbk');
  for (const row of rows) {
    const textGbk = Buffer.from(row.text_gbk, 'hex');
    const text = fromGbk.decode(textGbk);
    const key = fromGbk.decode(Buffer.from(row.key_gbk, 'hex')); // through the encoder above
    const results = [
      ['GBK encoder', () => encodeGbk(text).toString('hex'), row.text_gbk],
      ['encrypt', () => encryptCommand(text, key), row.command],
      ['plain Base64', () => encryptCommand(text, key, false), unescape(row.command)],
      ['decrypt', () => decryptCommand(row.command, key), text],
      ['decrypt plain', () => decryptCommand(unescape(row.command), key), text],
      ['encrypt-raw', () => encryptRaw(text, key), row.raw],
      ['decrypt-raw', () => decryptRaw(row.raw, key).toString('hex'), row.text_gbk],
    ];
    for (const [what, run, wanted] of results) {
      let got;
      try {
        got = run();
      } catch (error) {
        got = `${error.message}`;
      }
      if (got !== wanted) failures.push(`${row.name}: ${what} gave '${got.slice(0, 80)}', not '${wanted.slice(0, 80)}'`);
    }
  }
  const total = rows.length * 7;
  console.log([...failures, `node recipe: ${rows.length} vectors, both forms, both directions`,
               `${total - failures.length} passed, ${failures.length} failed`].join('\n'));
  return failures.length || !rows.length ? 1 : 0;
}

function main(argv) {
  try {
    crypto.createCipheriv('des-ecb', Buffer.alloc(8), null);
  } catch (error) {
    console.error(`des-ecb: ${error.message}: run node with --openssl-legacy-provider`);
    return 3;
  }
  if (argv.length === 0 || (argv[0] === 'check' && argv.length <= 2))
    return check(argv[1] || path.join(__dirname, '..', '..', 'tests', 'data', 'vectors.tsv'));
  const actions = {
    encrypt: (key, text) => encryptCommand(text, key),
    reply: (key, text) => encryptCommand(text, key, false),
    decrypt: (key, text) => decryptCommand(text, key),
    'encrypt-raw': (key, text) => encryptRaw(text, key),
    'decrypt-raw': (key, text) => new TextDecoder('gbk').decode(decryptRaw(text, key)),
  };
  if (argv.length !== 3 || !(argv[0] in actions)) {
    console.error('usage: kestu-recipe.js check [VECTORS] | encrypt|reply|decrypt|encrypt-raw|decrypt-raw KEY TEXT');
    return 2;
  }
  try {
    console.log(actions[argv[0]](argv[1], argv[2]));
  } catch (error) {
    console.error(`wrong key or damaged cipher text: ${error.message}`);
    return 4;
  }
  return 0;
}

// Run as a command; required as a module, it gives its functions.
if (require.main === module) process.exitCode = main(process.argv.slice(2));
module.exports = { encryptCommand, decryptCommand, encryptRaw, decryptRaw };
