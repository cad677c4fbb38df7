/*
 * Implements the PHP class that holds a library key context for repeated use. PHP creates the
 * object with an empty context, the constructor fills it once, and the four operations read the
 * context and its encoding without changing them. Each operation reads its options, then passes
 * the work to the kestu_php_run functions. The context belongs to the object and is freed with it.
 */
#ifdef HAVE_CONFIG_H
#include "config.h"
#endif

#include "kestu_php_key.h"

#include "kestu_php_options.h"
#include "kestu_php_run.h"

/* The library's key context and the encoding of its texts. The context
   cannot be copied, so the class allows no clone. */
typedef struct kestu_php_key {
  /* NULL until the constructor succeeds; owned by this object. */
  kestu_cipher_key* context;
  kestu_cipher_encoding encoding;
  /* Must stay last, since PHP stores the property slots directly behind the zend_object. */
  zend_object std;
} kestu_php_key;

/* One table shared by all keys, filled by kestu_php_key_class_init before the first key is
   created. */
static zend_object_handlers key_handlers;

/* PHP passes around a pointer to std, so stepping back by its offset gives the start of the whole
   structure. */
static kestu_php_key* key_of(zend_object* object) {
  return (kestu_php_key*)((char*)object - XtOffsetOf(kestu_php_key, std));
}

static zend_object* key_create(zend_class_entry* key_class) {
  kestu_php_key* key = zend_object_alloc(sizeof(kestu_php_key), key_class);
  /* Set before the constructor runs, which relies on NULL to tell a fresh key from a constructed
     one. key_free also reads it when the constructor has failed. */
  key->context = NULL;
  key->encoding = KESTU_CIPHER_ENCODING_UTF8;
  zend_object_std_init(&key->std, key_class);
  object_properties_init(&key->std, key_class);
  /* Without these handlers PHP would neither call key_free nor know where the allocation begins. */
  key->std.handlers = &key_handlers;
  return &key->std;
}

static void key_free(zend_object* object) {
  /* Only the context and the standard part are released here; PHP itself frees the memory of the
     structure afterwards. */
  kestu_cipher_key_free(key_of(object)->context);
  zend_object_std_dtor(object);
}

void kestu_php_key_class_init(zend_class_entry* key_class) {
  key_class->create_object = key_create;
  /* Starts from the standard handlers so that whatever is not replaced below behaves as for an
     ordinary object. */
  memcpy(&key_handlers, zend_get_std_object_handlers(), sizeof(zend_object_handlers));
  /* PHP subtracts this offset from the object pointer to find the address it has to free. */
  key_handlers.offset = XtOffsetOf(kestu_php_key, std);
  key_handlers.free_obj = key_free;
  /* With no clone handler, the clone operator throws an Error instead of making two objects that
     would free the same context. */
  key_handlers.clone_obj = NULL;
}

ZEND_METHOD(KestuCipher_Key, __construct) {
  zend_string *key_text, *encoding_name = NULL;
  ZEND_PARSE_PARAMETERS_START(1, 2)
  Z_PARAM_STR(key_text)
  Z_PARAM_OPTIONAL
  Z_PARAM_STR(encoding_name)
  ZEND_PARSE_PARAMETERS_END();

  kestu_php_key* key = key_of(Z_OBJ_P(ZEND_THIS));
  /* PHP code can call __construct again on a live object. Going on would lose the first context
     without freeing it and change the key under its user. */
  if (key->context != NULL) {
    zend_throw_error(NULL, "KestuCipher\\Key is already constructed");
    RETURN_THROWS();
  }
  kestu_cipher_encoding encoding;
  if (!kestu_php_read_encoding(encoding_name, 2, &encoding)) RETURN_THROWS();
  /* On failure this stores NULL with the exception already pending, so the key stays
     unconstructed. */
  key->context = kestu_php_new_key(key_text, encoding);
  key->encoding = encoding;
}

/* Unlike the one-shot function, this takes no encoding: the text is read in the encoding given to
   the constructor. */
ZEND_METHOD(KestuCipher_Key, encrypt) {
  zend_string *text, *form_name = NULL;
  bool escape = true;
  ZEND_PARSE_PARAMETERS_START(1, 3)
  Z_PARAM_STR(text)
  Z_PARAM_OPTIONAL
  Z_PARAM_STR(form_name)
  Z_PARAM_BOOL(escape)
  ZEND_PARSE_PARAMETERS_END();

  kestu_cipher_form form;
  kestu_php_key* key = key_of(Z_OBJ_P(ZEND_THIS));
  if (!kestu_php_read_form(form_name, 2, &form)) RETURN_THROWS();
  zend_string* result = kestu_php_run_one(&kestu_php_encryption, key->context, key->encoding, form,
                                          kestu_php_encryption_flags(escape), text);
  if (result == NULL) RETURN_THROWS();
  RETURN_STR(result);
}

/* Argument positions are one lower than in kestu_cipher_decrypt, as there is no key argument: the
   form is 2 and trim is 4. */
ZEND_METHOD(KestuCipher_Key, decrypt) {
  zend_string *cipher_text, *form_name = NULL;
  bool lenient = false, trim = false;
  ZEND_PARSE_PARAMETERS_START(1, 4)
  Z_PARAM_STR(cipher_text)
  Z_PARAM_OPTIONAL
  Z_PARAM_STR(form_name)
  Z_PARAM_BOOL(lenient)
  Z_PARAM_BOOL(trim)
  ZEND_PARSE_PARAMETERS_END();

  kestu_cipher_form form;
  kestu_cipher_flags flags;
  kestu_php_key* key = key_of(Z_OBJ_P(ZEND_THIS));
  if (!kestu_php_read_form(form_name, 2, &form) ||
      !kestu_php_decryption_flags(form, lenient, trim, 4, &flags))
    RETURN_THROWS();
  zend_string* result =
      kestu_php_run_one(&kestu_php_decryption, key->context, key->encoding, form, flags, cipher_text);
  if (result == NULL) RETURN_THROWS();
  RETURN_STR(result);
}

/* Returns an array with the keys of the one given. If any text fails, the whole call throws and no
   partial result comes back. */
ZEND_METHOD(KestuCipher_Key, encryptBatch) {
  HashTable* texts;
  zend_string* form_name = NULL;
  bool escape = true;
  ZEND_PARSE_PARAMETERS_START(1, 3)
  Z_PARAM_ARRAY_HT(texts)
  Z_PARAM_OPTIONAL
  Z_PARAM_STR(form_name)
  Z_PARAM_BOOL(escape)
  ZEND_PARSE_PARAMETERS_END();

  kestu_cipher_form form;
  kestu_php_key* key = key_of(Z_OBJ_P(ZEND_THIS));
  if (!kestu_php_read_form(form_name, 2, &form)) RETURN_THROWS();
  /* The 1 is the position of the array, named in the TypeError when an element is not a string.
     The result or the pending exception is left to kestu_php_run_batch, so nothing is checked
     after it. */
  kestu_php_run_batch(&kestu_php_encryption, key->context, key->encoding, form,
                      kestu_php_encryption_flags(escape), texts, 1, return_value);
}

/* One form and one set of flags apply to the whole batch, so they are checked once, before any
   text is looked at. */
ZEND_METHOD(KestuCipher_Key, decryptBatch) {
  HashTable* cipher_texts;
  zend_string* form_name = NULL;
  bool lenient = false, trim = false;
  ZEND_PARSE_PARAMETERS_START(1, 4)
  Z_PARAM_ARRAY_HT(cipher_texts)
  Z_PARAM_OPTIONAL
  Z_PARAM_STR(form_name)
  Z_PARAM_BOOL(lenient)
  Z_PARAM_BOOL(trim)
  ZEND_PARSE_PARAMETERS_END();

  kestu_cipher_form form;
  kestu_cipher_flags flags;
  kestu_php_key* key = key_of(Z_OBJ_P(ZEND_THIS));
  if (!kestu_php_read_form(form_name, 2, &form) ||
      !kestu_php_decryption_flags(form, lenient, trim, 4, &flags))
    RETURN_THROWS();
  kestu_php_run_batch(&kestu_php_decryption, key->context, key->encoding, form, flags, cipher_texts, 1,
                      return_value);
}
