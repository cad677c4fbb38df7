/* The keyword options of the calls, as the library's form and flags. The
 * library itself judges their combinations (trim with the raw form). */
#include "native.h"

static int form_read(call_options* options, PyObject* form) {
  if (!form) {
    options->form = KESTU_CIPHER_FORM_COMMAND;
    return 0;
  }
  if (PyUnicode_Check(form)) {
    if (PyUnicode_CompareWithASCIIString(form, "command") == 0) {
      options->form = KESTU_CIPHER_FORM_COMMAND;
      return 0;
    }
    if (PyUnicode_CompareWithASCIIString(form, "raw") == 0) {
      options->form = KESTU_CIPHER_FORM_RAW;
      return 0;
    }
  }
  PyErr_Format(PyExc_ValueError, "form must be 'command' or 'raw', not %R", form);
  return -1;
}

int options_read(call_options* options, PyObject* form, int escape) {
  options->flags = escape ? KESTU_CIPHER_FLAG_NONE : KESTU_CIPHER_FLAG_NO_ESCAPE;
  return form_read(options, form);
}

int options_read_decrypt(call_options* options, PyObject* form, int lenient, int trim) {
  options->flags = (lenient ? KESTU_CIPHER_FLAG_LENIENT : 0u) | (trim ? KESTU_CIPHER_FLAG_TRIM : 0u);
  return form_read(options, form);
}
