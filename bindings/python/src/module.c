/* The module kestu_cipher._native: encrypt and decrypt of one text under a
 * key text, the Key type, and the versions. */
#include "native.h"

/* One text under a key text, through the library's one-shot call. */
static PyObject* run_one(const text_calls* calls, const call_options* options, PyObject* text_value,
                         PyObject* key_value, const char* what) {
  /* The type of the text sets the encoding for both values: a str text needs a str key, a bytes
     text a bytes key. On a mismatch the key is the one reported, with the text named as what it
     should match. */
  int encoding = encoding_of(text_value, what);
  if (encoding < 0) return NULL;
  library_text text, key;
  if (library_text_read(&text, text_value, encoding, what, "the key") < 0) return NULL;
  if (library_text_read(&key, key_value, encoding, "the key", what) < 0) {
    /* Only text is released, as a failed read leaves key with nothing to release. */
    library_text_release(&text);
    return NULL;
  }
  /* The NULL key context sends run_text_call to the one-shot call. Both texts must outlive it,
     since a failure counts its offset in whichever of them the library names. */
  PyObject* result = run_text_call(calls, NULL, &key, options, encoding, &text);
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
  return run_one(&encryption_calls, &options, text, key, "the text");
}

static PyObject* module_decrypt(PyObject* module, PyObject* args, PyObject* kwargs) {
  static char* names[] = {"cipher_text", "key", "form", "lenient", "trim", NULL};
  PyObject *text, *key, *form = NULL;
  /* Strict and untrimmed unless asked otherwise, the same defaults as Key.decrypt. */
  int lenient = 0, trim = 0;
  call_options options;
  (void)module;
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, "OO|$Opp:decrypt", names, &text, &key, &form, &lenient,
                                   &trim) ||
      options_read_decrypt(&options, form, lenient, trim) < 0)
    return NULL;
  return run_one(&decryption_calls, &options, text, key, "the cipher text");
}

/* Both functions take kwargs as a third parameter, so METH_KEYWORDS has to stay in the flags
   beside the cast. */
static PyMethodDef module_methods[] = {
    {"encrypt", (PyCFunction)(void (*)(void))module_encrypt, METH_VARARGS | METH_KEYWORDS,
     "encrypt(text, key, *, form='command', escape=True)\n--\n\n"
     "The cipher text of text under key (see Key.encrypt)."},
    {"decrypt", (PyCFunction)(void (*)(void))module_decrypt, METH_VARARGS | METH_KEYWORDS,
     "decrypt(cipher_text, key, *, form='command', lenient=False, trim=False)\n--\n\n"
     "The plain text of cipher_text under key (see Key.decrypt)."},
    {NULL, NULL, 0, NULL}};

/* The -1 says the module keeps its state in C statics, here error_class, and not in memory of its
   own for each module object. */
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
  /* Done before the module exists, so no call can fail without the exception class being ready,
     and an import error here leaves no module to release. */
  if (errors_init() < 0) return NULL;
  PyObject* module = PyModule_Create(&module_definition);
  if (!module) return NULL;
  /* The chain stops at the first step that fails, with its exception set. Dropping the module then
     also drops what was already added to it. */
  if (key_type_init(module) < 0 ||
      PyModule_AddStringConstant(module, "library_version", kestu_cipher_version()) < 0 ||
      PyModule_AddStringConstant(module, "__version__", KESTU_CIPHER_PACKAGE_VERSION) < 0) {
    Py_DECREF(module);
    return NULL;
  }
  return module;
}
