#include "kestu_cipher/batch.h"

#include <cstring>
#include <string>

namespace kestu_cipher {

namespace {

// The most that every result of the batch can take together.
std::size_t BatchBound(Direction direction, kestu_cipher_form form, kestu_cipher_encoding encoding,
                       const kestu_cipher_span* texts, std::size_t count) {
  std::size_t total = 0;
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t bound = direction == Direction::kEncrypt ? kestu_cipher_encrypt_bound(form, encoding, texts[i].length)
                                                         : kestu_cipher_decrypt_bound(form, encoding, texts[i].length);
    if (bound > SIZE_MAX - total) return SIZE_MAX;
    total += bound;
  }
  return total;
}

}  // namespace

kestu_cipher_status RunBatch(const Key& key, Direction direction, kestu_cipher_form form,
                             kestu_cipher_flags flags, const kestu_cipher_span* texts, std::size_t count,
                             char* out, std::size_t outCapacity, std::size_t* outLength,
                             kestu_cipher_result* results) {
  // With room for every bound the results go straight into out; otherwise
  // they are gathered first, so that out stays untouched when they do not fit.
  const bool direct = BatchBound(direction, form, key.Encoding(), texts, count) <= outCapacity;
  std::string gathered;
  std::string result;
  std::size_t length = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view text(texts[i].data ? texts[i].data : "", texts[i].length);
    const Outcome outcome = direction == Direction::kEncrypt ? key.Encrypt(form, flags, text, result)
                                                             : key.Decrypt(form, flags, text, result);
    kestu_cipher_result& r = results[i];
    r.status = outcome.status;
    r.detail = {outcome.input, outcome.offset};
    r.offset = 0;
    r.length = 0;
    if (!outcome.Ok()) continue;
    r.offset = length;
    r.length = result.size();
    if (direct) {
      if (!result.empty()) std::memcpy(out + length, result.data(), result.size());
    } else {
      gathered += result;
    }
    length += result.size();
  }
  *outLength = length;
  if (direct) return KESTU_CIPHER_OK;
  if (length > outCapacity) return KESTU_CIPHER_ERROR_OUTPUT_TOO_SMALL;
  if (length > 0) std::memcpy(out, gathered.data(), length);
  return KESTU_CIPHER_OK;
}

}  // namespace kestu_cipher
