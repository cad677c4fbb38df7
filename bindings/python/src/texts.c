/* Texts as the library takes them and results as Python gets them: bytes are
 * the GBK bytes a script holds and pass as they are; a str passes as UTF-8. */
#include <stdarg.h>

#include "native.h"

static const char* kind_name(kestu_cipher_encoding encoding) {
  return encoding == KESTU_CIPHER_ENCODING_GBK ? "bytes" : "str";
}

PyObject* raise_type_error(PyObject* value, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  PyObject* expected = PyUnicode_FromFormatV(format, arguments);
  va_end(arguments);
  /* The limited API shows no type's name but through its attribute. */
  PyObject* name = PyObject_GetAttrString((PyObject*)Py_TYPE(value), "__name__");
  if (expected && name) PyErr_Format(PyExc_TypeError, "%U, not %U", expected, name);
  Py_XDECREF(expected);
  Py_XDECREF(name);
  return NULL;
}

int encoding_of(PyObject* value, const char* what) {
  if (PyUnicode_Check(value)) return KESTU_CIPHER_ENCODING_UTF8;
  if (PyBytes_Check(value)) return KESTU_CIPHER_ENCODING_GBK;
  raise_type_error(value, "%s must be str or bytes", what);
  return -1;
}

/* Encodes count characters as UTF-8 over their own UCS-4 copy, returning the
   bytes written. Going forward is safe: no character takes more than the
   four bytes it was read from. A lone surrogate is written as the three
   bytes it would have, which the library refuses as invalid UTF-8 at its
   place. */
static size_t utf8_in_place(Py_UCS4* characters, Py_ssize_t count) {
  unsigned char* out = (unsigned char*)characters;
  size_t written = 0;
  for (Py_ssize_t i = 0; i < count; ++i) {
    Py_UCS4 c = characters[i];
    if (c < 0x80) {
      out[written++] = (unsigned char)c;
    } else if (c < 0x800) {
      out[written++] = (unsigned char)(0xC0 | c >> 6);
      out[written++] = (unsigned char)(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out[written++] = (unsigned char)(0xE0 | c >> 12);
      out[written++] = (unsigned char)(0x80 | (c >> 6 & 0x3F));
      out[written++] = (unsigned char)(0x80 | (c & 0x3F));
    } else {
      out[written++] = (unsigned char)(0xF0 | c >> 18);
      out[written++] = (unsigned char)(0x80 | (c >> 12 & 0x3F));
      out[written++] = (unsigned char)(0x80 | (c >> 6 & 0x3F));
      out[written++] = (unsigned char)(0x80 | (c & 0x3F));
    }
  }
  return written;
}

int utf8_append(scratch* memory, size_t* used, PyObject* value, size_t* start) {
  Py_ssize_t count = PyUnicode_GetLength(value);
  if (count < 0) return -1;
  /* The UCS-4 copy needs its alignment. */
  size_t at = (*used + sizeof(Py_UCS4) - 1) / sizeof(Py_UCS4) * sizeof(Py_UCS4);
  if ((size_t)count > ((size_t)PY_SSIZE_T_MAX - at) / sizeof(Py_UCS4)) {
    PyErr_NoMemory();
    return -1;
  }
  if (scratch_reserve(memory, at + (size_t)count * sizeof(Py_UCS4), *used) < 0) return -1;
  Py_UCS4* characters = (Py_UCS4*)(memory->data + at);
  if (count > 0 && !PyUnicode_AsUCS4(value, characters, count, 0)) return -1;
  *start = at;
  *used = at + utf8_in_place(characters, count);
  return 0;
}

int library_text_read(library_text* text, PyObject* value, kestu_cipher_encoding encoding, const char* what,
                      const char* like) {
  scratch_init(&text->memory);
  if (encoding == KESTU_CIPHER_ENCODING_GBK && PyBytes_Check(value)) {
    char* data;
    Py_ssize_t length;
    if (PyBytes_AsStringAndSize(value, &data, &length) < 0) return -1;
    text->data = data;
    text->length = (size_t)length;
    return 0;
  }
  if (encoding == KESTU_CIPHER_ENCODING_UTF8 && PyUnicode_Check(value)) {
    size_t used = 0, start;
    if (utf8_append(&text->memory, &used, value, &start) < 0) {
      scratch_release(&text->memory);
      return -1;
    }
    text->data = text->memory.data + start;
    text->length = used - start;
    return 0;
  }
  raise_type_error(value, "%s must be %s, as %s is", what, kind_name(encoding), like);
  return -1;
}

void library_text_release(library_text* text) { scratch_release(&text->memory); }

PyObject* result_object(const char* data, size_t length, kestu_cipher_encoding encoding) {
  if (encoding == KESTU_CIPHER_ENCODING_GBK) return PyBytes_FromStringAndSize(data, (Py_ssize_t)length);
  return PyUnicode_DecodeUTF8(data, (Py_ssize_t)length, NULL);
}
