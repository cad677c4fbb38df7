/*
 * Turns a key text into DES key schedules in one pass: the text is checked, brought to GBK if it
 * is not already, derived into eight key bytes and expanded, and the working copies made here are
 * zeroed.
 */
#include "kestu_cipher/path/key.h"

#include <cstdint>
#include <memory>

#include "kestu_cipher/path/caller_text.h"
#include "kestu_cipher/path/des_key.h"
#include "kestu_cipher/path/secure_zero.h"
#include "kestu_cipher/text/cp936.h"

namespace kestu_cipher::path {

// On failure encoding_ is already set but schedules_ is untouched, so the key is usable only after
// a Load that succeeded.
Failure Key::Load(kestu_cipher_encoding encoding, std::string_view keyText) {
  encoding_ = encoding;
  Failure failure = CheckCallerText(encoding, keyText);
  if (!failure.Ok()) {
    failure.input = Input::kKey;
    return failure;
  }
  std::uint8_t desKey[8];
  if (encoding == KESTU_CIPHER_ENCODING_GBK) {
    DeriveDesKey(keyText, desKey);
  } else {
    // The key as a script holds it, GBK; wiped after use like the DES key.
    const std::size_t room = cp936::Utf8ToGbkRoom(keyText.size());
    auto gbk = std::make_unique_for_overwrite<char[]>(room);
    const std::size_t length = cp936::Utf8ToGbk(keyText, gbk.get()).length;
    DeriveDesKey(std::string_view(gbk.get(), length), desKey);
    SecureZero(gbk.get(), room);
  }
  ScheduleDes(desKey, schedules_);
  SecureZero(desKey, sizeof desKey);
  return {};
}

}  // namespace kestu_cipher::path
