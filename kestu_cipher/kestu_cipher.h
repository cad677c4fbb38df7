/*
 * kestu_cipher: the Kestu plugin's cipher for programs outside the plugin,
 * byte for byte as the plugin produces and reads it. Version 2.
 *
 * Forms:
 *   KESTU_CIPHER_FORM_COMMAND  what the script commands "Encryption(a,b)" and
 *       "Decryption(a,b)" use. Encryption: the text as UTF-8 behind the
 *       byte-order mark EF BB BF, DES-ECB under the key derived from the key
 *       text, Base64, then "+", "/" and "=" escaped as %2B, %2F and %3D.
 *       Decryption accepts that text escaped or with the escapes undone.
 *   KESTU_CIPHER_FORM_RAW      what the exported functions DES标准加密 and
 *       DES标准解密 give: the text's GBK bytes as they are, plain Base64.
 *
 * Encodings: texts and keys are given, and results returned, in the caller's
 * encoding, UTF-8 or GBK (code page 936 as Windows defines it: 0x80 is the
 * euro sign). Inside, both are used as the GBK bytes a script would hold, so
 * a key typed in UTF-8 gives the same cipher text as the same key in the
 * plugin. A text or key is taken only when a script could hold it: no zero
 * byte, valid in its encoding, and every character one that GBK holds and
 * gives back unchanged. Cipher texts are ASCII. The GBK tables are part of
 * the library: no conversion module of the system is opened.
 *
 * What decryption gives back: the text exactly as it was enciphered. For
 * every text that encryption takes, in both forms and both encodings,
 * decryption gives that text back, spaces at its ends included. With
 * KESTU_CIPHER_FLAG_TRIM (command form) it gives the text as a script's
 * Decryption delivers it, without the spaces at both ends.
 *
 * Memory: every text is given by address and length (no NUL needed); the
 * result goes into the caller's buffer. When it fits, the call returns
 * KESTU_CIPHER_OK, sets *result_length and, if there is room for it, writes
 * a NUL after the result. When it does not fit, the call returns
 * KESTU_CIPHER_ERROR_OUTPUT_TOO_SMALL with *result_length set to the length
 * needed (without the NUL) and leaves the buffer alone; a NULL buffer of
 * capacity 0 therefore asks for the length. A buffer of the bound
 * (kestu_cipher_encrypt_bound, kestu_cipher_decrypt_bound) is always enough,
 * and the call then does its work once; with a smaller one it measures the
 * result first and writes it in a second run. On any other error
 * *result_length is 0.
 *
 * Strict decryption (the default). A cipher text is taken only when it is
 * one the encryption of this library (or the plugin) gives:
 *   - command form: after the escapes %2B, %2F and %3D (either case) are
 *     undone; raw form: as it is;
 *   - nothing but Base64 (RFC 4648 alphabet, no spaces or line ends), a
 *     length that is a multiple of 4, "=" only as the last one or two
 *     characters, the unused bits before "=" zero;
 *   - it decodes to a whole, non-zero number of 8-byte blocks;
 *   - the last deciphered block ends in valid PKCS #5 padding: its last byte
 *     n is 1 to 8 and the last n bytes all equal n;
 *   - the deciphered text holds no zero byte; in the command form it is
 *     empty or starts with the byte-order mark, and the UTF-8 after the mark
 *     converts to GBK and back exactly; in the raw form it is valid code
 *     page 936 that converts to UTF-8 and back exactly.
 * Anything else is KESTU_CIPHER_ERROR_UNDECODABLE ("wrong key or damaged
 * cipher text"). For every cipher text that encryption gives, strict and
 * lenient decryption give the same result.
 *
 * Wrong keys. Nothing in the format authenticates a text, so a wrong key can
 * pass the strict checks by chance. In the command form the padding and the
 * byte-order mark must both come out right, a chance below 2^-32 (none of
 * 600,000 random wrong keys passed in the library's tests); in the raw form
 * the padding alone passes about once in 255, and the text checks leave
 * about 1 in 800 wrong keys for a one-block text and 1 in 6,000 for a
 * four-block one (measured): the raw form cannot tell a wrong key well.
 * Where it matters, put a known prefix or a digest inside the text.
 *
 * Lenient decryption (KESTU_CIPHER_FLAG_LENIENT) gives exactly what the
 * plugin gives for the same cipher text. Command form, with
 * KESTU_CIPHER_FLAG_TRIM and a GBK caller: byte for byte what a script's
 * Decryption(a,b) delivers for the cipher text once its three escapes are
 * undone (without them it is exactly Decryption(a,b)), for any cipher text
 * and key a script can hold, wrong keys and damaged texts included: the
 * cipher text read from UTF-8 into GBK and every "?" dropped, the plugin's
 * Base64 decoder (which never fails), whole blocks deciphered, the padding
 * removed by the plugin's own rule (as many bytes as the last byte says,
 * read as a signed number), the result cut at its first zero byte and read
 * from UTF-8 into GBK as the plugin's stream component reads it ("?" for
 * what is not UTF-8 or not in GBK); the empty text where the plugin returns
 * 0. Raw form: what DES标准解密 returns (the empty text for its null). A
 * UTF-8 caller gets the same text in UTF-8.
 *
 * The one-shot calls kestu_cipher_encrypt and kestu_cipher_decrypt are
 * strict, escape, and give the exact text; the key calls, and the one-shot
 * calls kestu_cipher_encrypt_with_flags and kestu_cipher_decrypt_with_flags,
 * take flags.
 *
 * Threads: every call may run on several threads at once, and a key context
 * may be used from any number of threads at once. The one-shot calls keep
 * the derived keys of the last four key texts each thread used, so that a
 * server calling them with the same key again and again derives it once;
 * a key dropped from them, and all of them when the thread ends, is wiped.
 * Key contexts wipe their key material when they are freed.
 */
#ifndef KESTU_CIPHER_H
#define KESTU_CIPHER_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef enum kestu_cipher_form { KESTU_CIPHER_FORM_COMMAND = 0, KESTU_CIPHER_FORM_RAW = 1 } kestu_cipher_form;

typedef enum kestu_cipher_encoding {
  KESTU_CIPHER_ENCODING_UTF8 = 0,
  KESTU_CIPHER_ENCODING_GBK = 1
} kestu_cipher_encoding;

typedef enum kestu_cipher_status {
  KESTU_CIPHER_OK = 0,
  /* A NULL address with a non-zero length, a NULL result_length, or an
     unknown form or encoding. */
  KESTU_CIPHER_ERROR_ARGUMENT = 1,
  /* The text or the key is not valid in the declared encoding. */
  KESTU_CIPHER_ERROR_INVALID_ENCODING = 2,
  /* The text or the key holds a character that GBK cannot hold, so no
     script could hold it either. */
  KESTU_CIPHER_ERROR_NOT_IN_GBK = 3,
  /* The text or the key holds a zero byte, which the plugin's texts end at. */
  KESTU_CIPHER_ERROR_ZERO_BYTE = 4,
  /* Decryption, command form: the cipher text holds a character outside
     ASCII, which no Encryption result does. */
  KESTU_CIPHER_ERROR_NOT_CIPHER_TEXT = 5,
  /* Decryption: not a cipher text of the form under this key: strictly,
     anything the checks above refuse; leniently, a raw-form text that is no
     GBK for a UTF-8 caller. A wrong key, a truncated or damaged cipher
     text, or a cipher text of the other form. */
  KESTU_CIPHER_ERROR_UNDECODABLE = 6,
  /* The result is longer than the buffer; *result_length says how long. */
  KESTU_CIPHER_ERROR_OUTPUT_TOO_SMALL = 7,
  /* A request for memory failed; the call's temporaries are released. */
  KESTU_CIPHER_ERROR_OUT_OF_MEMORY = 8,
  /* No longer given: the library carries its own GBK tables. Kept so that
     programs written for version 1 still compile. */
  KESTU_CIPHER_ERROR_NO_CONVERTER = 9
} kestu_cipher_status;

/* Enciphers text under key. The result (ASCII) is never empty. */
kestu_cipher_status kestu_cipher_encrypt(kestu_cipher_form form, kestu_cipher_encoding encoding,
                                         const char* text, size_t text_length, const char* key,
                                         size_t key_length, char* result, size_t result_capacity,
                                         size_t* result_length);

/* Deciphers cipher_text under key, strictly (see above); the result is in
   the caller's encoding and may be empty. A wrong key or a damaged text
   gives KESTU_CIPHER_ERROR_UNDECODABLE, except in the rare cases where it
   passes the checks and gives other text. */
kestu_cipher_status kestu_cipher_decrypt(kestu_cipher_form form, kestu_cipher_encoding encoding,
                                         const char* cipher_text, size_t cipher_text_length, const char* key,
                                         size_t key_length, char* result, size_t result_capacity,
                                         size_t* result_length);

/* A short English description of a status, never NULL. */
const char* kestu_cipher_status_text(kestu_cipher_status status);

/* The library's version text, "MAJOR.MINOR.PATCH"; never NULL. */
const char* kestu_cipher_version(void);

/* Flags of the key calls, combined with "|". */
typedef unsigned int kestu_cipher_flags;
#define KESTU_CIPHER_FLAG_NONE 0u
/* Encryption, command form: plain Base64, without the three escapes. This
   is what a script's Decryption(a,b) reads: it undoes no escape. The raw
   form is never escaped. */
#define KESTU_CIPHER_FLAG_NO_ESCAPE 1u
/* Decryption: accept any cipher text and give exactly what the plugin
   delivers for it (see "Lenient decryption" above). */
#define KESTU_CIPHER_FLAG_LENIENT 2u
/* Decryption, command form: the text without the spaces (ASCII and
   full-width) at both ends, as a script's Decryption(a,b) delivers it.
   Without it the text comes back exactly as it was enciphered. The raw form
   never trims (DES标准解密 does not): with it the flag is
   KESTU_CIPHER_ERROR_ARGUMENT. */
#define KESTU_CIPHER_FLAG_TRIM 4u

/* Which input a failure is about, and where in it. */
typedef enum kestu_cipher_input {
  KESTU_CIPHER_INPUT_NONE = 0, /* neither: a status about the call itself */
  KESTU_CIPHER_INPUT_TEXT = 1, /* the text, or the cipher text */
  KESTU_CIPHER_INPUT_KEY = 2
} kestu_cipher_input;

/* offset: the byte offset, in that input as the caller gave it, of the first
   byte that failed: the start of an invalid or unmappable character, the
   zero byte, the first byte outside ASCII or outside Base64. When a cipher
   text is cut short (not whole blocks) it is the input's length; when its
   deciphered bytes fail (padding, mark, zero byte, GBK) it is the offset of
   the character that holds the first bit of the first failing deciphered
   byte (escapes counted as given), or KESTU_CIPHER_NO_OFFSET where no one
   character is to blame (a lenient reading). 0 with
   KESTU_CIPHER_INPUT_NONE. */
#define KESTU_CIPHER_NO_OFFSET ((size_t)-1)
typedef struct kestu_cipher_detail {
  kestu_cipher_input input;
  size_t offset;
} kestu_cipher_detail;

/* A key text checked and derived once, then used for any number of texts,
   from any number of threads at once: nothing in it changes after
   kestu_cipher_key_new. The key is read in `encoding`, which is also the
   encoding of every text and result of the calls made with it. On failure
   *out is NULL and *detail (when given) says where the key failed. */
typedef struct kestu_cipher_key kestu_cipher_key;
kestu_cipher_status kestu_cipher_key_new(kestu_cipher_encoding encoding, const char* key, size_t key_length,
                                         kestu_cipher_key** out, kestu_cipher_detail* detail);
/* Releases a key; NULL is fine. */
void kestu_cipher_key_free(kestu_cipher_key* key);

/* As kestu_cipher_encrypt and kestu_cipher_decrypt, under a key context,
   with flags. detail may be NULL; when given it is always set (input NONE
   on success). */
kestu_cipher_status kestu_cipher_key_encrypt(const kestu_cipher_key* key, kestu_cipher_form form,
                                             kestu_cipher_flags flags, const char* text, size_t text_length,
                                             char* result, size_t result_capacity, size_t* result_length,
                                             kestu_cipher_detail* detail);
kestu_cipher_status kestu_cipher_key_decrypt(const kestu_cipher_key* key, kestu_cipher_form form,
                                             kestu_cipher_flags flags, const char* cipher_text,
                                             size_t cipher_text_length, char* result, size_t result_capacity,
                                             size_t* result_length, kestu_cipher_detail* detail);

/* One text under a key text, with flags: what kestu_cipher_key_encrypt and
   kestu_cipher_key_decrypt give under a key context of key, without making
   one. The derived key is kept among the thread's recent ones, as the
   one-shot calls keep theirs, so that a server that replies with
   KESTU_CIPHER_FLAG_NO_ESCAPE (or decrypts with flags) pays for its key
   once. detail as for the key calls; a key that fails is reported with
   KESTU_CIPHER_INPUT_KEY. */
kestu_cipher_status kestu_cipher_encrypt_with_flags(kestu_cipher_form form, kestu_cipher_encoding encoding,
                                                    kestu_cipher_flags flags, const char* text,
                                                    size_t text_length, const char* key, size_t key_length,
                                                    char* result, size_t result_capacity,
                                                    size_t* result_length, kestu_cipher_detail* detail);
kestu_cipher_status kestu_cipher_decrypt_with_flags(kestu_cipher_form form, kestu_cipher_encoding encoding,
                                                    kestu_cipher_flags flags, const char* cipher_text,
                                                    size_t cipher_text_length, const char* key,
                                                    size_t key_length, char* result, size_t result_capacity,
                                                    size_t* result_length, kestu_cipher_detail* detail);

/* Batches: many texts, one key, one form, one set of flags. */
typedef struct kestu_cipher_span {
  const char* data; /* may be NULL when length is 0 */
  size_t length;
} kestu_cipher_span;

typedef struct kestu_cipher_result {
  kestu_cipher_status status; /* this text's own status */
  size_t offset;              /* where its result starts in `out` (0 unless status is OK) */
  size_t length;              /* its length (0 unless status is OK) */
  kestu_cipher_detail detail; /* where it failed, as for the single calls */
} kestu_cipher_result;

/* Runs every text of texts[0..count) and writes the results one after
   another into `out`, without NULs; results[i] says how text i went and
   where its result is. Returns:
   - KESTU_CIPHER_OK when every text was run (whatever each one's status)
     and *out_length is the bytes written;
   - KESTU_CIPHER_ERROR_OUTPUT_TOO_SMALL when the results do not fit: then
     *out_length is the capacity needed, nothing is written into `out`, and
     results[] holds each text's status and length (offsets as they would
     be);
   - KESTU_CIPHER_ERROR_ARGUMENT for a NULL key, out_length or results (with
     count > 0), a NULL text with a non-zero length, or an unknown form;
   - KESTU_CIPHER_ERROR_OUT_OF_MEMORY.
   With an `out` of kestu_cipher_*_bound summed over the texts, one call
   always suffices. */
kestu_cipher_status kestu_cipher_key_encrypt_batch(const kestu_cipher_key* key, kestu_cipher_form form,
                                                   kestu_cipher_flags flags, const kestu_cipher_span* texts,
                                                   size_t count, char* out, size_t out_capacity,
                                                   size_t* out_length, kestu_cipher_result* results);
kestu_cipher_status kestu_cipher_key_decrypt_batch(const kestu_cipher_key* key, kestu_cipher_form form,
                                                   kestu_cipher_flags flags,
                                                   const kestu_cipher_span* cipher_texts, size_t count,
                                                   char* out, size_t out_capacity, size_t* out_length,
                                                   kestu_cipher_result* results);

/* Upper bounds on the length of one result (without its NUL), for a text or
   cipher text of the given length in the given encoding, whatever the
   flags; SIZE_MAX when the bound does not fit in a size_t. Encryption of n
   bytes: command form about 4n for a UTF-8 caller (12n for GBK, where the
   euro sign's one byte is three of UTF-8), raw form about 4n/3. Decryption
   of n characters: about 3n/4, for a UTF-8 caller 9n/8 in the command form
   and 9n/4 in the raw form. */
size_t kestu_cipher_encrypt_bound(kestu_cipher_form form, kestu_cipher_encoding encoding, size_t text_length);
size_t kestu_cipher_decrypt_bound(kestu_cipher_form form, kestu_cipher_encoding encoding,
                                  size_t cipher_text_length);

#ifdef __cplusplus
}
#endif

#endif /* KESTU_CIPHER_H */
