/*
 * Adds up worst-case result sizes for a call's texts and compares the sum with the caller's
 * capacity to choose between one cipher run and two. Both runs take the same route and differ only
 * in whether the output is given a buffer.
 */
#include "kestu_cipher/path/calls.h"

#include <cstdint>

#include "kestu_cipher/path/bounds.h"

namespace kestu_cipher::path {

namespace {

std::size_t Bound(Direction direction, kestu_cipher_form form, kestu_cipher_encoding encoding,
                  const kestu_cipher_span* texts, std::size_t count) {
  std::size_t total = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t bound = direction == Direction::kEncrypt
                                  ? EncryptBound(form, encoding, texts[i].length)
                                  : DecryptBound(form, encoding, texts[i].length);
    // A sum that would wrap becomes SIZE_MAX, since a wrapped total could pass for one that fits.
    if (bound > SIZE_MAX - total) return SIZE_MAX;
    total += bound;
  }
  return total;
}

std::size_t Pass(Direction direction, const Key& key, kestu_cipher_form form, kestu_cipher_flags flags,
                 const kestu_cipher_span* texts, std::size_t count, char* out, std::size_t capacity,
                 TextOutcome* outcomes) {
  Output output(out, capacity);
  if (direction == Direction::kEncrypt)
    EncryptTexts(key, form, flags, texts, count, output, outcomes);
  else
    DecryptTexts(key, form, flags, texts, count, output, outcomes);
  return output.Length();
}

}  // namespace

Fault RunTexts(Direction direction, const Key& key, kestu_cipher_form form, kestu_cipher_flags flags,
               const kestu_cipher_span* texts, std::size_t count, char* out, std::size_t capacity,
               std::size_t& outLength, TextOutcome* outcomes) {
  const bool fits = Bound(direction, form, key.Encoding(), texts, count) <= capacity;
  outLength = Pass(direction, key, form, flags, texts, count, fits ? out : nullptr, capacity, outcomes);
  if (fits) return Fault::kNone;
  // The bound is a worst case: with a bound of 40, a capacity of 32 and a measured 24, the results
  // still fit.
  if (outLength > capacity) return Fault::kOutputTooSmall;
  // Each text's outcome is reset as it starts, so lengths added up piece by piece do not double
  // here.
  outLength = Pass(direction, key, form, flags, texts, count, out, capacity, outcomes);
  return Fault::kNone;
}

}  // namespace kestu_cipher::path
