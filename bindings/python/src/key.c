/* The Key type: a key text checked and derived once, for any number of texts
 * and threads. The library's context lives until the last call that uses it
 * has returned: close() while calls run (on other threads, the interpreter
 * lock released) only marks it closed, and the last call out frees it. */
#include "native.h"

/* Wraps one library key context as a Python object and counts the calls that use it. The encrypt
   and decrypt methods parse their arguments into call_options, then key_single or key_batch
   brackets the library work with key_enter and key_leave. The encoding, fixed in key_new by the
   type of the key, decides whether later texts must be str or bytes. The context is freed by
   close() or by the last key_leave after it, and at deallocation if the Key was never closed. */
typedef struct {
  PyObject ob_base;         /* what PyObject_HEAD declares */
  kestu_cipher_key* handle; /* NULL once freed */
  kestu_cipher_encoding encoding;
  /* Set by close() and never cleared. From then on key_enter refuses, though handle may still
     serve calls that entered earlier. */
  int closed;
  /* Calls using handle now. It and `closed` change only while the
     interpreter lock is held, which makes them safe without a lock of their
     own (the limited API serves no build without that lock). */
  Py_ssize_t calls;
} key_object;

/* The context for one call, or NULL with ValueError set once closed; each
   call that got one ends with key_leave. The call holds a reference to the
   Key too, so it cannot be collected under the call. */
static const kestu_cipher_key* key_enter(key_object* self) {
  if (self->closed) {
    PyErr_SetString(PyExc_ValueError, "the key is closed");
    return NULL;
  }
  Py_INCREF(self);
  ++self->calls;
  return self->handle;
}

/* Runs only with no call inside: key_leave and key_close test the count, and key_dealloc cannot
   run while a call holds its reference. Clearing the field keeps the freed pointer from being
   passed on when key_dealloc comes here after a close(). */
static void key_free_handle(key_object* self) {
  kestu_cipher_key_free(self->handle);
  self->handle = NULL;
}

/* With two calls running when close() comes, the first leave brings calls to 1 and frees nothing;
   the second brings it to 0 and frees the handle. */
static void key_leave(key_object* self) {
  if (--self->calls == 0 && self->closed) key_free_handle(self);
  /* This comes last, since dropping the reference may deallocate self, after which no field may be
     read. */
  Py_DECREF(self);
}

/* Does all the work that can fail on the key text before it allocates the object, so a Key that
   Python code gets to see has a handle until it is closed. */
static PyObject* key_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
  static char* names[] = {"key", NULL};
  PyObject* value;
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O:Key", names, &value)) return NULL;
  int encoding = encoding_of(value, "the key");
  if (encoding < 0) return NULL;
  library_text text;
  if (library_text_read(&text, value, encoding, "the key", "the key") < 0) return NULL;
  kestu_cipher_key* handle = NULL;
  kestu_cipher_detail detail;
  kestu_cipher_status status;
  /* A key text of 4096 bytes or more is derived with the interpreter lock released. The arguments
     hold the Python object meanwhile, so text.data stays readable. */
  PyThreadState* unlocked = unlock_for(text.length);
  status = kestu_cipher_key_new(encoding, text.data, text.length, &handle, &detail);
  relock(unlocked);
  if (status != KESTU_CIPHER_OK) {
    /* Must come before the release of text: for a str key the offset is counted in characters by
       reading text.data. There is no text to encipher yet, hence NULL and 0, and -1 because this
       is no batch. */
    raise_library_error(status, &detail, encoding, NULL, 0, text.data, text.length, -1);
    library_text_release(&text);
    return NULL;
  }
  library_text_release(&text);
  /* The limited API hides the fields of a type object, so the allocator is fetched as a slot. */
  allocfunc allocate = (allocfunc)PyType_GetSlot(type, Py_tp_alloc);
  key_object* self = (key_object*)allocate(type, 0);
  if (!self) {
    /* No object owns the handle yet, so it has to be freed here. */
    kestu_cipher_key_free(handle);
    return NULL;
  }
  self->handle = handle;
  self->encoding = encoding;
  self->closed = 0;
  self->calls = 0;
  return (PyObject*)self;
}

static void key_dealloc(key_object* self) {
  PyTypeObject* type = Py_TYPE(self);
  key_free_handle(self);
  freefunc release = (freefunc)PyType_GetSlot(type, Py_tp_free);
  release(self);
  /* An instance of a heap type holds a reference to its type. It is dropped last, through the
     pointer read at the start, because self is already gone. */
  Py_DECREF(type);
}

/* Reads the text before it enters the key, so a value of the wrong kind raises TypeError even on a
   closed Key, and that early return needs no key_leave. */
static PyObject* key_single(key_object* self, const text_calls* calls, const call_options* options,
                            PyObject* value, const char* what) {
  library_text text;
  if (library_text_read(&text, value, self->encoding, what, "the key") < 0) return NULL;
  PyObject* result = NULL;
  const kestu_cipher_key* key = key_enter(self);
  if (key) {
    result = run_text_call(calls, key, NULL, options, self->encoding, &text);
    key_leave(self);
  }
  library_text_release(&text);
  return result;
}

/* Enters before run_batch reads values, because iterating them can run Python code that calls
   close() on this same Key; the count then keeps the handle until key_leave. Success and failure
   both pass through that one leave. */
static PyObject* key_batch(key_object* self, int encrypting, const call_options* options, PyObject* values) {
  const kestu_cipher_key* key = key_enter(self);
  if (!key) return NULL;
  PyObject* result = run_batch(key, encrypting, options, self->encoding, values);
  key_leave(self);
  return result;
}

static PyObject* key_encrypt(key_object* self, PyObject* args, PyObject* kwargs) {
  static char* names[] = {"text", "form", "escape", NULL};
  PyObject *text, *form = NULL;
  int escape = 1;
  call_options options;
  /* What follows $ is keyword-only, and p stores the truth of any object as 0 or 1. options is
     filled only when parsing succeeded, and form is still NULL if the caller left it out. */
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O|$Op:encrypt", names, &text, &form, &escape) ||
      options_read(&options, form, escape) < 0)
    return NULL;
  return key_single(self, &encryption_calls, &options, text, "the text");
}

static PyObject* key_decrypt(key_object* self, PyObject* args, PyObject* kwargs) {
  static char* names[] = {"cipher_text", "form", "lenient", "trim", NULL};
  PyObject *text, *form = NULL;
  /* Both are off by default, which means strict decryption that keeps the spaces at both ends. */
  int lenient = 0, trim = 0;
  call_options options;
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O|$Opp:decrypt", names, &text, &form, &lenient, &trim) ||
      options_read_decrypt(&options, form, lenient, trim) < 0)
    return NULL;
  return key_single(self, &decryption_calls, &options, text, "the cipher text");
}

static PyObject* key_encrypt_batch(key_object* self, PyObject* args, PyObject* kwargs) {
  static char* names[] = {"texts", "form", "escape", NULL};
  PyObject *texts, *form = NULL;
  int escape = 1;
  call_options options;
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O|$Op:encrypt_batch", names, &texts, &form, &escape) ||
      options_read(&options, form, escape) < 0)
    return NULL;
  /* The 1 makes run_batch pick the encryption call together with its matching bound. One set of
     options serves every text of the batch. */
  return key_batch(self, 1, &options, texts);
}

static PyObject* key_decrypt_batch(key_object* self, PyObject* args, PyObject* kwargs) {
  static char* names[] = {"cipher_texts", "form", "lenient", "trim", NULL};
  PyObject *texts, *form = NULL;
  int lenient = 0, trim = 0;
  call_options options;
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O|$Opp:decrypt_batch", names, &texts, &form, &lenient,
                                   &trim) ||
      options_read_decrypt(&options, form, lenient, trim) < 0)
    return NULL;
  /* The 0 picks the decryption call and its bound. */
  return key_batch(self, 0, &options, texts);
}

static PyObject* key_close(key_object* self, PyObject* unused) {
  (void)unused;
  self->closed = 1;
  /* While calls are running the handle is left alone, and the last key_leave frees it. */
  if (self->calls == 0) key_free_handle(self);
  Py_RETURN_NONE;
}

/* Gives the with statement a new reference to the same Key. The closed mark is not tested here, so
   a closed Key raises ValueError at its first call inside the block. */
static PyObject* key_enter_block(key_object* self, PyObject* unused) {
  (void)unused;
  Py_INCREF(self);
  return (PyObject*)self;
}

static PyObject* key_exit_block(key_object* self, PyObject* args) {
  (void)args;
  /* The None that key_close returns is false, so an exception raised inside the with block carries
     on to the caller. */
  return key_close(self, NULL);
}

/* Key[str] and Key[bytes] in annotations evaluated at run time. */
static PyObject* key_class_getitem(PyObject* type, PyObject* item) {
  (void)item;
  Py_INCREF(type);
  return type;
}

/* Reads only what key_new stored, never the handle, so it still answers after close(). */
static PyObject* key_encoding(key_object* self, void* unused) {
  (void)unused;
  return PyUnicode_FromString(self->encoding == KESTU_CIPHER_ENCODING_GBK ? "gbk" : "utf-8");
}

static PyObject* key_repr(key_object* self) {
  return PyUnicode_FromFormat("<kestu_cipher.Key %s%s>",
                              self->encoding == KESTU_CIPHER_ENCODING_GBK ? "gbk" : "utf-8",
                              self->closed ? ", closed" : "");
}

/* The cast through a plain function pointer lets functions with a key_object self or a third
   kwargs parameter fit the PyCFunction field. The interpreter chooses the signature by the flags,
   so they must match the function: METH_KEYWORDS for those that take kwargs. */
#define KEY_METHOD(name, function, flags, doc) \
  { name, (PyCFunction)(void (*)(void))function, flags, doc }

static PyMethodDef key_methods[] = {
    KEY_METHOD("encrypt", key_encrypt, METH_VARARGS | METH_KEYWORDS,
               "encrypt($self, text, *, form='command', escape=True)\n--\n\n"
               "The cipher text of text. escape=False gives plain Base64 in the command form:\n"
               "what a script's Decryption(a,b) reads."),
    KEY_METHOD("decrypt", key_decrypt, METH_VARARGS | METH_KEYWORDS,
               "decrypt($self, cipher_text, *, form='command', lenient=False, trim=False)\n--\n\n"
               "The plain text of cipher_text, exactly as it was enciphered. Strict unless\n"
               "lenient=True: a text this library's encryption never gives under this key\n"
               "raises KestuCipherError (Status.UNDECODABLE); lenient gives what the plugin\n"
               "delivers for it. trim=True (command form) drops the spaces at both ends, as\n"
               "a script's Decryption(a,b) does."),
    KEY_METHOD("encrypt_batch", key_encrypt_batch, METH_VARARGS | METH_KEYWORDS,
               "encrypt_batch($self, texts, *, form='command', escape=True)\n--\n\n"
               "encrypt() of every text of an iterable, as a list; the first failing text\n"
               "raises KestuCipherError with its index."),
    KEY_METHOD("decrypt_batch", key_decrypt_batch, METH_VARARGS | METH_KEYWORDS,
               "decrypt_batch($self, cipher_texts, *, form='command', lenient=False, trim=False)\n--\n\n"
               "decrypt() of every cipher text of an iterable, as a list; the first failing\n"
               "text raises KestuCipherError with its index."),
    KEY_METHOD("close", key_close, METH_NOARGS,
               "close($self)\n--\n\nReleases the key once the calls still running with it end; later calls\n"
               "raise ValueError."),
    KEY_METHOD("__enter__", key_enter_block, METH_NOARGS, NULL),
    KEY_METHOD("__exit__", key_exit_block, METH_VARARGS, NULL),
    KEY_METHOD("__class_getitem__", key_class_getitem, METH_O | METH_CLASS, NULL),
    {NULL, NULL, 0, NULL}};

/* The NULL after the getter is the setter, which makes the property read-only. */
static PyGetSetDef key_properties[] = {
    {"encoding", (getter)key_encoding, NULL, "'utf-8' for a key given as str, 'gbk' for one given as bytes.",
     NULL},
    {NULL, NULL, NULL, NULL, NULL}};

/* There is no Py_tp_init slot: all setup happens in key_new, so calling __init__ again cannot
   replace the handle of a live Key. */
static PyType_Slot key_slots[] = {
    {Py_tp_new, (void*)key_new},
    {Py_tp_dealloc, (void*)key_dealloc},
    {Py_tp_methods, key_methods},
    {Py_tp_getset, key_properties},
    {Py_tp_repr, (void*)key_repr},
    {Py_tp_doc, (void*)"Key(key)\n--\n\n"
                       "A key text checked and derived once, for any number of texts, from any\n"
                       "number of threads at once. Key('...') takes and gives str; Key(b'...')\n"
                       "takes and gives bytes (GBK). close() or the end of a with block releases it."},
    {0, NULL}};

/* The default flags leave out subclassing and garbage collector tracking. The latter fits as long
   as key_object holds no references to other Python objects. */
static PyType_Spec key_spec = {"kestu_cipher.Key", sizeof(key_object), 0, Py_TPFLAGS_DEFAULT, key_slots};

int key_type_init(PyObject* module) {
  PyObject* type = PyType_FromSpec(&key_spec);
  if (!type) return -1;
  /* The module takes the reference when it succeeds. */
  if (PyModule_AddObject(module, "Key", type) < 0) {
    Py_DECREF(type);
    return -1;
  }
  return 0;
}
