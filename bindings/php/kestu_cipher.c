/* The module: its functions, its classes, its phpinfo() section. */
#ifdef HAVE_CONFIG_H
#include "config.h"
#endif

#include "php.h"
#include "ext/spl/spl_exceptions.h"
#include "ext/standard/info.h"

#include "php_kestu_cipher.h"
#include "kestu_php_exception.h"
#include "kestu_php_key.h"
#include "kestu_php_options.h"
#include "kestu_php_run.h"
#include "kestu_cipher_arginfo.h"

/* The options are checked before the library runs, and a failure at either step leaves its
   exception pending. On success the new string passes to PHP without a copy. */
ZEND_FUNCTION(kestu_cipher_encrypt) {
  zend_string *text, *key_text, *form_name = NULL, *encoding_name = NULL;
  /* This default must agree with the one in the arginfo, which PHP uses when named arguments skip
     an optional parameter. */
  bool escape = true;
  ZEND_PARSE_PARAMETERS_START(2, 5)
  Z_PARAM_STR(text)
  Z_PARAM_STR(key_text)
  Z_PARAM_OPTIONAL
  Z_PARAM_STR(form_name)
  Z_PARAM_BOOL(escape)
  Z_PARAM_STR(encoding_name)
  ZEND_PARSE_PARAMETERS_END();

  kestu_cipher_form form;
  kestu_cipher_encoding encoding;
  /* 3 and 5 are the one-based argument positions that the ValueError names. The || stops at the
     first refusal, so only one exception is raised. */
  if (!kestu_php_read_form(form_name, 3, &form) || !kestu_php_read_encoding(encoding_name, 5, &encoding))
    RETURN_THROWS();
  zend_string* result = kestu_php_run_once(&kestu_php_encryption, key_text, encoding, form,
                                           kestu_php_encryption_flags(escape), text);
  if (result == NULL) RETURN_THROWS();
  RETURN_STR(result);
}

ZEND_FUNCTION(kestu_cipher_decrypt) {
  zend_string *cipher_text, *key_text, *form_name = NULL, *encoding_name = NULL;
  bool lenient = false, trim = false;
  ZEND_PARSE_PARAMETERS_START(2, 6)
  Z_PARAM_STR(cipher_text)
  Z_PARAM_STR(key_text)
  Z_PARAM_OPTIONAL
  Z_PARAM_STR(form_name)
  Z_PARAM_BOOL(lenient)
  Z_PARAM_BOOL(trim)
  Z_PARAM_STR(encoding_name)
  ZEND_PARSE_PARAMETERS_END();

  kestu_cipher_form form;
  kestu_cipher_encoding encoding;
  kestu_cipher_flags flags;
  /* The form has to be read first because the flags check depends on it. Here 5 is the position of
     trim. */
  if (!kestu_php_read_form(form_name, 3, &form) ||
      !kestu_php_decryption_flags(form, lenient, trim, 5, &flags) ||
      !kestu_php_read_encoding(encoding_name, 6, &encoding))
    RETURN_THROWS();
  zend_string* result =
      kestu_php_run_once(&kestu_php_decryption, key_text, encoding, form, flags, cipher_text);
  if (result == NULL) RETURN_THROWS();
  RETURN_STR(result);
}

/* Runs once when the module starts, before any request can create a key or throw the exception. */
static PHP_MINIT_FUNCTION(kestu_cipher) {
  kestu_php_key_class_init(register_class_KestuCipher_Key());
  /* The entry is kept in a global because kestu_php_throw creates its exception objects from it. */
  kestu_php_exception_class = register_class_KestuCipher_Exception(spl_ce_RuntimeException);
  return SUCCESS;
}

static PHP_MINFO_FUNCTION(kestu_cipher) {
  php_info_print_table_start();
  php_info_print_table_row(2, "kestu_cipher support", "enabled");
  /* This is the version the library reports at run time; the module entry carries the extension's
     own version separately. */
  php_info_print_table_row(2, "Library version", kestu_cipher_version());
  php_info_print_table_row(2, "Licence", "MIT");
  php_info_print_table_end();
}

/* SPL must start before this module: MINIT reads spl_ce_RuntimeException, which SPL fills in
   during its own startup. */
static const zend_module_dep kestu_cipher_deps[] = {ZEND_MOD_REQUIRED("spl") ZEND_MOD_END};

/* The three NULLs after PHP_MINIT are module shutdown, request startup and request shutdown. None
   is needed, as each key context is freed along with its PHP object. */
zend_module_entry kestu_cipher_module_entry = {STANDARD_MODULE_HEADER_EX,
                                               NULL,
                                               kestu_cipher_deps,
                                               "kestu_cipher",
                                               ext_functions,
                                               PHP_MINIT(kestu_cipher),
                                               NULL,
                                               NULL,
                                               NULL,
                                               PHP_MINFO(kestu_cipher),
                                               PHP_KESTU_CIPHER_VERSION,
                                               STANDARD_MODULE_PROPERTIES};

#ifdef COMPILE_DL_KESTU_CIPHER
/* A shared build exports get_module, through which PHP finds the module entry; a static build has
   no use for it. */
ZEND_GET_MODULE(kestu_cipher)
#endif
