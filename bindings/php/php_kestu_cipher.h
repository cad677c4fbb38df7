/* The kestu_cipher extension: the Kestu cipher for PHP servers. */
#ifndef PHP_KESTU_CIPHER_H
#define PHP_KESTU_CIPHER_H

extern zend_module_entry kestu_cipher_module_entry;
#define phpext_kestu_cipher_ptr &kestu_cipher_module_entry

#endif
