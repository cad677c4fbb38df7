#pragma once
// The one path of every call: a batch of texts under one key, each text run
// on its own, the results laid out one after another in an Output. A call
// with one text is a batch of one.

#include <cstddef>
#include <string_view>

#include "kestu_cipher/fault.h"
#include "kestu_cipher/kestu_cipher.h"
#include "kestu_cipher/path/key.h"
#include "kestu_cipher/path/output.h"

namespace kestu_cipher::path {

// How one text went, and where its result is in the Output.
struct TextOutcome {
  Failure failure;
  std::size_t offset = 0;  // 0 unless it went
  std::size_t length = 0;
};

inline std::string_view TextOf(const kestu_cipher_span& span) {
  return {span.data != nullptr ? span.data : "", span.length};
}

// The arguments are checked by the caller: a known form, flags the form
// takes. Throws std::bad_alloc.
void EncryptTexts(const Key& key, kestu_cipher_form form, kestu_cipher_flags flags,
                  const kestu_cipher_span* texts, std::size_t count, Output& output, TextOutcome* outcomes);
void DecryptTexts(const Key& key, kestu_cipher_form form, kestu_cipher_flags flags,
                  const kestu_cipher_span* cipherTexts, std::size_t count, Output& output,
                  TextOutcome* outcomes);

}  // namespace kestu_cipher::path
