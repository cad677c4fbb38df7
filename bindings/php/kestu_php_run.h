/* Texts through a key context of the library into PHP strings and arrays;
   a failure becomes a thrown KestuCipher\Exception. */
#ifndef KESTU_PHP_RUN_H
#define KESTU_PHP_RUN_H

#include "php.h"
#include "kestu_cipher/kestu_cipher.h"

/* The library's calls of one direction, which share their signatures. */
typedef struct kestu_php_direction {
  kestu_cipher_status (*run_once)(kestu_cipher_form form, kestu_cipher_encoding encoding,
                                  kestu_cipher_flags flags, const char* text, size_t text_length,
                                  const char* key, size_t key_length, char* result, size_t result_capacity,
                                  size_t* result_length, kestu_cipher_detail* detail);
  kestu_cipher_status (*run)(const kestu_cipher_key* key, kestu_cipher_form form, kestu_cipher_flags flags,
                             const char* text, size_t text_length, char* result, size_t result_capacity,
                             size_t* result_length, kestu_cipher_detail* detail);
  kestu_cipher_status (*run_batch)(const kestu_cipher_key* key, kestu_cipher_form form,
                                   kestu_cipher_flags flags, const kestu_cipher_span* texts, size_t count,
                                   char* out, size_t out_capacity, size_t* out_length,
                                   kestu_cipher_result* results);
  size_t (*bound)(kestu_cipher_form form, kestu_cipher_encoding encoding, size_t text_length);
} kestu_php_direction;

extern const kestu_php_direction kestu_php_encryption;
extern const kestu_php_direction kestu_php_decryption;

/* A key context for key_text, or NULL with the exception thrown. */
kestu_cipher_key* kestu_php_new_key(const zend_string* key_text, kestu_cipher_encoding encoding);

/* One text; the result, or NULL with the exception thrown. */
zend_string* kestu_php_run_one(const kestu_php_direction* direction, const kestu_cipher_key* key,
                               kestu_cipher_encoding encoding, kestu_cipher_form form,
                               kestu_cipher_flags flags, const zend_string* text);

/* One text under a key text, for this call alone, through the library's
   one-shot call with flags (which keeps the thread's last derived keys). */
zend_string* kestu_php_run_once(const kestu_php_direction* direction, const zend_string* key_text,
                                kestu_cipher_encoding encoding, kestu_cipher_form form,
                                kestu_cipher_flags flags, const zend_string* text);

/* Every text of an array of strings (argument arg_num). On success
   return_value is the array of the results under the same keys; a value
   that is not a string is a TypeError, a text that fails the exception of
   the first that failed, with its key as the index. */
void kestu_php_run_batch(const kestu_php_direction* direction, const kestu_cipher_key* key,
                         kestu_cipher_encoding encoding, kestu_cipher_form form, kestu_cipher_flags flags,
                         HashTable* texts, uint32_t arg_num, zval* return_value);

#endif
