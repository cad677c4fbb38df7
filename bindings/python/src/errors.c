/* Failures of the library as KestuCipherError, the class kestu_cipher._errors
 * defines, with the offset in the units of the caller's input. */
#include "native.h"

/* Turns a failed library status into a Python exception. errors_init loads the exception class
   into one static, and raise_library_error instantiates it, so PyInit__native runs errors_init
   first. On the way offset_object turns the library's byte offset into a character count for UTF-8
   input and leaves it in bytes for GBK. */
static PyObject* error_class;

int errors_init(void) {
  PyObject* module = PyImport_ImportModule("kestu_cipher._errors");
  if (!module) return -1;
  error_class = PyObject_GetAttrString(module, "KestuCipherError");
  Py_DECREF(module);
  return error_class ? 0 : -1;
}

/* The characters of UTF-8 `data` before byte `offset`: its bytes that do
   not continue a character. */
static size_t characters_before(const char* data, size_t length, size_t offset) {
  size_t count = 0;
  /* In the bytes C3 A9 61, which are two characters, offset 2 gives 1: A9 has the top bits 10 and
     is not counted. The test against length lets a NULL text of length 0 give 0. */
  for (size_t i = 0; i < offset && i < length; ++i) count += ((unsigned char)data[i] & 0xC0) != 0x80;
  return count;
}

static PyObject* offset_object(const kestu_cipher_detail* detail, kestu_cipher_encoding encoding,
                               const char* text, size_t text_length, const char* key, size_t key_length) {
  if (!detail || detail->input == KESTU_CIPHER_INPUT_NONE || detail->offset == KESTU_CIPHER_NO_OFFSET)
    Py_RETURN_NONE;
  size_t offset = detail->offset;
  if (encoding == KESTU_CIPHER_ENCODING_UTF8) {
    offset = detail->input == KESTU_CIPHER_INPUT_KEY ? characters_before(key, key_length, offset)
                                                     : characters_before(text, text_length, offset);
  }
  return PyLong_FromSize_t(offset);
}

PyObject* raise_library_error(kestu_cipher_status status, const kestu_cipher_detail* detail,
                              kestu_cipher_encoding encoding, const char* text, size_t text_length,
                              const char* key, size_t key_length, Py_ssize_t index) {
  PyObject* offset = offset_object(detail, encoding, text, text_length, key, key_length);
  if (!offset) return NULL;
  /* The comma expression takes a reference to None, so both branches own one and the release at
     the end fits either. */
  PyObject* index_object = index < 0 ? (Py_INCREF(Py_None), Py_None) : PyLong_FromSsize_t(index);
  PyObject* error = NULL;
  if (index_object) {
    /* If this call or the index object fails, error stays NULL and the exception that failure set
       is what the caller sees. */
    error = PyObject_CallFunction(error_class, "iiOOss", (int)status, detail ? (int)detail->input : 0, offset,
                                  index_object, encoding == KESTU_CIPHER_ENCODING_UTF8 ? "character" : "byte",
                                  kestu_cipher_status_text(status));
  }
  if (error) {
    PyErr_SetObject(error_class, error);
    Py_DECREF(error);
  }
  Py_DECREF(offset);
  Py_XDECREF(index_object);
  return NULL;
}
