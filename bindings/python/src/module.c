/* The module kestu_cipher._native: encrypt and decrypt of one text under a
 * key text, the Key type, and the versions. */
#include "native.h"

/* Under a key context made for this call: for the flags, which the
   one-shot calls do not take, and for a failure's detail, which they do
   not give. */
static PyObject* run_with_new_key(key_call call, bound_call bound, const call_options* options,
                                  kestu_cipher_encoding encoding, const library_text* text,
                                  const library_text* key_text) {
  kestu_cipher_key* key = NULL;
  kestu_cipher_detail detail;
  kestu_cipher_status status;
  PyThreadState* unlocked = PyEval_SaveThread();
  status = kestu_cipher_key_new(encoding, key_text->data, key_text->length, &key, &detail);
  PyEval_RestoreThread(unlocked);
  if (status != KESTU_CIPHER_OK)
    return raise_library_error(status, &detail, encoding, NULL, 0, key_text->data, key_text->length, -1);
  PyObject* result = run_key_call(key, call, bound, options, encoding, text);
  kestu_cipher_key_free(key);
  return result;
}

typedef kestu_cipher_status (*one_shot_call)(kestu_cipher_form, kestu_cipher_encoding, const char*, size_t,
                                             const char*, size_t, char*, size_t, size_t*);

/* The one-shot call of the library when it can serve (no flags), else, or
   when it fails, the same call under a key context. */
static PyObject* run_one(one_shot_call one_shot, key_call call, bound_call bound, const call_options* options,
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
  if (options->flags == KESTU_CIPHER_FLAG_NONE) {
    scratch out;
    scratch_init(&out);
    if (scratch_reserve(&out, bound(options->form, encoding, text.length), 0) == 0) {
      size_t length = 0;
      kestu_cipher_status status;
      PyThreadState* unlocked = PyEval_SaveThread();
      status = one_shot(options->form, encoding, text.data, text.length, key.data, key.length, out.data,
                        out.capacity, &length);
      PyEval_RestoreThread(unlocked);
      if (status == KESTU_CIPHER_OK) result = result_object(out.data, length, encoding);
    }
    scratch_release(&out);
    if (result || PyErr_Occurred()) goto done;
  }
  result = run_with_new_key(call, bound, options, encoding, &text, &key);
done:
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
  return run_one(kestu_cipher_encrypt, kestu_cipher_key_encrypt, kestu_cipher_encrypt_bound, &options, text,
                 key, "the text");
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
  return run_one(kestu_cipher_decrypt, kestu_cipher_key_decrypt, kestu_cipher_decrypt_bound, &options, text,
                 key, "the cipher text");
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
