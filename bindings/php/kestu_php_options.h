/* The options a PHP caller gives as strings and booleans, read into the
   library's form, encoding and flags. A reader that refuses an option has
   thrown the ValueError that names the argument, and returns false. */
#ifndef KESTU_PHP_OPTIONS_H
#define KESTU_PHP_OPTIONS_H

#include "php.h"
#include "kestu_cipher/kestu_cipher.h"

/* "command" or "raw"; NULL (the argument left out) is "command". */
bool kestu_php_read_form(const zend_string* name, uint32_t arg_num, kestu_cipher_form* form);

/* "utf-8" or "gbk", in any case; NULL (the argument left out) is "utf-8". */
bool kestu_php_read_encoding(const zend_string* name, uint32_t arg_num, kestu_cipher_encoding* encoding);

kestu_cipher_flags kestu_php_encryption_flags(bool escape);

/* Trimming belongs to the command form: with the raw form it is refused
   here, as the argument trim_arg_num. */
bool kestu_php_decryption_flags(kestu_cipher_form form, bool lenient, bool trim, uint32_t trim_arg_num,
                                kestu_cipher_flags* flags);

#endif
