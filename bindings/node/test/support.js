'use strict';
// What the tests share: the package under test and the shared vectors.
const fs = require('fs');
const path = require('path');

// The installed copy that scripts/test names, else the package in this tree.
const kestu = require(process.env.KESTU_CIPHER_NODE_PACKAGE || path.join(__dirname, '..'));

const VECTORS = path.join(__dirname, '..', '..', '..', 'tests', 'data', 'vectors.tsv');
const unescape = (cipherText) => cipherText.replace(/%2B/g, '+').replace(/%2F/g, '/').replace(/%3D/g, '=');

// Every case of tests/data/vectors.tsv, its GBK columns as Buffers and as
// the strings they spell.
function readVectors() {
  const fromGbk = new TextDecoder('gbk', { fatal: true });
  let columns = null;
  const rows = [];
  for (const line of fs.readFileSync(VECTORS, 'utf8').split('\n')) {
    if (!line || line.startsWith('#')) continue;
    const fields = line.split('\t');
    if (!columns) {
      columns = fields;
      continue;
    }
    const row = Object.fromEntries(columns.map((name, i) => [name, fields[i]]));
    const textGbk = Buffer.from(row.text_gbk, 'hex');
    const keyGbk = Buffer.from(row.key_gbk, 'hex');
    const trimmedGbk = Buffer.from(row.decryption_gbk, 'hex');
    rows.push({
      name: row.name,
      command: row.command,
      plain: unescape(row.command),
      raw: row.raw,
      gbk: { text: textGbk, key: keyGbk, trimmed: trimmedGbk },
      unicode: { text: fromGbk.decode(textGbk), key: fromGbk.decode(keyGbk), trimmed: fromGbk.decode(trimmedGbk) },
    });
  }
  if (!rows.length) throw new Error(`no vectors in ${VECTORS}`);
  return rows;
}

// The two kinds of text: strings (Unicode) and Buffers (GBK bytes). `of`
// picks a row's texts of that kind; `cipher` makes a cipher text of it.
const KINDS = [
  { name: 'strings', of: (row) => row.unicode, cipher: (text) => text },
  { name: 'Buffers', of: (row) => row.gbk, cipher: (text) => Buffer.from(text, 'latin1') },
];

// For assert.throws: a KestuCipherError with this status name and input,
// and this offset when one is given.
const refused = (statusName, input, ...offset) => (error) => {
  if (!(error instanceof kestu.KestuCipherError)) throw error;
  const got = { statusName: error.statusName, input: error.input, offset: error.offset };
  const wanted = { statusName, input, offset: offset.length ? offset[0] : error.offset };
  require('node:assert/strict').deepEqual(got, wanted, error.message);
  return true;
};

module.exports = { kestu, readVectors, KINDS, refused };
