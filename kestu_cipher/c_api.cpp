// The C interface: argument checks, the caller's buffer, and the one place
// where a failed allocation (std::bad_alloc) is caught and becomes a status.
// Built with exceptions, unlike the rest of the library.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "core/one_based_array.h"
#include "kestu_cipher/kestu_cipher.h"
#include "kestu_cipher/requests.h"

namespace {

using Request = kestu_cipher_status (*)(kestu_cipher_form, kestu_cipher_encoding, std::string_view,
                                        std::string_view, std::string&);

// An index outside one of the cipher core's arrays is a defect of the
// library, never a property of a caller's input: no status can describe it,
// so it stops the process, with a line on standard error (never a box).
[[noreturn]] void StopOnIndexFailure(IndexFailure) {
  std::fputs("kestu-cipher: internal error: an index outside one of the cipher's arrays\n", stderr);
  std::abort();
}

bool ValidText(const char* text, size_t length) { return text != nullptr || length == 0; }

kestu_cipher_status Run(Request request, kestu_cipher_form form, kestu_cipher_encoding encoding,
                        const char* text, size_t textLength, const char* key, size_t keyLength, char* result,
                        size_t resultCapacity, size_t* resultLength) {
  // The library's own answer to an index failure, set at its first call.
  static const bool handlerSet = (SetIndexFailureHandler(StopOnIndexFailure), true);
  (void)handlerSet;
  if (!resultLength) return KESTU_CIPHER_ERROR_ARGUMENT;
  *resultLength = 0;
  if (!ValidText(text, textLength) || !ValidText(key, keyLength) || !ValidText(result, resultCapacity))
    return KESTU_CIPHER_ERROR_ARGUMENT;
  if (form != KESTU_CIPHER_FORM_COMMAND && form != KESTU_CIPHER_FORM_RAW) return KESTU_CIPHER_ERROR_ARGUMENT;
  if (encoding != KESTU_CIPHER_ENCODING_UTF8 && encoding != KESTU_CIPHER_ENCODING_GBK)
    return KESTU_CIPHER_ERROR_ARGUMENT;
  try {
    std::string output;
    kestu_cipher_status status = request(form, encoding, std::string_view(text ? text : "", textLength),
                                         std::string_view(key ? key : "", keyLength), output);
    if (status != KESTU_CIPHER_OK) return status;
    *resultLength = output.size();
    if (output.size() > resultCapacity) return KESTU_CIPHER_ERROR_OUTPUT_TOO_SMALL;
    if (!output.empty()) std::memcpy(result, output.data(), output.size());
    if (output.size() < resultCapacity) result[output.size()] = '\0';
    return KESTU_CIPHER_OK;
  } catch (const std::bad_alloc&) {
    *resultLength = 0;
    return KESTU_CIPHER_ERROR_OUT_OF_MEMORY;
  }
}

}  // namespace

extern "C" kestu_cipher_status kestu_cipher_encrypt(kestu_cipher_form form, kestu_cipher_encoding encoding,
                                                    const char* text, size_t text_length, const char* key,
                                                    size_t key_length, char* result, size_t result_capacity,
                                                    size_t* result_length) {
  return Run(kestu_cipher::Encrypt, form, encoding, text, text_length, key, key_length, result,
             result_capacity, result_length);
}

extern "C" kestu_cipher_status kestu_cipher_decrypt(kestu_cipher_form form, kestu_cipher_encoding encoding,
                                                    const char* cipher_text, size_t cipher_text_length,
                                                    const char* key, size_t key_length, char* result,
                                                    size_t result_capacity, size_t* result_length) {
  return Run(kestu_cipher::Decrypt, form, encoding, cipher_text, cipher_text_length, key, key_length, result,
             result_capacity, result_length);
}

extern "C" const char* kestu_cipher_status_text(kestu_cipher_status status) {
  switch (status) {
    case KESTU_CIPHER_OK:
      return "success";
    case KESTU_CIPHER_ERROR_ARGUMENT:
      return "invalid argument";
    case KESTU_CIPHER_ERROR_INVALID_ENCODING:
      return "the text or key is not valid in the declared encoding";
    case KESTU_CIPHER_ERROR_NOT_IN_GBK:
      return "the text or key holds a character that GBK cannot hold";
    case KESTU_CIPHER_ERROR_ZERO_BYTE:
      return "the text or key holds a zero byte";
    case KESTU_CIPHER_ERROR_NOT_CIPHER_TEXT:
      return "not a cipher text: it holds characters outside ASCII";
    case KESTU_CIPHER_ERROR_UNDECODABLE:
      return "the deciphered bytes are not text: wrong key, or a cipher text of another form";
    case KESTU_CIPHER_ERROR_OUTPUT_TOO_SMALL:
      return "the result buffer is too small";
    case KESTU_CIPHER_ERROR_OUT_OF_MEMORY:
      return "out of memory";
    case KESTU_CIPHER_ERROR_NO_CONVERTER:
      return "no conversion between GBK and UTF-8 on this system";
  }
  return "unknown status";
}
