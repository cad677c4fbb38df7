/* KestuCipher\Key: a key text checked and derived once, for any number of
   texts. */
#ifndef KESTU_PHP_KEY_H
#define KESTU_PHP_KEY_H

#include "php.h"

/* Gives the class registered from the stub its objects and handlers. */
void kestu_php_key_class_init(zend_class_entry* key_class);

#endif
