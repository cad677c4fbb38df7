/*
 * Translates PHP option values into the library's constants, raising a ValueError for a value it
 * does not know and leaving the output unset in that case, so callers must stop when a reader
 * returns false.
 */
#ifdef HAVE_CONFIG_H
#include "config.h"
#endif

#include "kestu_php_options.h"

/* The match is exact: "Raw" is refused, whereas kestu_php_read_encoding ignores case. */
bool kestu_php_read_form(const zend_string* name, uint32_t arg_num, kestu_cipher_form* form) {
  if (name == NULL || zend_string_equals_literal(name, "command")) {
    *form = KESTU_CIPHER_FORM_COMMAND;
  } else if (zend_string_equals_literal(name, "raw")) {
    *form = KESTU_CIPHER_FORM_RAW;
  } else {
    zend_argument_value_error(arg_num, "must be \"command\" or \"raw\"");
    return false;
  }
  return true;
}

bool kestu_php_read_encoding(const zend_string* name, uint32_t arg_num, kestu_cipher_encoding* encoding) {
  if (name == NULL || zend_string_equals_literal_ci(name, "utf-8")) {
    *encoding = KESTU_CIPHER_ENCODING_UTF8;
  } else if (zend_string_equals_literal_ci(name, "gbk")) {
    *encoding = KESTU_CIPHER_ENCODING_GBK;
  } else {
    zend_argument_value_error(arg_num, "must be \"utf-8\" or \"gbk\"");
    return false;
  }
  return true;
}

/* The PHP option is positive and the library's flag negative, so true maps to no flag. */
kestu_cipher_flags kestu_php_encryption_flags(bool escape) {
  return escape ? KESTU_CIPHER_FLAG_NONE : KESTU_CIPHER_FLAG_NO_ESCAPE;
}

bool kestu_php_decryption_flags(kestu_cipher_form form, bool lenient, bool trim, uint32_t trim_arg_num,
                                kestu_cipher_flags* flags) {
  /* Refused instead of ignored, so that a caller does not expect trimming that will not happen.
     lenient goes with either form. */
  if (trim && form == KESTU_CIPHER_FORM_RAW) {
    zend_argument_value_error(trim_arg_num, "must be false with the raw form, which never trims");
    return false;
  }
  *flags = (lenient ? KESTU_CIPHER_FLAG_LENIENT : 0u) | (trim ? KESTU_CIPHER_FLAG_TRIM : 0u);
  return true;
}
