/*
 * Runs texts through the library and turns its results into PHP values. A direction holds the
 * library's functions for encrypting or decrypting, so one code path serves both. Single calls
 * allocate a string of the largest possible size, let the library write into it and then shorten
 * it. A batch writes all its results into one buffer, from which the PHP array is built. Every
 * failure ends in an exception, with the temporary memory released first or right after.
 */
#ifdef HAVE_CONFIG_H
#include "config.h"
#endif

#include "kestu_php_run.h"

#include "kestu_php_exception.h"

/* The entries are positional: one-shot call, call with a key context, batch call, size bound. The
   bound must belong to the same direction as the calls, since it sizes their output. */
const kestu_php_direction kestu_php_encryption = {kestu_cipher_encrypt_with_flags, kestu_cipher_key_encrypt,
                                                  kestu_cipher_key_encrypt_batch, kestu_cipher_encrypt_bound};
const kestu_php_direction kestu_php_decryption = {kestu_cipher_decrypt_with_flags, kestu_cipher_key_decrypt,
                                                  kestu_cipher_key_decrypt_batch, kestu_cipher_decrypt_bound};

/* The caller owns the returned context. NULL means that the exception has already been thrown. */
kestu_cipher_key* kestu_php_new_key(const zend_string* key_text, kestu_cipher_encoding encoding) {
  kestu_cipher_key* key;
  kestu_cipher_detail detail;
  kestu_cipher_status status =
      kestu_cipher_key_new(encoding, ZSTR_VAL(key_text), ZSTR_LEN(key_text), &key, &detail);
  if (status != KESTU_CIPHER_OK) {
    kestu_php_throw(status, &detail, NULL);
    return NULL;
  }
  return key;
}

/* Room for one result: capacity bytes and the NUL the library writes after them. */
static zend_string* result_room(const kestu_php_direction* direction, kestu_cipher_encoding encoding,
                                kestu_cipher_form form, const zend_string* text, size_t* capacity) {
  *capacity = direction->bound(form, encoding, ZSTR_LEN(text));
  /* A bound of SIZE_MAX (past size_t) stops here with PHP's overflow error. */
  return zend_string_safe_alloc(*capacity, 1, 0, 0);
}

/* When the result fills the room, the string already has the right length; otherwise it is shrunk,
   which may move it, so room must not be used afterwards. */
static zend_string* result_of(zend_string* room, size_t capacity, size_t length) {
  return length == capacity ? room : zend_string_truncate(room, length, 0);
}

/* The result of a single call into its room, or NULL with the exception
   thrown (and the room released). */
static zend_string* finished(kestu_cipher_status status, const kestu_cipher_detail* detail, zend_string* room,
                             size_t capacity, size_t length) {
  if (status != KESTU_CIPHER_OK) {
    /* The string was made here and has no other owner, so it can be freed directly. */
    zend_string_efree(room);
    kestu_php_throw(status, detail, NULL);
    return NULL;
  }
  return result_of(room, capacity, length);
}

/* Takes the encoding besides the key because the size bound depends on it; the run call itself
   gets only the key. */
zend_string* kestu_php_run_one(const kestu_php_direction* direction, const kestu_cipher_key* key,
                               kestu_cipher_encoding encoding, kestu_cipher_form form,
                               kestu_cipher_flags flags, const zend_string* text) {
  size_t capacity, length;
  zend_string* result = result_room(direction, encoding, form, text, &capacity);
  kestu_cipher_detail detail;
  /* The extra 1 counts the byte for the closing NUL, which zend_string_safe_alloc reserves beyond
     the string's length. For a capacity of 10 the library is told 11. */
  kestu_cipher_status status = direction->run(key, form, flags, ZSTR_VAL(text), ZSTR_LEN(text),
                                              ZSTR_VAL(result), capacity + 1, &length, &detail);
  return finished(status, &detail, result, capacity, length);
}

/* The same steps as kestu_php_run_one, but from a key text, so no context is left to free. */
zend_string* kestu_php_run_once(const kestu_php_direction* direction, const zend_string* key_text,
                                kestu_cipher_encoding encoding, kestu_cipher_form form,
                                kestu_cipher_flags flags, const zend_string* text) {
  size_t capacity, length;
  zend_string* result = result_room(direction, encoding, form, text, &capacity);
  kestu_cipher_detail detail;
  kestu_cipher_status status =
      direction->run_once(form, encoding, flags, ZSTR_VAL(text), ZSTR_LEN(text), ZSTR_VAL(key_text),
                          ZSTR_LEN(key_text), ZSTR_VAL(result), capacity + 1, &length, &detail);
  return finished(status, &detail, result, capacity, length);
}

/* The texts as the library's spans, or NULL with the TypeError thrown. */
static kestu_cipher_span* spans_of(HashTable* texts, uint32_t arg_num) {
  /* The spans only point into the strings of the array, so texts must stay alive and unchanged
     until the library has run. */
  kestu_cipher_span* spans = safe_emalloc(zend_hash_num_elements(texts), sizeof(kestu_cipher_span), 0);
  size_t i = 0;
  zval* value;
  ZEND_HASH_FOREACH_VAL(texts, value) {
    /* An element may be a PHP reference, as after $a[0] = &$s; the type test has to look at the
       value behind it. */
    ZVAL_DEREF(value);
    if (Z_TYPE_P(value) != IS_STRING) {
      zend_argument_type_error(arg_num, "must hold only strings, %s given", zend_zval_type_name(value));
      /* Spans already filled own nothing, so freeing the table is enough. */
      efree(spans);
      return NULL;
    }
    spans[i].data = Z_STRVAL_P(value);
    spans[i].length = Z_STRLEN_P(value);
    ++i;
  }
  ZEND_HASH_FOREACH_END();
  return spans;
}

/* Room for every result at once: the bounds summed, SIZE_MAX past size_t. */
static size_t batch_capacity(const kestu_php_direction* direction, kestu_cipher_encoding encoding,
                             kestu_cipher_form form, const kestu_cipher_span* spans, size_t count) {
  size_t capacity = 0;
  for (size_t i = 0; i < count; ++i) {
    size_t bound = direction->bound(form, encoding, spans[i].length);
    /* Compares before adding, because the sum itself could wrap to a small number and give a
       buffer too short for the results. */
    if (bound > SIZE_MAX - capacity) return SIZE_MAX;
    capacity += bound;
  }
  return capacity;
}

/* The key of the text at position `position` in the array's order. */
static void key_at(HashTable* texts, size_t position, zval* key) {
  size_t i = 0;
  zend_ulong number;
  zend_string* name;
  ZEND_HASH_FOREACH_KEY(texts, number, name) {
    if (i++ == position) {
      /* A NULL name marks an integer key. */
      if (name != NULL) {
        ZVAL_STR_COPY(key, name);
      } else {
        ZVAL_LONG(key, (zend_long)number);
      }
      return;
    }
  }
  ZEND_HASH_FOREACH_END();
  ZVAL_NULL(key);
}

/* The results under the texts' keys; the texts and results are in the same order. */
static void results_array(HashTable* texts, const char* out, const kestu_cipher_result* results,
                          zval* array) {
  /* Sized up front, so the array does not grow while it is filled. */
  array_init_size(array, zend_hash_num_elements(texts));
  HashTable* made = Z_ARRVAL_P(array);
  size_t i = 0;
  zend_ulong number;
  zend_string* name;
  ZEND_HASH_FOREACH_KEY(texts, number, name) {
    zval result;
    /* Copies the bytes out of the shared buffer, which the caller frees afterwards. */
    ZVAL_STRINGL_FAST(&result, out + results[i].offset, results[i].length);
    if (name != NULL) {
      /* The keys come from an existing array and cannot repeat, so the variant without a search
         for duplicates will do. */
      zend_hash_add_new(made, name, &result);
    } else {
      zend_hash_index_add_new(made, number, &result);
    }
    ++i;
  }
  ZEND_HASH_FOREACH_END();
}

/* Leaves either a filled return_value or a pending exception. Spans, output buffer and result
   records are all temporary and are freed on each path that allocated them. */
void kestu_php_run_batch(const kestu_php_direction* direction, const kestu_cipher_key* key,
                         kestu_cipher_encoding encoding, kestu_cipher_form form, kestu_cipher_flags flags,
                         HashTable* texts, uint32_t arg_num, zval* return_value) {
  size_t count = zend_hash_num_elements(texts);
  /* An empty batch returns an empty array without calling the library or allocating. The macro
     writes to the variable named return_value, so the parameter has to keep that name. */
  if (count == 0) {
    RETURN_EMPTY_ARRAY();
  }
  kestu_cipher_span* spans = spans_of(texts, arg_num);
  if (spans == NULL) return;
  size_t capacity = batch_capacity(direction, encoding, form, spans, count);
  /* The batch call gets the bare capacity with no room for a NUL, as the results are read back by
     offset and length. */
  char* out = safe_emalloc(capacity, 1, 0);
  kestu_cipher_result* results = safe_emalloc(count, sizeof(kestu_cipher_result), 0);
  size_t out_length;
  kestu_cipher_status status =
      direction->run_batch(key, form, flags, spans, count, out, capacity, &out_length, results);
  /* The library is done with the texts at this point; the results refer to out and not to the
     spans. */
  efree(spans);
  if (status != KESTU_CIPHER_OK) {
    /* Here the batch as a whole was refused, so there is no single text to name. A failure of one
       text is found in its own record below. */
    kestu_php_throw(status, NULL, NULL);
  } else {
    /* Finds the first failed text in array order. With statuses OK, OK, failed, failed, it stops
       at 2, and only that one is reported. */
    size_t failed = 0;
    while (failed < count && results[failed].status == KESTU_CIPHER_OK) ++failed;
    if (failed < count) {
      zval index;
      /* The library knows positions only; this turns one back into the array key the PHP caller
         knows. */
      key_at(texts, failed, &index);
      kestu_php_throw(results[failed].status, &results[failed].detail, &index);
      zval_ptr_dtor(&index);
    } else {
      results_array(texts, out, results, return_value);
    }
  }
  /* Released last, because both the exception's detail and the copied results are read from these
     buffers. */
  efree(results);
  efree(out);
}
