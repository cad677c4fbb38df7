/* One text through a key call of the library, into memory of this call (the
 * interpreter lock released while the library works on a long text). */
#include "native.h"

PyObject* run_key_call(const kestu_cipher_key* key, key_call call, bound_call bound,
                       const call_options* options, kestu_cipher_encoding encoding,
                       const library_text* text) {
  scratch out;
  scratch_init(&out);
  /* The bound is always enough; should a result ever be longer, the
     library says how long and the call runs once more. */
  size_t needed = bound(options->form, encoding, text->length);
  kestu_cipher_status status = KESTU_CIPHER_ERROR_OUTPUT_TOO_SMALL;
  size_t length = 0;
  kestu_cipher_detail detail = {KESTU_CIPHER_INPUT_NONE, 0};
  for (int attempt = 0; attempt < 2 && status == KESTU_CIPHER_ERROR_OUTPUT_TOO_SMALL; ++attempt) {
    if (scratch_reserve(&out, needed, 0) < 0) return NULL;
    PyThreadState* unlocked = unlock_for(out.capacity);
    status = call(key, options->form, options->flags, text->data, text->length, out.data, out.capacity,
                  &length, &detail);
    relock(unlocked);
    needed = length;
  }
  PyObject* result = status == KESTU_CIPHER_OK ? result_object(out.data, length, encoding)
                                               : raise_library_error(status, &detail, encoding, text->data,
                                                                     text->length, NULL, 0, -1);
  scratch_release(&out);
  return result;
}
