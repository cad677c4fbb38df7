// The C interface: argument checks, the key contexts, and the one place
// where the library's Fault becomes a kestu_cipher_status and a failed
// allocation (std::bad_alloc) becomes KESTU_CIPHER_ERROR_OUT_OF_MEMORY.
#include <cstdint>
#include <memory>
#include <new>
#include <string_view>

#include "kestu_cipher/fault.h"
#include "kestu_cipher/kestu_cipher.h"
#include "kestu_cipher/path/bounds.h"
#include "kestu_cipher/path/calls.h"
#include "kestu_cipher/path/key.h"
#include "kestu_cipher/path/key_cache.h"

// What a C caller holds by pointer. kestu_cipher_key_new makes it, kestu_cipher_key_free destroys
// it, and the calls in between take it const.
struct kestu_cipher_key {
  kestu_cipher::path::Key key;
};

namespace {

using kestu_cipher::Failure;
using kestu_cipher::Fault;
using kestu_cipher::Input;
using kestu_cipher::path::Direction;
using kestu_cipher::path::TextOutcome;

// The switch has no default label, so a compiler that warns about unhandled enumerators can point
// at a Fault added without a status here.
kestu_cipher_status StatusOf(Fault fault) {
  switch (fault) {
    case Fault::kNone:
      return KESTU_CIPHER_OK;
    case Fault::kArgument:
      return KESTU_CIPHER_ERROR_ARGUMENT;
    case Fault::kInvalidEncoding:
      return KESTU_CIPHER_ERROR_INVALID_ENCODING;
    case Fault::kNotInGbk:
      return KESTU_CIPHER_ERROR_NOT_IN_GBK;
    case Fault::kZeroByte:
      return KESTU_CIPHER_ERROR_ZERO_BYTE;
    case Fault::kNotCipherText:
      return KESTU_CIPHER_ERROR_NOT_CIPHER_TEXT;
    case Fault::kUndecodable:
      return KESTU_CIPHER_ERROR_UNDECODABLE;
    case Fault::kOutputTooSmall:
      return KESTU_CIPHER_ERROR_OUTPUT_TOO_SMALL;
  }
  // Reached only by a value outside the enumerators above; it is reported as an error rather than
  // passed off as success.
  return KESTU_CIPHER_ERROR_ARGUMENT;
}

// The offset is handed on only together with the input it counts in. For kNone it is written as 0,
// whatever the failure holds.
kestu_cipher_detail DetailOf(const Failure& failure) {
  switch (failure.input) {
    case Input::kText:
      return {KESTU_CIPHER_INPUT_TEXT, failure.offset};
    case Input::kKey:
      return {KESTU_CIPHER_INPUT_KEY, failure.offset};
    case Input::kNone:
      break;
  }
  return {KESTU_CIPHER_INPUT_NONE, 0};
}

// Does two jobs: turns a failure into the status to return, and fills `detail` when the caller
// gave one. Calls that pass {} ignore the status and use it to reset the detail.
kestu_cipher_status Report(const Failure& failure, kestu_cipher_detail* detail) {
  if (detail) *detail = DetailOf(failure);
  return StatusOf(failure.fault);
}

// Null is accepted only with length 0. The same test serves result buffers, so a null buffer with
// capacity 0 passes, while null with capacity 16 is an argument error.
bool ValidText(const char* text, size_t length) { return text != nullptr || length == 0; }
bool ValidForm(kestu_cipher_form form) {
  return form == KESTU_CIPHER_FORM_COMMAND || form == KESTU_CIPHER_FORM_RAW;
}
bool ValidEncoding(kestu_cipher_encoding encoding) {
  return encoding == KESTU_CIPHER_ENCODING_UTF8 || encoding == KESTU_CIPHER_ENCODING_GBK;
}
// Trimming belongs to the command form: the raw form's DES标准解密 never trims.
bool ValidFlags(kestu_cipher_form form, kestu_cipher_flags flags) {
  constexpr kestu_cipher_flags kKnown =
      KESTU_CIPHER_FLAG_NO_ESCAPE | KESTU_CIPHER_FLAG_LENIENT | KESTU_CIPHER_FLAG_TRIM;
  // Bits outside the three known flags are refused instead of ignored, so a new flag must be added
  // to kKnown before a call accepts it.
  if ((flags & ~kKnown) != 0) return false;
  return form == KESTU_CIPHER_FORM_COMMAND || (flags & KESTU_CIPHER_FLAG_TRIM) == 0;
}
// Swaps a null pointer for one that can be read. ValidText has to pass first: null with a length
// above 0 would give a view that runs past the literal.
std::string_view View(const char* text, size_t length) { return {text ? text : "", length}; }

// One text under a key, into the caller's buffer.
kestu_cipher_status RunOne(const kestu_cipher::path::Key& key, Direction direction, kestu_cipher_form form,
                           kestu_cipher_flags flags, const char* text, size_t textLength, char* result,
                           size_t resultCapacity, size_t* resultLength, kestu_cipher_detail* detail) {
  // A single text runs as a batch of one, so it takes the same path as RunBatchCall. Its length is
  // read from the outcome, and the batch total goes to a local.
  const kestu_cipher_span span{text, textLength};
  TextOutcome outcome;
  size_t length = 0;
  const Fault fault = kestu_cipher::path::RunTexts(direction, key, form, flags, &span, 1, result,
                                                   resultCapacity, length, &outcome);
  // The text's own failure is looked at before the fault of the whole call, because it carries the
  // input and offset for `detail`. *resultLength then stays at the 0 that the callers stored.
  if (!outcome.failure.Ok()) return Report(outcome.failure, detail);
  Report({}, detail);
  *resultLength = outcome.length;
  // The length is stored before this return, so the caller gets it along with the error. This is
  // the one error here that can leave *resultLength above 0.
  if (fault == Fault::kOutputTooSmall) return KESTU_CIPHER_ERROR_OUTPUT_TOO_SMALL;
  // The closing zero is a courtesy, written only where room is left: a result of 8 bytes gets one
  // in a buffer of 9, but fills a buffer of 8 and still succeeds without it. Callers have to go by
  // the length, which does not count the zero.
  if (outcome.length < resultCapacity) result[outcome.length] = '\0';
  return KESTU_CIPHER_OK;
}

// Checks the arguments and runs one text under a key made earlier. No encoding is passed: it was
// checked and used when kestu_cipher_key_new loaded the key.
kestu_cipher_status RunKeyCall(const kestu_cipher_key* key, Direction direction, kestu_cipher_form form,
                               kestu_cipher_flags flags, const char* text, size_t textLength, char* result,
                               size_t resultCapacity, size_t* resultLength, kestu_cipher_detail* detail) {
  // The outputs are reset before the other checks, so an argument error leaves an empty detail and
  // length 0 rather than values from an earlier call. resultLength itself must be tested before it
  // is written.
  Report({}, detail);
  if (!resultLength) return KESTU_CIPHER_ERROR_ARGUMENT;
  *resultLength = 0;
  if (!key || !ValidText(text, textLength) || !ValidText(result, resultCapacity) || !ValidForm(form) ||
      !ValidFlags(form, flags))
    return KESTU_CIPHER_ERROR_ARGUMENT;
  try {
    return RunOne(key->key, direction, form, flags, text, textLength, result, resultCapacity, resultLength,
                  detail);
  } catch (const std::bad_alloc&) {
    *resultLength = 0;
    // Puts both outputs back to empty, so running out of memory looks the same to the caller
    // wherever the allocation failed.
    Report({}, detail);
    return KESTU_CIPHER_ERROR_OUT_OF_MEMORY;
  }
}

// The one-shot calls (without flags: strict, escaped, exact); the key kept
// among the thread's recent ones.
kestu_cipher_status RunOneShot(Direction direction, kestu_cipher_form form, kestu_cipher_encoding encoding,
                               kestu_cipher_flags flags, const char* text, size_t textLength,
                               const char* keyText, size_t keyLength, char* result, size_t resultCapacity,
                               size_t* resultLength, kestu_cipher_detail* detail) {
  Report({}, detail);
  if (!resultLength) return KESTU_CIPHER_ERROR_ARGUMENT;
  *resultLength = 0;
  // The whole argument list is checked before the key is looked up, so a call with a bad argument
  // leaves the thread's recent keys as they were.
  if (!ValidText(text, textLength) || !ValidText(keyText, keyLength) || !ValidText(result, resultCapacity) ||
      !ValidForm(form) || !ValidEncoding(encoding) || !ValidFlags(form, flags))
    return KESTU_CIPHER_ERROR_ARGUMENT;
  try {
    Failure failure;
    // A borrowed pointer: it is used within this call and not freed here. Null means the key was
    // refused and `failure` says why.
    const kestu_cipher::path::Key* key =
        kestu_cipher::path::RecentKey(encoding, View(keyText, keyLength), failure);
    if (!key) return Report(failure, detail);
    // From here on a one-shot call and a call with a key context are the same.
    return RunOne(*key, direction, form, flags, text, textLength, result, resultCapacity, resultLength,
                  detail);
  } catch (const std::bad_alloc&) {
    *resultLength = 0;
    Report({}, detail);
    return KESTU_CIPHER_ERROR_OUT_OF_MEMORY;
  }
}

// Runs many texts under one key into one shared buffer. Errors in the arguments fail the call as a
// whole; what happens to each text is told in `results`, which needs room for `count` entries.
kestu_cipher_status RunBatchCall(const kestu_cipher_key* key, Direction direction, kestu_cipher_form form,
                                 kestu_cipher_flags flags, const kestu_cipher_span* texts, size_t count,
                                 char* out, size_t outCapacity, size_t* outLength,
                                 kestu_cipher_result* results) {
  if (outLength) *outLength = 0;
  // With count 0 both `texts` and `results` may be null; otherwise both are needed.
  if (!key || !outLength || !ValidText(out, outCapacity) || !ValidForm(form) || !ValidFlags(form, flags) ||
      (count > 0 && (!texts || !results)))
    return KESTU_CIPHER_ERROR_ARGUMENT;
  // Goes through every span before any text is run, so one bad span, even the last, fails the call
  // with `out` and `results` untouched.
  for (size_t i = 0; i < count; ++i)
    if (!ValidText(texts[i].data, texts[i].length)) return KESTU_CIPHER_ERROR_ARGUMENT;
  try {
    // RunTexts fills the library's own outcome type, which is translated to the C struct below.
    // The array is allocated inside the try, as a large count can fail here.
    auto outcomes = std::make_unique<TextOutcome[]>(count);
    const Fault fault = kestu_cipher::path::RunTexts(direction, key->key, form, flags, texts, count, out,
                                                     outCapacity, *outLength, outcomes.get());
    // Runs whatever `fault` is, so the caller can read each text's status even when the call
    // returns an error. Unlike RunOne, nothing here adds a closing zero: a text is found by its
    // offset and length.
    for (size_t i = 0; i < count; ++i) {
      const TextOutcome& o = outcomes[i];
      results[i] = {StatusOf(o.failure.fault), o.offset, o.length, DetailOf(o.failure)};
    }
    return StatusOf(fault);
  } catch (const std::bad_alloc&) {
    *outLength = 0;
    // `results` is not written on this path, so its entries must not be read after this status.
    return KESTU_CIPHER_ERROR_OUT_OF_MEMORY;
  }
}

}  // namespace

extern "C" kestu_cipher_status kestu_cipher_encrypt(kestu_cipher_form form, kestu_cipher_encoding encoding,
                                                    const char* text, size_t text_length, const char* key,
                                                    size_t key_length, char* result, size_t result_capacity,
                                                    size_t* result_length) {
  // With no detail to fill, a caller of this form learns the kind of failure but not its place;
  // kestu_cipher_encrypt_with_flags reports both.
  return RunOneShot(Direction::kEncrypt, form, encoding, KESTU_CIPHER_FLAG_NONE, text, text_length, key,
                    key_length, result, result_capacity, result_length, nullptr);
}

extern "C" kestu_cipher_status kestu_cipher_decrypt(kestu_cipher_form form, kestu_cipher_encoding encoding,
                                                    const char* cipher_text, size_t cipher_text_length,
                                                    const char* key, size_t key_length, char* result,
                                                    size_t result_capacity, size_t* result_length) {
  return RunOneShot(Direction::kDecrypt, form, encoding, KESTU_CIPHER_FLAG_NONE, cipher_text,
                    cipher_text_length, key, key_length, result, result_capacity, result_length, nullptr);
}

extern "C" kestu_cipher_status kestu_cipher_encrypt_with_flags(
    kestu_cipher_form form, kestu_cipher_encoding encoding, kestu_cipher_flags flags, const char* text,
    size_t text_length, const char* key, size_t key_length, char* result, size_t result_capacity,
    size_t* result_length, kestu_cipher_detail* detail) {
  return RunOneShot(Direction::kEncrypt, form, encoding, flags, text, text_length, key, key_length, result,
                    result_capacity, result_length, detail);
}

extern "C" kestu_cipher_status kestu_cipher_decrypt_with_flags(
    kestu_cipher_form form, kestu_cipher_encoding encoding, kestu_cipher_flags flags, const char* cipher_text,
    size_t cipher_text_length, const char* key, size_t key_length, char* result, size_t result_capacity,
    size_t* result_length, kestu_cipher_detail* detail) {
  return RunOneShot(Direction::kDecrypt, form, encoding, flags, cipher_text, cipher_text_length, key,
                    key_length, result, result_capacity, result_length, detail);
}

// On success the caller owns *out and must pass it to kestu_cipher_key_free. On failure *out is
// null, provided `out` itself was not.
extern "C" kestu_cipher_status kestu_cipher_key_new(kestu_cipher_encoding encoding, const char* key,
                                                    size_t key_length, kestu_cipher_key** out,
                                                    kestu_cipher_detail* detail) {
  Report({}, detail);
  if (!out) return KESTU_CIPHER_ERROR_ARGUMENT;
  *out = nullptr;
  if (!ValidText(key, key_length) || !ValidEncoding(encoding)) return KESTU_CIPHER_ERROR_ARGUMENT;
  try {
    // Held by a unique_ptr until the key has loaded, so a refused key or a failed allocation in
    // Load frees it. release() comes last, once nothing more can fail.
    auto made = std::make_unique<kestu_cipher_key>();
    const Failure failure = made->key.Load(encoding, View(key, key_length));
    if (!failure.Ok()) return Report(failure, detail);
    *out = made.release();
    return KESTU_CIPHER_OK;
  } catch (const std::bad_alloc&) {
    // Nothing to reset: *out is still null and the detail still empty.
    return KESTU_CIPHER_ERROR_OUT_OF_MEMORY;
  }
}

// Null does nothing. Any other pointer must come from kestu_cipher_key_new, be freed once, and no
// longer be in use by another call.
extern "C" void kestu_cipher_key_free(kestu_cipher_key* key) { delete key; }

extern "C" kestu_cipher_status kestu_cipher_key_encrypt(const kestu_cipher_key* key, kestu_cipher_form form,
                                                        kestu_cipher_flags flags, const char* text,
                                                        size_t text_length, char* result,
                                                        size_t result_capacity, size_t* result_length,
                                                        kestu_cipher_detail* detail) {
  return RunKeyCall(key, Direction::kEncrypt, form, flags, text, text_length, result, result_capacity,
                    result_length, detail);
}

extern "C" kestu_cipher_status kestu_cipher_key_decrypt(const kestu_cipher_key* key, kestu_cipher_form form,
                                                        kestu_cipher_flags flags, const char* cipher_text,
                                                        size_t cipher_text_length, char* result,
                                                        size_t result_capacity, size_t* result_length,
                                                        kestu_cipher_detail* detail) {
  return RunKeyCall(key, Direction::kDecrypt, form, flags, cipher_text, cipher_text_length, result,
                    result_capacity, result_length, detail);
}

// Takes no detail argument, since each entry of `results` carries its own.
extern "C" kestu_cipher_status kestu_cipher_key_encrypt_batch(
    const kestu_cipher_key* key, kestu_cipher_form form, kestu_cipher_flags flags,
    const kestu_cipher_span* texts, size_t count, char* out, size_t out_capacity, size_t* out_length,
    kestu_cipher_result* results) {
  return RunBatchCall(key, Direction::kEncrypt, form, flags, texts, count, out, out_capacity, out_length,
                      results);
}

extern "C" kestu_cipher_status kestu_cipher_key_decrypt_batch(
    const kestu_cipher_key* key, kestu_cipher_form form, kestu_cipher_flags flags,
    const kestu_cipher_span* cipher_texts, size_t count, char* out, size_t out_capacity, size_t* out_length,
    kestu_cipher_result* results) {
  return RunBatchCall(key, Direction::kDecrypt, form, flags, cipher_texts, count, out, out_capacity,
                      out_length, results);
}

// Works from a length alone, so a buffer can be sized before there is a key or a text to run.
extern "C" size_t kestu_cipher_encrypt_bound(kestu_cipher_form form, kestu_cipher_encoding encoding,
                                             size_t text_length) {
  return kestu_cipher::path::EncryptBound(form, encoding, text_length);
}

extern "C" size_t kestu_cipher_decrypt_bound(kestu_cipher_form form, kestu_cipher_encoding encoding,
                                             size_t cipher_text_length) {
  return kestu_cipher::path::DecryptBound(form, encoding, cipher_text_length);
}

extern "C" const char* kestu_cipher_version(void) { return KESTU_CIPHER_VERSION; }

// Returns string literals: they last as long as the program, and the caller must not free them.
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
  // A C caller can pass a number that is no status, so there is an answer for that too, and the
  // result is not null.
  return "unknown status";
}
