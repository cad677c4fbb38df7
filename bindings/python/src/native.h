/* What the parts of the extension kestu_cipher._native share. It is built for
 * CPython's limited API (Py_LIMITED_API, set by setup.py) and calls the
 * library through its C API alone. */
#ifndef KESTU_CIPHER_NATIVE_H
#define KESTU_CIPHER_NATIVE_H

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "kestu_cipher.h"

/* --- scratch.c: memory for one call, on the stack when it is small. --- */

enum { SCRATCH_LOCAL_BYTES = 2048 };

typedef struct {
  char* data;
  size_t capacity;
  char* heap; /* what data points to once it outgrew `local`, else NULL */
  union {
    char bytes[SCRATCH_LOCAL_BYTES];
    Py_UCS4 characters[SCRATCH_LOCAL_BYTES / sizeof(Py_UCS4)];
  } local;
} scratch;

void scratch_init(scratch* memory);
/* Makes room for `size` bytes, keeping the first `keep`; 0, or -1 with
   MemoryError set. */
int scratch_reserve(scratch* memory, size_t size, size_t keep);
void scratch_release(scratch* memory);

/* --- texts.c: the texts and results as the library takes and gives them. --- */

/* A text or key as the library reads it: bytes as they are (GBK), a str as
   its UTF-8. `data` stays valid while the Python object and `memory` live. */
typedef struct {
  const char* data;
  size_t length;
  scratch memory;
} library_text;

/* Raises TypeError "<format>, not <the type of value>"; returns NULL. */
PyObject* raise_type_error(PyObject* value, const char* format, ...);
/* The encoding a str or bytes object is passed in; -1 with TypeError set
   for anything else. `what` names it in the message. */
int encoding_of(PyObject* value, const char* what);
/* Reads value into text; 0, or -1 with an exception set (TypeError when
   value is not of the kind `encoding` says, which `like` has: "the %s must
   be str, as %s is"). On failure text needs no release. */
int library_text_read(library_text* text, PyObject* value, kestu_cipher_encoding encoding, const char* what,
                      const char* like);
void library_text_release(library_text* text);
/* Appends the UTF-8 of a str to the first *used bytes of `memory`: *start
   is where it begins, *used where it ends. 0, or -1 with an exception set. */
int utf8_append(scratch* memory, size_t* used, PyObject* value, size_t* start);
/* The result object: str from UTF-8, bytes from GBK. */
PyObject* result_object(const char* data, size_t length, kestu_cipher_encoding encoding);

/* --- options.c: the keyword options of every call. --- */

typedef struct {
  kestu_cipher_form form;
  kestu_cipher_flags flags;
} call_options;

/* form="command"|"raw", then the flags of one direction: escape for
   encryption, lenient and trim for decryption. */
int options_read(call_options* options, PyObject* form, int escape);
int options_read_decrypt(call_options* options, PyObject* form, int lenient, int trim);

/* --- errors.c: KestuCipherError, the Python class of kestu_cipher._errors. --- */

int errors_init(void);
/* Raises KestuCipherError for a failed status; `detail` may be NULL (a
   status about the call). Offsets become characters for a str input (whose
   UTF-8 `text` or `key` holds) and None where the library gives none.
   index < 0: not a batch. Returns NULL. */
PyObject* raise_library_error(kestu_cipher_status status, const kestu_cipher_detail* detail,
                              kestu_cipher_encoding encoding, const char* text, size_t text_length,
                              const char* key, size_t key_length, Py_ssize_t index);

/* --- calls.c: one text through the library, the interpreter lock released. --- */

/* The interpreter lock is released around the library's work when the
   work is large: from UNLOCK_FROM bytes of results' room on. A shorter call
   takes less time than the lock's hand-over to a waiting thread, and
   releasing it for each one made many threads sharing a Key slower together
   than one thread alone. */
#define UNLOCK_FROM 4096
static inline PyThreadState* unlock_for(size_t room) {
  return room >= UNLOCK_FROM ? PyEval_SaveThread() : NULL;
}
static inline void relock(PyThreadState* unlocked) {
  if (unlocked) PyEval_RestoreThread(unlocked);
}

typedef size_t (*bound_call)(kestu_cipher_form, kestu_cipher_encoding, size_t);

/* The library's calls for one text in one direction: under a key context,
   and one-shot under a key text (which keeps the thread's last keys). */
typedef struct {
  kestu_cipher_status (*with_key)(const kestu_cipher_key*, kestu_cipher_form, kestu_cipher_flags, const char*,
                                  size_t, char*, size_t, size_t*, kestu_cipher_detail*);
  kestu_cipher_status (*one_shot)(kestu_cipher_form, kestu_cipher_encoding, kestu_cipher_flags, const char*,
                                  size_t, const char*, size_t, char*, size_t, size_t*, kestu_cipher_detail*);
  bound_call bound;
} text_calls;
extern const text_calls encryption_calls, decryption_calls;

/* One text under `key`, or when it is NULL under `key_text`: the result
   object, or NULL with the exception set. */
PyObject* run_text_call(const text_calls* calls, const kestu_cipher_key* key, const library_text* key_text,
                        const call_options* options, kestu_cipher_encoding encoding,
                        const library_text* text);

/* --- key.c: the Key type. --- */

/* Adds the type Key to the module. */
int key_type_init(PyObject* module);

/* --- batch.c: the batch methods of Key. --- */

/* Every text of `values` (an iterable, not one str or bytes) under key:
   the list of results, or NULL with the exception set. */
PyObject* run_batch(const kestu_cipher_key* key, int encrypting, const call_options* options,
                    kestu_cipher_encoding encoding, PyObject* values);

#endif
