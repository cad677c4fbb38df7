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
//   ... kestu-recipe.js batch                  one request a line on standard input:
//                                              ACTION, KEY and TEXT as hex of UTF-8,
//                                              separated by tabs; answers "ok" and the
//                                              result as hex of UTF-8, or "refused" and why
//
// Keys (and raw-form texts) are used as their GBK bytes, as a script holds them.
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');

const MARK = Buffer.from([0xef, 0xbb, 0xbf]); // the byte-order mark the command form puts in front
const ESCAPES = { '+': '%2B', '/': '%2F', '=': '%3D' };
const UNESCAPES = { '%2B': '+', '%2F': '/', '%3D': '=' };
const EURO = '\u20ac'; // code page 936, which scripts run on, has it as the byte 0x80

// Every GBK character, from the decoder: "€", then the pairs (lead bytes
// 81-FE, trail bytes 40-FE but 7F); where two pairs read as one character,
// the first is kept.
let gbkBytesOf = null;
function gbkTable() {
  if (!gbkBytesOf) {
    gbkBytesOf = new Map([[EURO, [0x80]]]);
    const decoder = new TextDecoder('gbk');
    for (let lead = 0x81; lead <= 0xfe; lead++)
      for (let trail = 0x40; trail <= 0xfe; trail++) {
        if (trail === 0x7f) continue;
        const character = decoder.decode(Uint8Array.of(lead, trail));
        if (character !== '\ufffd' && !gbkBytesOf.has(character)) gbkBytesOf.set(character, [lead, trail]);
      }
  }
  return gbkBytesOf;
}

// The table's bytes for a text, or the index (in UTF-16 code units, as
// JavaScript counts) of its first character that GBK cannot hold.
function tableBytes(text) {
  const table = gbkTable();
  const bytes = [];
  let index = 0;
  for (const character of text) {
    const code = character.codePointAt(0);
    if (code < 0x80) bytes.push(code);
    else if (table.has(character)) bytes.push(...table.get(character));
    else return { unheld: index };
    index += character.length;
  }
  return { bytes: Buffer.from(bytes) };
}

// The GBK bytes a script holds for a text; throws for a character GBK cannot hold.
function encodeGbk(text) {
  const { bytes, unheld } = tableBytes(text);
  if (!bytes) throw new RangeError(`a character that GBK cannot hold at index ${unheld}`);
  if (decodeGbk(bytes) !== text) throw new RangeError('a text that does not come back from GBK as it was');
  return bytes;
}

// The text of GBK bytes a script can hold: no zero byte (a script's text ends
// there), and bytes that come back from the text as they were (the decoder
// reads a lone 0xFF as U+F8F5, which no encryption writes).
function decodeGbk(gbk) {
  const zero = gbk.indexOf(0);
  if (zero >= 0) throw new RangeError(`a zero byte at byte ${zero}`);
  let text;
  try {
    text = new TextDecoder('gbk', { fatal: true }).decode(gbk);
  } catch (error) {
    throw new RangeError('not code page 936');
  }
  const { bytes } = tableBytes(text);
  if (!bytes || !bytes.equals(gbk)) throw new RangeError('not code page 936');
  return text;
}

// A key or raw-form text as the GBK bytes a script holds; a Buffer is taken
// as it is, once it is such a text.
function gbk(value) {
  if (!Buffer.isBuffer(value)) return encodeGbk(value);
  decodeGbk(value);
  return value;
}

// The DES key: the first 8 lower-case hex digits of MD5(key's GBK bytes), as ASCII bytes.
function desKey(key) {
  return Buffer.from(crypto.createHash('md5').update(gbk(key)).digest('hex').slice(0, 8), 'ascii');
}

function encipher(data, key) {
  const cipher = crypto.createCipheriv('des-ecb', desKey(key), null); // PKCS #5 padding by default
  return Buffer.concat([cipher.update(data), cipher.final()]).toString('base64');
}

// Throws for what no encryption gives: Base64 not as an encoder writes it,
// not whole blocks, bad padding ("bad decrypt": a wrong key, mostly).
function decipher(cipherText, key) {
  // Buffer.from(..., 'base64') skips what it does not know and takes stray low bits: only the encoder's own
  // spelling is a cipher text.
  const data = Buffer.from(cipherText, 'base64');
  if (data.toString('base64') !== cipherText) throw new Error('not Base64 as an encoder writes it');
  const decipher = crypto.createDecipheriv('des-ecb', desKey(key), null);
  return Buffer.concat([decipher.update(data), decipher.final()]);
}

const escape = (base64) => base64.replace(/[+/=]/g, (c) => ESCAPES[c]);
// Undoes the three escapes, in either case.
const unescape = (text) => text.replace(/%(2B|2F|3D)/gi, (escaped) => UNESCAPES[escaped.toUpperCase()]);

// What Encryption(text, key) delivers; escaped = false gives plain Base64,
// the form a script's Decryption reads.
function encryptCommand(text, key, escaped = true) {
  encodeGbk(text); // a text no script can hold is refused
  const cipherText = encipher(Buffer.concat([MARK, Buffer.from(text, 'utf8')]), key);
  return escaped ? escape(cipherText) : cipherText;
}

// The exact text of a command-form cipher text, escaped or plain.
function decryptCommand(cipherText, key) {
  const data = decipher(unescape(cipherText), key);
  if (data.length && !data.subarray(0, 3).equals(MARK))
    throw new Error('wrong key or damaged cipher text: no byte-order mark');
  // ignoreBOM: a second mark is the text's own, not to be dropped.
  const text = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true }).decode(data.subarray(3));
  encodeGbk(text); // what no script can hold, no script enciphered
  return text;
}

// What DES标准加密(text, key) returns: the text's GBK bytes as they are.
const encryptRaw = (text, key) => encipher(gbk(text), key);

// The GBK bytes DES标准解密 reads back, once they are a text a script can hold, as a Buffer.
function decryptRaw(cipherText, key) {
  const data = decipher(cipherText, key);
  decodeGbk(data);
  return data;
}

const ACTIONS = {
  encrypt: (key, text) => encryptCommand(text, key),
  reply: (key, text) => encryptCommand(text, key, false),
  decrypt: (key, text) => decryptCommand(text, key),
  'encrypt-raw': (key, text) => encryptRaw(text, key),
  'decrypt-raw': (key, text) => decodeGbk(decryptRaw(text, key)),
};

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
  let passed = 0;
  for (const row of rows) {
    const textGbk = Buffer.from(row.text_gbk, 'hex');
    let text, key;
    try {
      text = decodeGbk(textGbk);
      key = decodeGbk(Buffer.from(row.key_gbk, 'hex')); // through the encoder above
    } catch (error) {
      failures.push(`${row.name}: the row's text or key: ${error.message}`);
      continue;
    }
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
        got = `refused: ${error.message}`;
      }
      if (got === wanted) passed++;
      else failures.push(`${row.name}: ${what} gave '${got.slice(0, 80)}', not '${wanted.slice(0, 80)}'`);
    }
  }
  console.log([...failures, `node recipe: ${rows.length} vectors, both forms, both directions`,
               `${passed} passed, ${failures.length} failed`].join('\n'));
  return failures.length || !rows.length ? 1 : 0;
}

// One request a line: ACTION, KEY and TEXT as hex of UTF-8, separated by tabs;
// answers "ok" and the result as hex of UTF-8, or "refused" and why.
function batch(input) {
  const answers = [];
  for (const line of input.split('\n')) {
    if (!line) continue;
    const [action, key, text] = line.split('\t').map((field, i) => (i ? Buffer.from(field, 'hex').toString() : field));
    try {
      answers.push(`ok\t${Buffer.from(ACTIONS[action](key, text)).toString('hex')}`);
    } catch (error) {
      answers.push(`refused\t${error.message}`);
    }
  }
  process.stdout.write(answers.map((answer) => `${answer}\n`).join(''));
  return 0;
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
  if (argv.length === 1 && argv[0] === 'batch') return batch(fs.readFileSync(0, 'latin1'));
  if (argv.length !== 3 || !(argv[0] in ACTIONS)) {
    console.error('usage: kestu-recipe.js check [VECTORS] | batch | encrypt|reply|decrypt|encrypt-raw|decrypt-raw KEY TEXT');
    return 2;
  }
  try {
    console.log(ACTIONS[argv[0]](argv[1], argv[2]));
  } catch (error) {
    console.error(error.message);
    return 4;
  }
  return 0;
}

// Run as a command; required as a module, it gives its functions.
if (require.main === module) process.exitCode = main(process.argv.slice(2));
module.exports = { encryptCommand, decryptCommand, encryptRaw, decryptRaw };
