// For any text without a zero byte and any key, deciphering the cipher
// text gives the text back exactly. Input: key length byte, key, text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "cipher/text_cipher.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::size_t keyLength = data[0] % size;
  std::string_view key(reinterpret_cast<const char*>(data + 1), keyLength);
  std::string_view text(reinterpret_cast<const char*>(data + 1 + keyLength), size - 1 - keyLength);
  text = text.substr(0, text.find('\0'));

  TextValue cipher = EncryptText(text, key);
  // Base64 of whole DES blocks, one block more than the text fills.
  std::size_t blocks = text.size() / 8 + 1;
  if (cipher.size() != (blocks * 8 + 2) / 3 * 4) std::abort();
  if (DecryptText(cipher, key) != text) std::abort();
  return 0;
}
