#include "cipher_test_support.h"

#include "tests/support/hex_text.h"
#include "tests/support/oracle/openssl_oracle.h"

namespace {

std::string AsString(const ByteArray& bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace

ByteArray FromHex(const std::string& hex) { return AsBytes(hex_text::FromHex(hex)); }

std::string ToHex(const ByteArray& bytes) { return hex_text::ToHex(AsString(bytes)); }

ByteArray RandomBytes(std::mt19937& random, std::size_t length) {
  std::uniform_int_distribution<int> byte(0, 255);
  ByteArray bytes(length);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(byte(random));
  return bytes;
}

ByteArray OpenSslDesEcb(const ByteArray& key, const ByteArray& data, bool encipher) {
  return AsBytes(oracle::DesEcb(AsString(key), AsString(data),
                                encipher ? oracle::Direction::kEncipher : oracle::Direction::kDecipher));
}

ByteArray Pkcs5Pad(const ByteArray& data) { return AsBytes(oracle::Pkcs5Pad(AsString(data))); }

std::string OpenSslMd5Hex(const ByteArray& data) { return oracle::Md5Hex(AsString(data)); }
