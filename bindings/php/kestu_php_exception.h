/* KestuCipher\Exception: a status of the library as a PHP exception, with
   the input that failed and where. */
#ifndef KESTU_PHP_EXCEPTION_H
#define KESTU_PHP_EXCEPTION_H

#include "php.h"
#include "kestu_cipher/kestu_cipher.h"

extern zend_class_entry* kestu_php_exception_class;

/* Throws the exception of a failed status. detail may be NULL (no input to
   blame); index is the array key of the failed text in a batch, or NULL. */
void kestu_php_throw(kestu_cipher_status status, const kestu_cipher_detail* detail, zval* index);

#endif
