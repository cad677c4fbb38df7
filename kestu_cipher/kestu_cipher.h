/*
 * kestu_cipher: the Kestu plugin's cipher for programs outside the plugin,
 * byte for byte as the plugin produces and reads it.
 *
 * Forms:
 *   KESTU_CIPHER_FORM_COMMAND  what the script commands "Encryption(a,b)" and
 *       "Decryption(a,b)" use. Encryption: the text as UTF-8 behind the
 *       byte-order mark EF BB BF, DES-ECB under the key derived from the key
 *       text, Base64, then "+", "/" and "=" escaped as %2B, %2F and %3D.
 *       Decryption accepts that text escaped or with the escapes undone, and
 *       gives the plain text trimmed of spaces (ASCII and full-width) at both
 *       ends, as the command delivers it. A character that GBK cannot hold
 *       comes back as "?", as in the plugin.
 *   KESTU_CIPHER_FORM_RAW      what the exported functions DES标准加密 and
 *       DES标准解密 give: the text's GBK bytes as they are, plain Base64.
 *
 * Encodings: texts and keys are given, and results returned, in the caller's
 * encoding, UTF-8 or GBK (code page 936). Inside, both are used as the GBK
 * bytes a script would hold, so a key typed in UTF-8 gives the same cipher
 * text as the same key in the plugin. Cipher texts are ASCII.
 *
 * Memory: every text is given by address and length (no NUL needed); the
 * result goes into the caller's buffer. When it fits, the call returns
 * KESTU_CIPHER_OK, sets *result_length and, if there is room for it, writes
 * a NUL after the result. When it does not fit, the call returns
 * KESTU_CIPHER_ERROR_OUTPUT_TOO_SMALL with *result_length set to the length
 * needed (without the NUL) and leaves the buffer alone; a NULL buffer of
 * capacity 0 therefore asks for the length. On any other error
 * *result_length is 0.
 *
 * Calls keep no state and may run on several threads at once.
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
  /* Decryption: the deciphered bytes are not text in the form's encoding
     (UTF-8 for the command form; GBK for the raw form with a UTF-8 caller):
     a wrong key, or a cipher text of another form. */
  KESTU_CIPHER_ERROR_UNDECODABLE = 6,
  /* The result is longer than the buffer; *result_length says how long. */
  KESTU_CIPHER_ERROR_OUTPUT_TOO_SMALL = 7,
  /* A request for memory failed. Some of the call's temporaries may then
     stay allocated: the cipher core releases nothing on that way out. */
  KESTU_CIPHER_ERROR_OUT_OF_MEMORY = 8,
  /* The system offers no conversion between GBK and UTF-8. */
  KESTU_CIPHER_ERROR_NO_CONVERTER = 9
} kestu_cipher_status;

/* Enciphers text under key. The result (ASCII) is never empty. */
kestu_cipher_status kestu_cipher_encrypt(kestu_cipher_form form, kestu_cipher_encoding encoding,
                                         const char* text, size_t text_length, const char* key,
                                         size_t key_length, char* result, size_t result_capacity,
                                         size_t* result_length);

/* Deciphers cipher_text under key; the result is in the caller's encoding
   and may be empty. A wrong key is not detected as such: it gives other
   text, or KESTU_CIPHER_ERROR_UNDECODABLE. */
kestu_cipher_status kestu_cipher_decrypt(kestu_cipher_form form, kestu_cipher_encoding encoding,
                                         const char* cipher_text, size_t cipher_text_length, const char* key,
                                         size_t key_length, char* result, size_t result_capacity,
                                         size_t* result_length);

/* A short English description of a status, never NULL. */
const char* kestu_cipher_status_text(kestu_cipher_status status);

#ifdef __cplusplus
}
#endif

#endif /* KESTU_CIPHER_H */
