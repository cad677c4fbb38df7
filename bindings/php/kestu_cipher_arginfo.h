/* This is a generated file, edit the .stub.php file instead.
 * Stub hash: 9d02b1bb4f490aea7824649e4d5453da8b0e90ce */

ZEND_BEGIN_ARG_WITH_RETURN_TYPE_INFO_EX(arginfo_kestu_cipher_encrypt, 0, 2, IS_STRING, 0)
ZEND_ARG_TYPE_INFO(0, text, IS_STRING, 0)
ZEND_ARG_TYPE_INFO(0, key, IS_STRING, 0)
ZEND_ARG_TYPE_INFO_WITH_DEFAULT_VALUE(0, form, IS_STRING, 0, "\"command\"")
ZEND_ARG_TYPE_INFO_WITH_DEFAULT_VALUE(0, escape, _IS_BOOL, 0, "true")
ZEND_ARG_TYPE_INFO_WITH_DEFAULT_VALUE(0, encoding, IS_STRING, 0, "\"utf-8\"")
ZEND_END_ARG_INFO()

ZEND_BEGIN_ARG_WITH_RETURN_TYPE_INFO_EX(arginfo_kestu_cipher_decrypt, 0, 2, IS_STRING, 0)
ZEND_ARG_TYPE_INFO(0, cipher_text, IS_STRING, 0)
ZEND_ARG_TYPE_INFO(0, key, IS_STRING, 0)
ZEND_ARG_TYPE_INFO_WITH_DEFAULT_VALUE(0, form, IS_STRING, 0, "\"command\"")
ZEND_ARG_TYPE_INFO_WITH_DEFAULT_VALUE(0, lenient, _IS_BOOL, 0, "false")
ZEND_ARG_TYPE_INFO_WITH_DEFAULT_VALUE(0, trim, _IS_BOOL, 0, "false")
ZEND_ARG_TYPE_INFO_WITH_DEFAULT_VALUE(0, encoding, IS_STRING, 0, "\"utf-8\"")
ZEND_END_ARG_INFO()

ZEND_BEGIN_ARG_INFO_EX(arginfo_class_KestuCipher_Key___construct, 0, 0, 1)
ZEND_ARG_TYPE_INFO(0, key, IS_STRING, 0)
ZEND_ARG_TYPE_INFO_WITH_DEFAULT_VALUE(0, encoding, IS_STRING, 0, "\"utf-8\"")
ZEND_END_ARG_INFO()

ZEND_BEGIN_ARG_WITH_RETURN_TYPE_INFO_EX(arginfo_class_KestuCipher_Key_encrypt, 0, 1, IS_STRING, 0)
ZEND_ARG_TYPE_INFO(0, text, IS_STRING, 0)
ZEND_ARG_TYPE_INFO_WITH_DEFAULT_VALUE(0, form, IS_STRING, 0, "\"command\"")
ZEND_ARG_TYPE_INFO_WITH_DEFAULT_VALUE(0, escape, _IS_BOOL, 0, "true")
ZEND_END_ARG_INFO()

ZEND_BEGIN_ARG_WITH_RETURN_TYPE_INFO_EX(arginfo_class_KestuCipher_Key_decrypt, 0, 1, IS_STRING, 0)
ZEND_ARG_TYPE_INFO(0, cipher_text, IS_STRING, 0)
ZEND_ARG_TYPE_INFO_WITH_DEFAULT_VALUE(0, form, IS_STRING, 0, "\"command\"")
ZEND_ARG_TYPE_INFO_WITH_DEFAULT_VALUE(0, lenient, _IS_BOOL, 0, "false")
ZEND_ARG_TYPE_INFO_WITH_DEFAULT_VALUE(0, trim, _IS_BOOL, 0, "false")
ZEND_END_ARG_INFO()

ZEND_BEGIN_ARG_WITH_RETURN_TYPE_INFO_EX(arginfo_class_KestuCipher_Key_encryptBatch, 0, 1, IS_ARRAY, 0)
ZEND_ARG_TYPE_INFO(0, texts, IS_ARRAY, 0)
ZEND_ARG_TYPE_INFO_WITH_DEFAULT_VALUE(0, form, IS_STRING, 0, "\"command\"")
ZEND_ARG_TYPE_INFO_WITH_DEFAULT_VALUE(0, escape, _IS_BOOL, 0, "true")
ZEND_END_ARG_INFO()

ZEND_BEGIN_ARG_WITH_RETURN_TYPE_INFO_EX(arginfo_class_KestuCipher_Key_decryptBatch, 0, 1, IS_ARRAY, 0)
ZEND_ARG_TYPE_INFO(0, cipher_texts, IS_ARRAY, 0)
ZEND_ARG_TYPE_INFO_WITH_DEFAULT_VALUE(0, form, IS_STRING, 0, "\"command\"")
ZEND_ARG_TYPE_INFO_WITH_DEFAULT_VALUE(0, lenient, _IS_BOOL, 0, "false")
ZEND_ARG_TYPE_INFO_WITH_DEFAULT_VALUE(0, trim, _IS_BOOL, 0, "false")
ZEND_END_ARG_INFO()

ZEND_FUNCTION(kestu_cipher_encrypt);
/* The two functions have their bodies in kestu_cipher.c, the methods below in kestu_php_key.c. */
ZEND_FUNCTION(kestu_cipher_decrypt);
ZEND_METHOD(KestuCipher_Key, __construct);
ZEND_METHOD(KestuCipher_Key, encrypt);
ZEND_METHOD(KestuCipher_Key, decrypt);
ZEND_METHOD(KestuCipher_Key, encryptBatch);
ZEND_METHOD(KestuCipher_Key, decryptBatch);

/* Pairs each C handler with its arginfo, which declares the types, the defaults and the number of
   required arguments, two for both functions. PHP reads the table up to ZEND_FE_END, so that entry
   must stay last. The tables and functions from here on are static and are used by the one source
   file that includes this header, kestu_cipher.c. */
static const zend_function_entry ext_functions[] = {
    ZEND_FE(kestu_cipher_encrypt, arginfo_kestu_cipher_encrypt)
        ZEND_FE(kestu_cipher_decrypt, arginfo_kestu_cipher_decrypt) ZEND_FE_END};

/* Every method is public and non-static, so each handler can take its key from ZEND_THIS. The
   constructor and the four operations each need just one argument. */
static const zend_function_entry class_KestuCipher_Key_methods[] = {
    ZEND_ME(KestuCipher_Key, __construct, arginfo_class_KestuCipher_Key___construct, ZEND_ACC_PUBLIC)
        ZEND_ME(KestuCipher_Key, encrypt, arginfo_class_KestuCipher_Key_encrypt, ZEND_ACC_PUBLIC)
            ZEND_ME(KestuCipher_Key, decrypt, arginfo_class_KestuCipher_Key_decrypt, ZEND_ACC_PUBLIC) ZEND_ME(
                KestuCipher_Key, encryptBatch, arginfo_class_KestuCipher_Key_encryptBatch, ZEND_ACC_PUBLIC)
                ZEND_ME(KestuCipher_Key, decryptBatch, arginfo_class_KestuCipher_Key_decryptBatch,
                        ZEND_ACC_PUBLIC) ZEND_FE_END};

/* No methods of its own: the constructor and the getters come from the parent class. */
static const zend_function_entry class_KestuCipher_Exception_methods[] = {ZEND_FE_END};

/* Only declares the class to PHP. The object layout and handlers are added afterwards by
   kestu_php_key_class_init, which needs the entry returned here. */
static zend_class_entry* register_class_KestuCipher_Key(void) {
  zend_class_entry ce, *class_entry;

  /* Fills a temporary entry on the stack under the full name KestuCipher\Key. */
  INIT_NS_CLASS_ENTRY(ce, "KestuCipher", "Key", class_KestuCipher_Key_methods);
  /* Registration copies the temporary entry into a permanent one and returns that, so later
     changes must go to class_entry and not to ce. */
  class_entry = zend_register_internal_class_ex(&ce, NULL);
  /* Being final, the class has no subclass whose constructor could leave out the parent call and
     so leave the context NULL. Serialization is refused because the context is a pointer that
     means nothing outside this process. */
  class_entry->ce_flags |= ZEND_ACC_FINAL | ZEND_ACC_NO_DYNAMIC_PROPERTIES | ZEND_ACC_NOT_SERIALIZABLE;

  return class_entry;
}

/* The parent entry is passed in, so it must already be registered when this is called. */
static zend_class_entry* register_class_KestuCipher_Exception(
    zend_class_entry* class_entry_RuntimeException) {
  zend_class_entry ce, *class_entry;

  INIT_NS_CLASS_ENTRY(ce, "KestuCipher", "Exception", class_KestuCipher_Exception_methods);
  /* Inheriting from RuntimeException brings the message and code properties that kestu_php_throw
     fills, and lets callers catch the exception under the parent's name. */
  class_entry = zend_register_internal_class_ex(&ce, class_entry_RuntimeException);
  class_entry->ce_flags |= ZEND_ACC_FINAL | ZEND_ACC_NO_DYNAMIC_PROPERTIES;

  zval property_input_default_value;
  /* An undefined default makes a typed property start uninitialized, not null. Reading it in that
     state throws an Error, which is why kestu_php_throw writes all three properties, with null
     where there is nothing to tell. */
  ZVAL_UNDEF(&property_input_default_value);
  /* The last argument makes the name persistent, since the class outlives a single request. The
     sizeof counts the closing NUL, hence the - 1. */
  zend_string* property_input_name = zend_string_init("input", sizeof("input") - 1, 1);
  /* Read-only means the property can be set once, and only from the scope of this class. It holds
     a string or null. */
  zend_declare_typed_property(class_entry, property_input_name, &property_input_default_value,
                              ZEND_ACC_PUBLIC | ZEND_ACC_READONLY, NULL,
                              (zend_type)ZEND_TYPE_INIT_MASK(MAY_BE_STRING | MAY_BE_NULL));
  /* Gives up this function's own reference; the class keeps the name for itself. */
  zend_string_release(property_input_name);

  zval property_offset_default_value;
  ZVAL_UNDEF(&property_offset_default_value);
  zend_string* property_offset_name = zend_string_init("offset", sizeof("offset") - 1, 1);
  /* An integer or null: null stands for a failure that has no byte position. */
  zend_declare_typed_property(class_entry, property_offset_name, &property_offset_default_value,
                              ZEND_ACC_PUBLIC | ZEND_ACC_READONLY, NULL,
                              (zend_type)ZEND_TYPE_INIT_MASK(MAY_BE_LONG | MAY_BE_NULL));
  zend_string_release(property_offset_name);

  zval property_index_default_value;
  ZVAL_UNDEF(&property_index_default_value);
  zend_string* property_index_name = zend_string_init("index", sizeof("index") - 1, 1);
  /* A PHP array key is either an integer or a string, so the property accepts both, and null for a
     failure outside a batch. */
  zend_declare_typed_property(class_entry, property_index_name, &property_index_default_value,
                              ZEND_ACC_PUBLIC | ZEND_ACC_READONLY, NULL,
                              (zend_type)ZEND_TYPE_INIT_MASK(MAY_BE_LONG | MAY_BE_STRING | MAY_BE_NULL));
  zend_string_release(property_index_name);

  return class_entry;
}
