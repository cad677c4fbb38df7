'use strict';
// kestu-cipher: the Kestu plugin's text cipher, byte for byte as the plugin
// produces and reads it, for Node.js servers.
//
// A string is Unicode; a Buffer holds the GBK bytes a script holds. The text
// and the key are of one kind and the result is of that kind. The options
// become the library's form and flags here; the addon does the rest.
const native = require('./build/Release/kestu_cipher.node');

const FORMS = { command: native.FORM_COMMAND, raw: native.FORM_RAW };
const STATUS_NAMES = Object.fromEntries(Object.entries(native.Status).map(([name, number]) => [number, name]));

const Status = Object.freeze({ ...native.Status });

// A call the library refused. status: the library's status number, with
// statusName its name in Status; input: 'text' (the text or cipher text),
// 'key', or null for the call as a whole; offset: where in that input the
// failure starts, in UTF-16 code units for a string and bytes for a Buffer,
// or null where the library names no place; index: the failing text's
// position in a batch, else null.
class KestuCipherError extends Error {
  constructor(status, { input = null, offset = null, index = null } = {}) {
    let message = native.statusText(status);
    if (input !== null) message += offset === null ? ` (the ${input})` : ` (the ${input}, at offset ${offset})`;
    if (index !== null) message = `text ${index}: ${message}`;
    super(message);
    this.status = status;
    this.statusName = STATUS_NAMES[status] ?? null;
    this.input = input;
    this.offset = offset;
    this.index = index;
  }
}
Object.defineProperty(KestuCipherError.prototype, 'name', { value: 'KestuCipherError' });
native.setErrorClass(KestuCipherError);

// The options of each direction and the flag each boolean sets when it
// differs from its default.
const ENCRYPT_OPTIONS = { escape: { flag: native.FLAG_NO_ESCAPE, whenSetTo: false } };
const DECRYPT_OPTIONS = {
  lenient: { flag: native.FLAG_LENIENT, whenSetTo: true },
  trim: { flag: native.FLAG_TRIM, whenSetTo: true },
};

// Every [form, flags] pair made once, so that a call allocates nothing for
// its options.
const CALL_MODES = new Map();
function callMode(form, flags) {
  const key = form * 256 + flags;
  if (!CALL_MODES.has(key)) CALL_MODES.set(key, Object.freeze([form, flags]));
  return CALL_MODES.get(key);
}
const NO_OPTIONS = callMode(native.FORM_COMMAND, 0);

// [form, flags] for an options object of that direction.
function modeOf(options, known) {
  if (options === undefined) return NO_OPTIONS;
  if (options === null || typeof options !== 'object') throw new TypeError('the options must be an object');
  let form = native.FORM_COMMAND;
  let flags = 0;
  for (const name in options) {
    const value = options[name];
    if (value === undefined) continue;
    if (name === 'form') {
      if (!Object.hasOwn(FORMS, value)) throw new TypeError(`form must be 'command' or 'raw', not ${String(value)}`);
      form = FORMS[value];
    } else if (Object.hasOwn(known, name)) {
      if (typeof value !== 'boolean') throw new TypeError(`${name} must be true or false`);
      if (value === known[name].whenSetTo) flags |= known[name].flag;
    } else {
      throw new TypeError(`unknown option ${name}: ${['form', ...Object.keys(known)].join(', ')} are known`);
    }
  }
  return callMode(form, flags);
}

// The cipher text of text under key. form: 'command' (default), what the
// script command Encryption(a,b) gives, or 'raw', what DES标准加密 gives;
// escape: false gives the command form as plain Base64, what a script's
// Decryption(a,b) reads.
function encrypt(text, key, options) {
  const [form, flags] = modeOf(options, ENCRYPT_OPTIONS);
  return native.encrypt(text, key, form, flags);
}

// The text of cipherText under key, exactly as it was enciphered. Strict: a
// text that is no cipher text of the form under this key (a wrong key, a
// damaged text) throws, with statusName 'UNDECODABLE'. lenient: what the
// plugin delivers for any text instead; trim (command form): without the
// spaces at both ends, as a script's Decryption(a,b) delivers it.
function decrypt(cipherText, key, options) {
  const [form, flags] = modeOf(options, DECRYPT_OPTIONS);
  return native.decrypt(cipherText, key, form, flags);
}

// A key checked and derived once, for any number of texts. Its texts and
// results are of the key's kind: strings for a string key, Buffers (GBK) for
// a Buffer key. The batch methods take an array and give an array, each
// through one call of the library; the first failing text throws, with its
// index.
class Key {
  #native;

  constructor(key) {
    this.#native = new native.Key(key);
  }

  // 'utf-8' for a string key, 'gbk' for a Buffer key.
  get encoding() {
    return this.#native.encoding;
  }

  encrypt(text, options) {
    const [form, flags] = modeOf(options, ENCRYPT_OPTIONS);
    return this.#native.encrypt(text, form, flags);
  }

  decrypt(cipherText, options) {
    const [form, flags] = modeOf(options, DECRYPT_OPTIONS);
    return this.#native.decrypt(cipherText, form, flags);
  }

  encryptBatch(texts, options) {
    const [form, flags] = modeOf(options, ENCRYPT_OPTIONS);
    return this.#native.encryptBatch(texts, form, flags);
  }

  decryptBatch(cipherTexts, options) {
    const [form, flags] = modeOf(options, DECRYPT_OPTIONS);
    return this.#native.decryptBatch(cipherTexts, form, flags);
  }
}

module.exports = { encrypt, decrypt, Key, KestuCipherError, Status, libraryVersion: native.version };
