/*
 * Lets the cipher tests use ByteArray with hexadecimal helpers and an OpenSSL oracle that work on
 * strings. Arguments are copied into strings byte for byte, zeros included, and binary results
 * return through AsBytes, while hexadecimal results stay text.
 */
#include "cipher_test_support.h"

#include "tests/support/hex_text.h"
#include "tests/support/oracle/openssl_oracle.h"

namespace {

std::string AsString(const ByteArray& bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace

ByteArray FromHex(const std::string& hex) { return AsBytes(hex_text::FromHex(hex)); }

std::string ToHex(const ByteArray& bytes) { return hex_text::ToHex(AsString(bytes)); }

ByteArray OpenSslDesEcb(const ByteArray& key, const ByteArray& data, bool encipher) {
  return AsBytes(oracle::DesEcb(AsString(key), AsString(data),
                                encipher ? oracle::Direction::kEncipher : oracle::Direction::kDecipher));
}

ByteArray Pkcs5Pad(const ByteArray& data) { return AsBytes(oracle::Pkcs5Pad(AsString(data))); }

std::string OpenSslMd5Hex(const ByteArray& data) { return oracle::Md5Hex(AsString(data)); }
