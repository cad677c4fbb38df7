#pragma once
// One text through a key context's encrypt or decrypt call, as the tests of
// the server-side library make it: the length asked for first, then the
// call into a buffer of that length.
#include <ostream>
#include <string>

#include "kestu_cipher/kestu_cipher.h"

namespace key_calls {

struct Outcome {
  kestu_cipher_status status;
  std::string text;
  kestu_cipher_detail detail;

  bool operator==(const Outcome& other) const {
    return status == other.status && text == other.text && detail.input == other.detail.input &&
           detail.offset == other.detail.offset;
  }
};

inline void PrintTo(const Outcome& o, std::ostream* os) {
  *os << "{status " << o.status << ", \"" << o.text << "\", input " << o.detail.input << " at "
      << o.detail.offset << "}";
}

inline Outcome Call(bool encrypt, const kestu_cipher_key* key, kestu_cipher_form form,
                    kestu_cipher_flags flags, const std::string& text) {
  auto call = encrypt ? kestu_cipher_key_encrypt : kestu_cipher_key_decrypt;
  Outcome outcome{};
  std::size_t length = 0;
  // Poisoned first, so that a detail left unset shows.
  outcome.detail = {KESTU_CIPHER_INPUT_KEY, 12345};
  outcome.status = call(key, form, flags, text.data(), text.size(), nullptr, 0, &length, &outcome.detail);
  if (outcome.status != KESTU_CIPHER_ERROR_OUTPUT_TOO_SMALL) return outcome;
  outcome.text.assign(length, '\0');
  outcome.status =
      call(key, form, flags, text.data(), text.size(), outcome.text.data(), length, &length, &outcome.detail);
  return outcome;
}

inline Outcome Encrypt(const kestu_cipher_key* key, kestu_cipher_form form, kestu_cipher_flags flags,
                       const std::string& text) {
  return Call(true, key, form, flags, text);
}

inline Outcome Decrypt(const kestu_cipher_key* key, kestu_cipher_form form, kestu_cipher_flags flags,
                       const std::string& text) {
  return Call(false, key, form, flags, text);
}

}  // namespace key_calls
