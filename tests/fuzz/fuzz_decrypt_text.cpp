// Deciphering arbitrary text under an arbitrary key never faults, and the
// result stops before any zero byte. Input: one byte of key length, the
// key, then the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "cipher/text_cipher.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::size_t keyLength = data[0] % (size);
  std::string_view key(reinterpret_cast<const char*>(data + 1), keyLength);
  std::string_view text(reinterpret_cast<const char*>(data + 1 + keyLength), size - 1 - keyLength);
  TextValue plain = DecryptText(text, key);
  if (plain.find('\0') != TextValue::npos) std::abort();
  return 0;
}
