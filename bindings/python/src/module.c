/* The module kestu_cipher._native: encrypt and decrypt of one text under a
 * key text, the Key type, and the versions. */
#include "native.h"

typedef kestu_cipher_status (*one_shot_call)(kestu_cipher_form, kestu_cipher_encoding, kestu_cipher_flags,
                                             const char*, size_t, const char*, size_t, char*, size_t, size_t*,
                                             kestu_cipher_detail*);

/* One text under a key text through the library's one-shot call with flags,
   which keeps the thread's last derived keys. */
static PyObject* run_one(one_shot_call one_shot, bound_call bound, const call_options* options,
                         PyObject* text_value, PyObject* key_value, const char* what) {
  int encoding = encoding_of(text_value, what);
  if (encoding < 0) return NULL;
  library_text text, key;
  if (library_text_read(&text, text_value, encoding, what, "the key") < 0) return NULL;
  if (library_text_read(&key, key_value, encoding, "the key", what) < 0) {
    library_text_release(&text);
    return NULL;
  }
  PyObject* result = NULL;
  scratch out;
  scratch_init(&out);
  /* The bound is always enough; should a result ever be longer, the
     library says how long and the call runs once more. */
  size_t needed = bound(options->form, encoding, text.length);
  kestu_cipher_status status = KESTU_CIPHER_ERROR_OUTPUT_TOO_SMALL;
  size_t length = 0;
  kestu_cipher_detail detail = {KESTU_CIPHER_INPUT_NONE, 0};
  for (int attempt = 0; attempt < 2 && status == KESTU_CIPHER_ERROR_OUTPUT_TOO_SMALL; ++attempt) {
    if (scratch_reserve(&out, needed, 0) < 0) goto done;
    PyThreadState* unlocked = unlock_for(out.capacity);
    status = one_shot(options->form, encoding, options->flags, text.data, text.length, key.data, key.length,
                      out.data, out.capacity, &length, &detail);
    relock(unlocked);
    needed = length;
  }
  result = status == KESTU_CIPHER_OK ? result_object(out.data, length, encoding)
                                     : raise_library_error(status, &detail, encoding, text.data, text.length,
                                                           key.data, key.length, -1);
done:
  scratch_release(&out);
  library_text_release(&text);
  library_text_release(&key);
  return result;
}

static PyObject* module_encrypt(PyObject* module, PyObject* args, PyObject* kwargs) {
  static char* names[] = {"text", "key", "form", "escape", NULL};
  PyObject *text, *key, *form = NULL;
  int escape = 1;
  call_options options;
  (void)module;
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, "OO|$Op:encrypt", names, &text, &key, &form, &escape) ||
      options_read(&options, form, escape) < 0)
    return NULL;
  return run_one(kestu_cipher_encrypt_with_flags, kestu_cipher_encrypt_bound, &options, text, key,
                 "the text");
}

static PyObject* module_decrypt(PyObject* module, PyObject* args, PyObject* kwargs) {
  static char* names[] = {"cipher_text", "key", "form", "lenient", "trim", NULL};
  PyObject *text, *key, *form = NULL;
  int lenient = 0, trim = 0;
  call_options options;
  (void)module;
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, "OO|$Opp:decrypt", names, &text, &key, &form, &lenient,
                                   &trim) ||
      options_read_decrypt(&options, form, lenient, trim) < 0)
    return NULL;
  return run_one(kestu_cipher_decrypt_with_flags, kestu_cipher_decrypt_bound, &options, text, key,
                 "the cipher text");
}

static PyMethodDef module_methods[] = {
    {"encrypt", (PyCFunction)(void (*)(void))module_encrypt, METH_VARARGS | METH_KEYWORDS,
     "encrypt(text, key, *, form='command', escape=True)\n--\n\n"
     "The cipher text of text under key (see Key.encrypt)."},
    {"decrypt", (PyCFunction)(void (*)(void))module_decrypt, METH_VARARGS | METH_KEYWORDS,
     "decrypt(cipher_text, key, *, form='command', lenient=False, trim=False)\n--\n\n"
     "The plain text of cipher_text under key (see Key.decrypt)."},
    {NULL, NULL, 0, NULL}};

static struct PyModuleDef module_definition = {PyModuleDef_HEAD_INIT,
                                               "kestu_cipher._native",
                                               "The kestu-cipher library's calls for kestu_cipher.",
                                               -1,
                                               module_methods,
                                               NULL,
                                               NULL,
                                               NULL,
                                               NULL};

PyMODINIT_FUNC PyInit__native(void) {
  if (errors_init() < 0) return NULL;
  PyObject* module = PyModule_Create(&module_definition);
  if (!module) return NULL;
  if (key_type_init(module) < 0 ||
      PyModule_AddStringConstant(module, "library_version", kestu_cipher_version()) < 0 ||
      PyModule_AddStringConstant(module, "__version__", KESTU_CIPHER_PACKAGE_VERSION) < 0) {
    Py_DECREF(module);
    return NULL;
  }
  return module;
}
