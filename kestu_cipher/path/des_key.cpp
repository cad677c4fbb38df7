/*
 * Hashes the key text and spells the front of the digest out as the cipher key.
 */
#include "kestu_cipher/path/des_key.h"

#include "cipher/md5.h"
#include "core/hex_digits.h"
#include "kestu_cipher/path/secure_zero.h"

namespace kestu_cipher::path {

void DeriveDesKey(std::string_view gbkKey, std::uint8_t desKey[8]) {
  std::uint8_t digest[16];
  Md5Digest(reinterpret_cast<const std::uint8_t*>(gbkKey.data()), gbkKey.size(), digest);
  // Four digest bytes spell out the eight digits.
  for (int i = 0; i < 4; ++i) {
    // High half first: digest byte 0x3A gives '3', then 'a'.
    desKey[2 * i] = static_cast<std::uint8_t>(kLowerHexDigits[digest[i] >> 4]);
    desKey[2 * i + 1] = static_cast<std::uint8_t>(kLowerHexDigits[digest[i] & 15]);
  }
  // The key can be read off the digest, so no copy stays on the stack.
  SecureZero(digest, sizeof digest);
}

}  // namespace kestu_cipher::path
