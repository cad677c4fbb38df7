#pragma once
// A call of the C interface on the path: its texts run into the caller's
// buffer in one pass when the bounds say the results fit, else measured
// first (the buffer untouched) and written only when they fit.

#include <cstddef>

#include "kestu_cipher/fault.h"
#include "kestu_cipher/kestu_cipher.h"
#include "kestu_cipher/path/key.h"
#include "kestu_cipher/path/texts.h"

namespace kestu_cipher::path {

enum class Direction { kEncrypt, kDecrypt };

// Every text run (each with its own outcome): kNone, with outLength the
// bytes written. The results do not fit: kOutputTooSmall, with outLength
// the capacity needed and each outcome as it would be. Throws std::bad_alloc.
Fault RunTexts(Direction direction, const Key& key, kestu_cipher_form form, kestu_cipher_flags flags,
               const kestu_cipher_span* texts, std::size_t count, char* out, std::size_t capacity,
               std::size_t& outLength, TextOutcome* outcomes);

}  // namespace kestu_cipher::path
