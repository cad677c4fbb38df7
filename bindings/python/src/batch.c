/* The batch calls: the texts of an iterable through the library's batch
 * calls, a chunk at a time, so memory stays bounded whatever the count. */
#include <stdint.h>

#include "native.h"

enum { BATCH_CHUNK = 4096 };

typedef kestu_cipher_status (*batch_call)(const kestu_cipher_key*, kestu_cipher_form, kestu_cipher_flags,
                                          const kestu_cipher_span*, size_t, char*, size_t, size_t*,
                                          kestu_cipher_result*);

/* Memory reused by every chunk of one batch. */
typedef struct {
  kestu_cipher_span* spans;
  kestu_cipher_result* outcomes;
  scratch utf8; /* the chunk's str texts as UTF-8 */
  scratch out;  /* the chunk's results */
} batch_memory;

/* Points spans at the texts items[first .. first+count); 0, or -1 with an
   exception set. */
static int chunk_texts(batch_memory* memory, PyObject* items, Py_ssize_t first, size_t count,
                       kestu_cipher_encoding encoding, const char* what) {
  size_t used = 0;
  for (size_t i = 0; i < count; ++i) {
    library_text text;
    PyObject* item = PyList_GetItem(items, first + (Py_ssize_t)i);
    if (!item) return -1;
    if (encoding == KESTU_CIPHER_ENCODING_GBK) {
      /* bytes are read in place: the list holds them. */
      if (library_text_read(&text, item, encoding, what, "the key") < 0) return -1;
      memory->spans[i].data = text.data;
      memory->spans[i].length = text.length;
      continue;
    }
    if (!PyUnicode_Check(item)) {
      raise_type_error(item, "%s must be str, as the key is", what);
      return -1;
    }
    size_t start;
    if (utf8_append(&memory->utf8, &used, item, &start) < 0) return -1;
    /* An offset until every text is in: the memory may move as it grows. */
    memory->spans[i].data = (const char*)(uintptr_t)start;
    memory->spans[i].length = used - start;
  }
  if (encoding == KESTU_CIPHER_ENCODING_UTF8)
    for (size_t i = 0; i < count; ++i)
      memory->spans[i].data = memory->utf8.data + (uintptr_t)memory->spans[i].data;
  return 0;
}

/* Runs one chunk and puts its results into results[first ..]; 0, or -1
   with an exception set (KestuCipherError for its first failing text). */
static int run_chunk(batch_memory* memory, const kestu_cipher_key* key, batch_call call, bound_call bound,
                     const call_options* options, kestu_cipher_encoding encoding, PyObject* results,
                     Py_ssize_t first, size_t count) {
  size_t needed = 0;
  for (size_t i = 0; i < count; ++i) {
    size_t one = bound(options->form, encoding, memory->spans[i].length);
    needed = one > SIZE_MAX - needed ? SIZE_MAX : needed + one;
  }
  kestu_cipher_status status = KESTU_CIPHER_ERROR_OUTPUT_TOO_SMALL;
  size_t length = 0;
  for (int attempt = 0; attempt < 2 && status == KESTU_CIPHER_ERROR_OUTPUT_TOO_SMALL; ++attempt) {
    if (scratch_reserve(&memory->out, needed, 0) < 0) return -1;
    PyThreadState* unlocked = unlock_for(memory->out.capacity);
    status = call(key, options->form, options->flags, memory->spans, count, memory->out.data,
                  memory->out.capacity, &length, memory->outcomes);
    relock(unlocked);
    needed = length;
  }
  if (status != KESTU_CIPHER_OK) {
    raise_library_error(status, NULL, encoding, NULL, 0, NULL, 0, -1);
    return -1;
  }
  for (size_t i = 0; i < count; ++i) {
    const kestu_cipher_result* outcome = &memory->outcomes[i];
    if (outcome->status != KESTU_CIPHER_OK) {
      raise_library_error(outcome->status, &outcome->detail, encoding, memory->spans[i].data,
                          memory->spans[i].length, NULL, 0, first + (Py_ssize_t)i);
      return -1;
    }
    PyObject* result = result_object(memory->out.data + outcome->offset, outcome->length, encoding);
    if (!result || PyList_SetItem(results, first + (Py_ssize_t)i, result) < 0) return -1;
  }
  return 0;
}

PyObject* run_batch(const kestu_cipher_key* key, int encrypting, const call_options* options,
                    kestu_cipher_encoding encoding, PyObject* values) {
  if (PyUnicode_Check(values) || PyBytes_Check(values))
    return raise_type_error(values, "a batch is an iterable of texts, such as a list");
  /* A list of our own: the caller's cannot change under the calls. */
  PyObject* items = PySequence_List(values);
  if (!items) return NULL;
  Py_ssize_t count = PyList_Size(items);
  PyObject* results = PyList_New(count);
  size_t chunk = count < BATCH_CHUNK ? (size_t)count : BATCH_CHUNK;
  batch_memory memory = {PyMem_Calloc(chunk ? chunk : 1, sizeof(kestu_cipher_span)),
                         PyMem_Calloc(chunk ? chunk : 1, sizeof(kestu_cipher_result))};
  scratch_init(&memory.utf8);
  scratch_init(&memory.out);
  if (results && (!memory.spans || !memory.outcomes)) {
    PyErr_NoMemory();
    Py_CLEAR(results);
  }
  const char* what = encrypting ? "every text" : "every cipher text";
  batch_call call = encrypting ? kestu_cipher_key_encrypt_batch : kestu_cipher_key_decrypt_batch;
  bound_call bound = encrypting ? kestu_cipher_encrypt_bound : kestu_cipher_decrypt_bound;
  for (Py_ssize_t first = 0; results && first < count; first += (Py_ssize_t)chunk) {
    size_t here = (size_t)(count - first) < chunk ? (size_t)(count - first) : chunk;
    if (chunk_texts(&memory, items, first, here, encoding, what) < 0 ||
        run_chunk(&memory, key, call, bound, options, encoding, results, first, here) < 0)
      Py_CLEAR(results);
  }
  PyMem_Free(memory.spans);
  PyMem_Free(memory.outcomes);
  scratch_release(&memory.utf8);
  scratch_release(&memory.out);
  Py_DECREF(items);
  return results;
}
