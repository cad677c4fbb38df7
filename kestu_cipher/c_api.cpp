// The C interface: argument checks, the caller's buffer, and the one place
// where a failed allocation (std::bad_alloc) is caught and becomes a status.
// Built with exceptions, unlike the rest of the library.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "core/one_based_array.h"
#include "kestu_cipher/batch.h"
#include "kestu_cipher/kestu_cipher.h"
#include "kestu_cipher/requests.h"

struct kestu_cipher_key {
  explicit kestu_cipher_key(kestu_cipher_encoding encoding, std::string_view text) : key(encoding, text) {}
  kestu_cipher::Key key;
};

namespace {

using kestu_cipher::Key;
using kestu_cipher::Outcome;

// An index outside one of the cipher core's arrays is a defect of the
// library, never a property of a caller's input: no status can describe it,
// so it stops the process, with a line on standard error (never a box).
[[noreturn]] void StopOnIndexFailure(IndexFailure) {
  std::fputs("kestu-cipher: internal error: an index outside one of the cipher's arrays\n", stderr);
  std::abort();
}

// The library's own answer to an index failure, set before its first use.
void SetLibraryHandler() {
  static const bool handlerSet = (SetIndexFailureHandler(StopOnIndexFailure), true);
  (void)handlerSet;
}

bool ValidText(const char* text, size_t length) { return text != nullptr || length == 0; }
bool ValidForm(kestu_cipher_form form) {
  return form == KESTU_CIPHER_FORM_COMMAND || form == KESTU_CIPHER_FORM_RAW;
}
bool ValidEncoding(kestu_cipher_encoding encoding) {
  return encoding == KESTU_CIPHER_ENCODING_UTF8 || encoding == KESTU_CIPHER_ENCODING_GBK;
}
// Trimming belongs to the command form: the raw form's DES标准解密 never trims.
bool ValidFlags(kestu_cipher_form form, kestu_cipher_flags flags) {
  if ((flags & ~(KESTU_CIPHER_FLAG_NO_ESCAPE | KESTU_CIPHER_FLAG_LENIENT | KESTU_CIPHER_FLAG_TRIM)) != 0) return false;
  return form == KESTU_CIPHER_FORM_COMMAND || (flags & KESTU_CIPHER_FLAG_TRIM) == 0;
}
std::string_view View(const char* text, size_t length) { return {text ? text : "", length}; }

kestu_cipher_status Report(const Outcome& outcome, kestu_cipher_detail* detail) {
  if (detail) *detail = {outcome.input, outcome.offset};
  return outcome.status;
}

// One text under a key, into the caller's buffer.
kestu_cipher_status RunOne(const Key& key, kestu_cipher::Direction direction, kestu_cipher_form form,
                           kestu_cipher_flags flags, const char* text, size_t textLength, char* result,
                           size_t resultCapacity, size_t* resultLength, kestu_cipher_detail* detail) {
  std::string output;
  Outcome outcome = direction == kestu_cipher::Direction::kEncrypt
                        ? key.Encrypt(form, flags, View(text, textLength), output)
                        : key.Decrypt(form, flags, View(text, textLength), output);
  if (!outcome.Ok()) return Report(outcome, detail);
  Report({}, detail);
  *resultLength = output.size();
  if (output.size() > resultCapacity) return KESTU_CIPHER_ERROR_OUTPUT_TOO_SMALL;
  if (!output.empty()) std::memcpy(result, output.data(), output.size());
  if (output.size() < resultCapacity) result[output.size()] = '\0';
  return KESTU_CIPHER_OK;
}

kestu_cipher_status RunKeyCall(const kestu_cipher_key* key, kestu_cipher::Direction direction,
                               kestu_cipher_form form, kestu_cipher_flags flags, const char* text,
                               size_t textLength, char* result, size_t resultCapacity, size_t* resultLength,
                               kestu_cipher_detail* detail) {
  Report({}, detail);
  if (!resultLength) return KESTU_CIPHER_ERROR_ARGUMENT;
  *resultLength = 0;
  if (!key || !ValidText(text, textLength) || !ValidText(result, resultCapacity) || !ValidForm(form) ||
      !ValidFlags(form, flags))
    return KESTU_CIPHER_ERROR_ARGUMENT;
  try {
    kestu_cipher_status status = RunOne(key->key, direction, form, flags, text, textLength, result,
                                        resultCapacity, resultLength, detail);
    if (status != KESTU_CIPHER_OK && status != KESTU_CIPHER_ERROR_OUTPUT_TOO_SMALL) *resultLength = 0;
    return status;
  } catch (const std::bad_alloc&) {
    *resultLength = 0;
    return Report({KESTU_CIPHER_ERROR_OUT_OF_MEMORY}, detail);
  }
}

// The one-shot calls: strict, escaped, the key derived for this call alone.
kestu_cipher_status RunOneShot(kestu_cipher::Direction direction, kestu_cipher_form form,
                               kestu_cipher_encoding encoding, const char* text, size_t textLength,
                               const char* keyText, size_t keyLength, char* result, size_t resultCapacity,
                               size_t* resultLength) {
  SetLibraryHandler();
  if (!resultLength) return KESTU_CIPHER_ERROR_ARGUMENT;
  *resultLength = 0;
  if (!ValidText(text, textLength) || !ValidText(keyText, keyLength) || !ValidText(result, resultCapacity) ||
      !ValidForm(form) || !ValidEncoding(encoding))
    return KESTU_CIPHER_ERROR_ARGUMENT;
  try {
    const Key key(encoding, View(keyText, keyLength));
    if (!key.Checked().Ok()) return key.Checked().status;
    kestu_cipher_status status = RunOne(key, direction, form, KESTU_CIPHER_FLAG_NONE, text, textLength,
                                        result, resultCapacity, resultLength, nullptr);
    if (status != KESTU_CIPHER_OK && status != KESTU_CIPHER_ERROR_OUTPUT_TOO_SMALL) *resultLength = 0;
    return status;
  } catch (const std::bad_alloc&) {
    *resultLength = 0;
    return KESTU_CIPHER_ERROR_OUT_OF_MEMORY;
  }
}

kestu_cipher_status RunBatchCall(const kestu_cipher_key* key, kestu_cipher::Direction direction,
                                 kestu_cipher_form form, kestu_cipher_flags flags,
                                 const kestu_cipher_span* texts, size_t count, char* out, size_t outCapacity,
                                 size_t* outLength, kestu_cipher_result* results) {
  if (outLength) *outLength = 0;
  if (!key || !outLength || !ValidText(out, outCapacity) || !ValidForm(form) || !ValidFlags(form, flags) ||
      (count > 0 && (!texts || !results)))
    return KESTU_CIPHER_ERROR_ARGUMENT;
  for (size_t i = 0; i < count; ++i)
    if (!ValidText(texts[i].data, texts[i].length)) return KESTU_CIPHER_ERROR_ARGUMENT;
  try {
    return kestu_cipher::RunBatch(key->key, direction, form, flags, texts, count, out, outCapacity, outLength,
                                  results);
  } catch (const std::bad_alloc&) {
    *outLength = 0;
    return KESTU_CIPHER_ERROR_OUT_OF_MEMORY;
  }
}

// a * b + c, or SIZE_MAX when it does not fit.
size_t Saturated(size_t a, size_t b, size_t c) {
  if (b != 0 && a > (SIZE_MAX - c) / b) return SIZE_MAX;
  return a * b + c;
}

}  // namespace

extern "C" kestu_cipher_status kestu_cipher_encrypt(kestu_cipher_form form, kestu_cipher_encoding encoding,
                                                    const char* text, size_t text_length, const char* key,
                                                    size_t key_length, char* result, size_t result_capacity,
                                                    size_t* result_length) {
  return RunOneShot(kestu_cipher::Direction::kEncrypt, form, encoding, text, text_length, key, key_length,
                    result, result_capacity, result_length);
}

extern "C" kestu_cipher_status kestu_cipher_decrypt(kestu_cipher_form form, kestu_cipher_encoding encoding,
                                                    const char* cipher_text, size_t cipher_text_length,
                                                    const char* key, size_t key_length, char* result,
                                                    size_t result_capacity, size_t* result_length) {
  return RunOneShot(kestu_cipher::Direction::kDecrypt, form, encoding, cipher_text, cipher_text_length, key,
                    key_length, result, result_capacity, result_length);
}

extern "C" kestu_cipher_status kestu_cipher_key_new(kestu_cipher_encoding encoding, const char* key,
                                                    size_t key_length, kestu_cipher_key** out,
                                                    kestu_cipher_detail* detail) {
  SetLibraryHandler();
  Report({}, detail);
  if (!out) return KESTU_CIPHER_ERROR_ARGUMENT;
  *out = nullptr;
  if (!ValidText(key, key_length) || !ValidEncoding(encoding)) return KESTU_CIPHER_ERROR_ARGUMENT;
  try {
    auto* made = new kestu_cipher_key(encoding, View(key, key_length));
    if (!made->key.Checked().Ok()) {
      kestu_cipher_status status = Report(made->key.Checked(), detail);
      delete made;
      return status;
    }
    *out = made;
    return KESTU_CIPHER_OK;
  } catch (const std::bad_alloc&) {
    return Report({KESTU_CIPHER_ERROR_OUT_OF_MEMORY}, detail);
  }
}

extern "C" void kestu_cipher_key_free(kestu_cipher_key* key) { delete key; }

extern "C" kestu_cipher_status kestu_cipher_key_encrypt(const kestu_cipher_key* key, kestu_cipher_form form,
                                                        kestu_cipher_flags flags, const char* text,
                                                        size_t text_length, char* result,
                                                        size_t result_capacity, size_t* result_length,
                                                        kestu_cipher_detail* detail) {
  return RunKeyCall(key, kestu_cipher::Direction::kEncrypt, form, flags, text, text_length, result,
                    result_capacity, result_length, detail);
}

extern "C" kestu_cipher_status kestu_cipher_key_decrypt(const kestu_cipher_key* key, kestu_cipher_form form,
                                                        kestu_cipher_flags flags, const char* cipher_text,
                                                        size_t cipher_text_length, char* result,
                                                        size_t result_capacity, size_t* result_length,
                                                        kestu_cipher_detail* detail) {
  return RunKeyCall(key, kestu_cipher::Direction::kDecrypt, form, flags, cipher_text, cipher_text_length,
                    result, result_capacity, result_length, detail);
}

extern "C" kestu_cipher_status kestu_cipher_key_encrypt_batch(
    const kestu_cipher_key* key, kestu_cipher_form form, kestu_cipher_flags flags,
    const kestu_cipher_span* texts, size_t count, char* out, size_t out_capacity, size_t* out_length,
    kestu_cipher_result* results) {
  return RunBatchCall(key, kestu_cipher::Direction::kEncrypt, form, flags, texts, count, out, out_capacity,
                      out_length, results);
}

extern "C" kestu_cipher_status kestu_cipher_key_decrypt_batch(
    const kestu_cipher_key* key, kestu_cipher_form form, kestu_cipher_flags flags,
    const kestu_cipher_span* cipher_texts, size_t count, char* out, size_t out_capacity, size_t* out_length,
    kestu_cipher_result* results) {
  return RunBatchCall(key, kestu_cipher::Direction::kDecrypt, form, flags, cipher_texts, count, out,
                      out_capacity, out_length, results);
}

// The text's GBK bytes are never more than its bytes in either encoding.
// Command form: their UTF-8 takes at most 3 bytes per GBK byte (a lone
// 0x80, the euro sign, takes 3), plus the mark; padding adds 1 to 8 bytes;
// Base64 writes 4 characters per 3 bytes; an escape writes 3 for 1.
extern "C" size_t kestu_cipher_encrypt_bound(kestu_cipher_form form, kestu_cipher_encoding,
                                             size_t text_length) {
  const bool command = form == KESTU_CIPHER_FORM_COMMAND;
  const size_t enciphered = command ? Saturated(text_length, 3, 3 + 8) : Saturated(text_length, 1, 8);
  const size_t base64 = Saturated(enciphered / 3 + 1, 4, 0);
  return command ? Saturated(base64, 3, 0) : base64;
}

// The decoder gives at most 3 bytes per 4 characters (or part of 4); the
// deciphered bytes are never more. Their GBK (command form) is never longer
// than their UTF-8; a UTF-8 caller gets at most 3 bytes per GBK byte.
extern "C" size_t kestu_cipher_decrypt_bound(kestu_cipher_form, kestu_cipher_encoding encoding,
                                             size_t cipher_text_length) {
  const size_t deciphered = Saturated(cipher_text_length / 4 + 1, 3, 0);
  return encoding == KESTU_CIPHER_ENCODING_GBK ? deciphered : Saturated(deciphered, 3, 0);
}

extern "C" const char* kestu_cipher_version(void) { return KESTU_CIPHER_VERSION; }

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
      return "wrong key or damaged cipher text";
    case KESTU_CIPHER_ERROR_OUTPUT_TOO_SMALL:
      return "the result buffer is too small";
    case KESTU_CIPHER_ERROR_OUT_OF_MEMORY:
      return "out of memory";
    case KESTU_CIPHER_ERROR_NO_CONVERTER:
      return "no conversion between GBK and UTF-8 on this system";
  }
  return "unknown status";
}
