/// <reference types="node" />
// kestu-cipher: the Kestu plugin's text cipher for Node.js servers.
//
// A string is Unicode; a Buffer (or other Uint8Array) holds the GBK bytes a
// script holds. The text and the key are of one kind, and the result is of
// that kind: a string for strings, a Buffer for Buffers.

/** What a call with texts of that kind gives: a string or a Buffer. */
export type Result = string | Buffer;
/** The texts a call that gives R takes. */
export type TextFor<R extends Result> = R extends string ? string : Uint8Array;

/** "command": what the script commands Encryption(a,b) and Decryption(a,b)
 * use; "raw": what the exported functions DES标准加密 and DES标准解密 use. */
export type Form = 'command' | 'raw';

export interface EncryptOptions {
  /** Default "command". */
  form?: Form;
  /** Command form: false gives plain Base64, without the %2B %2F %3D
   * escapes: what a script's Decryption(a,b) reads. Default true. */
  escape?: boolean;
}

export interface DecryptOptions {
  /** Default "command". */
  form?: Form;
  /** Take any cipher text and give what the plugin delivers for it, instead
   * of refusing what encryption never gives. Default false. */
  lenient?: boolean;
  /** Command form only: the text without the spaces (ASCII and full-width)
   * at both ends, as a script's Decryption(a,b) delivers it. Default false:
   * the text exactly as it was enciphered. */
  trim?: boolean;
}

/** The library's statuses by name. */
export declare const Status: Readonly<{
  OK: 0;
  ARGUMENT: 1;
  INVALID_ENCODING: 2;
  NOT_IN_GBK: 3;
  ZERO_BYTE: 4;
  NOT_CIPHER_TEXT: 5;
  UNDECODABLE: 6;
  OUTPUT_TOO_SMALL: 7;
  OUT_OF_MEMORY: 8;
  NO_CONVERTER: 9;
}>;
export type StatusName = keyof typeof Status;

/** A call the library refused. */
export declare class KestuCipherError extends Error {
  constructor(status: number, details?: { input?: 'text' | 'key' | null; offset?: number | null; index?: number | null });
  /** The library's status number (a value of Status). */
  readonly status: number;
  /** Its name in Status, e.g. "UNDECODABLE" for a wrong key or a damaged text. */
  readonly statusName: StatusName | null;
  /** The input the failure is about: the text (or cipher text), the key, or
   * null for the call as a whole. */
  readonly input: 'text' | 'key' | null;
  /** Where in that input the failure starts: UTF-16 code units for a
   * string, bytes for a Buffer; null where the library names no place. */
  readonly offset: number | null;
  /** The failing text's position in a batch; null outside a batch. */
  readonly index: number | null;
}

/** The cipher text of text under key. */
export declare function encrypt(text: string, key: string, options?: EncryptOptions): string;
export declare function encrypt(text: Uint8Array, key: Uint8Array, options?: EncryptOptions): Buffer;

/** The text of cipherText under key. Strict unless options.lenient: a wrong
 * key or a damaged text throws KestuCipherError ("UNDECODABLE"). */
export declare function decrypt(cipherText: string, key: string, options?: DecryptOptions): string;
export declare function decrypt(cipherText: Uint8Array, key: Uint8Array, options?: DecryptOptions): Buffer;

/** A key checked and derived once, for any number of texts of its kind:
 * Key<string> from a string key, Key<Buffer> from a Buffer key. */
export interface Key<R extends Result = string> {
  /** "utf-8" for a string key, "gbk" for a Buffer key. */
  readonly encoding: 'utf-8' | 'gbk';
  encrypt(text: TextFor<R>, options?: EncryptOptions): R;
  decrypt(cipherText: TextFor<R>, options?: DecryptOptions): R;
  /** encrypt() of every text, in one call of the library; the first failing
   * text throws, with its index. */
  encryptBatch(texts: readonly TextFor<R>[], options?: EncryptOptions): R[];
  /** decrypt() of every cipher text, in one call of the library; the first
   * failing text throws, with its index. */
  decryptBatch(cipherTexts: readonly TextFor<R>[], options?: DecryptOptions): R[];
}
export declare const Key: {
  new (key: string): Key<string>;
  new (key: Uint8Array): Key<Buffer>;
  readonly prototype: Key<Result>;
};

/** The version of the library built into the addon, "MAJOR.MINOR.PATCH". */
export declare const libraryVersion: string;
