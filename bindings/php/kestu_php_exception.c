/*
 * Turns a failed status of the library into a pending PHP exception. kestu_php_throw first works
 * out the input, offset and index as PHP values, builds the message from them, then creates the
 * object and writes its properties. The class entry must have been registered at module startup
 * before anything is thrown. The caller still has to return to PHP for the exception to take
 * effect.
 */
#ifdef HAVE_CONFIG_H
#include "config.h"
#endif

#include "kestu_php_exception.h"

#include "zend_exceptions.h"
#include "zend_smart_str.h"

zend_class_entry* kestu_php_exception_class;

/* Gives NULL when neither the text nor the key is to blame; the message then has no bracketed part
   and the offset is dropped too. */
static const char* input_name(kestu_cipher_input input) {
  switch (input) {
    case KESTU_CIPHER_INPUT_TEXT:
      return "text";
    case KESTU_CIPHER_INPUT_KEY:
      return "key";
    default:
      return NULL;
  }
}

/* The library's text, then which input and where:
   "wrong key or damaged cipher text (text at index 2, byte 8)". */
static zend_string* message(kestu_cipher_status status, const char* input, zval* offset, zval* index) {
  smart_str text = {0};
  smart_str_appends(&text, kestu_cipher_status_text(status));
  if (input != NULL) {
    smart_str_appends(&text, " (");
    smart_str_appends(&text, input);
    /* A string key is put in quotes, escaped and cut after 40 bytes, so a long key cannot swell
       the message; an integer key is written plainly. */
    if (Z_TYPE_P(index) != IS_NULL) {
      smart_str_appends(&text, " at index ");
      smart_str_append_scalar(&text, index, 40);
    }
    if (Z_TYPE_P(offset) == IS_LONG) {
      smart_str_appends(&text, ", byte ");
      smart_str_append_long(&text, Z_LVAL_P(offset));
    }
    smart_str_appendc(&text, ')');
  }
  /* Ends the buffer with a NUL, as every PHP string needs, before it is handed over. */
  smart_str_0(&text);
  return text.s;
}

/* The scope must be the class that declares the property, or PHP would refuse to write a protected
   or read-only one. */
static void set_property(zend_object* exception, zend_class_entry* scope, const char* name, zval* value) {
  zend_update_property(scope, exception, name, strlen(name), value);
}

void kestu_php_throw(kestu_cipher_status status, const kestu_cipher_detail* detail, zval* index) {
  const char* input = detail != NULL ? input_name(detail->input) : NULL;
  zval input_value, offset_value, index_value, message_value, code_value;
  if (input != NULL) {
    ZVAL_STRING(&input_value, input);
  } else {
    ZVAL_NULL(&input_value);
  }
  /* An offset counts only together with a named input. The test of input also guards detail, which
     is NULL whenever no detail was given. */
  if (input != NULL && detail->offset != KESTU_CIPHER_NO_OFFSET) {
    ZVAL_LONG(&offset_value, (zend_long)detail->offset);
  } else {
    ZVAL_NULL(&offset_value);
  }
  if (index != NULL) {
    /* Takes a reference of its own, so the caller can release its index as soon as this returns. */
    ZVAL_COPY(&index_value, index);
  } else {
    ZVAL_NULL(&index_value);
  }
  /* Must follow the three blocks above, because the message is built from their values. */
  ZVAL_STR(&message_value, message(status, input, &offset_value, &index_value));
  ZVAL_LONG(&code_value, (zend_long)status);

  zval exception;
  object_init_ex(&exception, kestu_php_exception_class);
  zend_object* object = Z_OBJ(exception);
  /* message and code are declared by the base Exception class, hence the different scope from the
     three below. */
  set_property(object, zend_ce_exception, "message", &message_value);
  set_property(object, zend_ce_exception, "code", &code_value);
  set_property(object, kestu_php_exception_class, "input", &input_value);
  set_property(object, kestu_php_exception_class, "offset", &offset_value);
  set_property(object, kestu_php_exception_class, "index", &index_value);
  /* The properties hold their own references by now, so the local ones are dropped. The offset and
     the code are plain integers and need no release. */
  zval_ptr_dtor(&message_value);
  zval_ptr_dtor(&input_value);
  zval_ptr_dtor(&index_value);
  /* Takes over the object's reference, so it is not released here. */
  zend_throw_exception_object(&exception);
}
