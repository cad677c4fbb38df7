/* One text through the library, into memory of this call (the interpreter
 * lock released while the library works on a long text). */
#include "native.h"

const text_calls encryption_calls = {kestu_cipher_key_encrypt, kestu_cipher_encrypt_with_flags,
                                     kestu_cipher_encrypt_bound};
const text_calls decryption_calls = {kestu_cipher_key_decrypt, kestu_cipher_decrypt_with_flags,
                                     kestu_cipher_decrypt_bound};

PyObject* run_text_call(const text_calls* calls, const kestu_cipher_key* key, const library_text* key_text,
                        const call_options* options, kestu_cipher_encoding encoding,
                        const library_text* text) {
  scratch out;
  scratch_init(&out);
  /* The bound is always enough; should a result ever be longer, the
     library says how long and the call runs once more. */
  size_t needed = calls->bound(options->form, encoding, text->length);
  kestu_cipher_status status = KESTU_CIPHER_ERROR_OUTPUT_TOO_SMALL;
  size_t length = 0;
  kestu_cipher_detail detail = {KESTU_CIPHER_INPUT_NONE, 0};
  for (int attempt = 0; attempt < 2 && status == KESTU_CIPHER_ERROR_OUTPUT_TOO_SMALL; ++attempt) {
    if (scratch_reserve(&out, needed, 0) < 0) {
      scratch_release(&out);
      return NULL;
    }
    PyThreadState* unlocked = unlock_for(out.capacity);
    status =
        key ? calls->with_key(key, options->form, options->flags, text->data, text->length, out.data,
                              out.capacity, &length, &detail)
            : calls->one_shot(options->form, encoding, options->flags, text->data, text->length,
                              key_text->data, key_text->length, out.data, out.capacity, &length, &detail);
    relock(unlocked);
    needed = length;
  }
  PyObject* result = status == KESTU_CIPHER_OK
                         ? result_object(out.data, length, encoding)
                         : raise_library_error(status, &detail, encoding, text->data, text->length,
                                               key ? NULL : key_text->data, key ? 0 : key_text->length, -1);
  scratch_release(&out);
  return result;
}
