/*
 * Builds the text cipher from small steps, each taking and returning whole byte strings, with no
 * state kept between calls. Enciphering derives the key, pads, runs DES and encodes as Base64.
 * Deciphering starts from raw cipher bytes, so a caller holding Base64 text runs Base64Decode
 * first.
 */
#include "tests/support/oracle/openssl_oracle.h"

// The low-level DES and MD5 calls are deprecated in OpenSSL 3 but need no
// provider; they serve here as the oracle only.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/des.h>
#include <openssl/evp.h>
#include <openssl/md5.h>

#include <algorithm>
#include <cstring>

namespace oracle {

namespace {

const unsigned char* Bytes(const std::string& data) {
  return reinterpret_cast<const unsigned char*>(data.data());
}

}  // namespace

std::string DesEcb(const std::string& key, const std::string& data, Direction direction) {
  DES_cblock keyBlock = {};
  // A short key is filled up with zero bytes and a longer one cut to 8.
  std::memcpy(keyBlock, key.data(), std::min<std::size_t>(key.size(), 8));
  DES_key_schedule schedule;
  // The unchecked call accepts bytes of either parity. Derived keys need that: they are ASCII
  // digits, and "0" (0x30) has even parity.
  DES_set_key_unchecked(&keyBlock, &schedule);
  std::string out(data.size() / 8 * 8, '\0');
  for (std::size_t i = 0; i < out.size(); i += 8) {
    DES_cblock in, result;
    std::memcpy(in, data.data() + i, 8);
    DES_ecb_encrypt(&in, &result, &schedule, direction == Direction::kEncipher ? DES_ENCRYPT : DES_DECRYPT);
    std::memcpy(&out[i], result, 8);
  }
  return out;
}

std::string Pkcs5Pad(const std::string& data) {
  // Never 0: 5 bytes get 3 more, and 8 bytes get a whole block of 8.
  const std::size_t n = 8 - data.size() % 8;
  return data + std::string(n, static_cast<char>(n));
}

std::string LenientUnpad(const std::string& data) {
  // Bytes from 0x80 up turn negative here and leave the data whole. 16 bytes ending in 0x03 keep
  // 13; ending in 0x20, none.
  const int count = data.empty() ? 0 : static_cast<signed char>(data.back());
  if (count <= 0) return data;
  return data.substr(0, data.size() - std::min<std::size_t>(static_cast<std::size_t>(count), data.size()));
}

std::string CutAtZero(const std::string& data) { return data.substr(0, data.find('\0')); }

std::string Md5Hex(const std::string& data) {
  static const char kDigits[] = "0123456789abcdef";
  unsigned char digest[MD5_DIGEST_LENGTH];
  MD5(Bytes(data), data.size(), digest);
  std::string hex;
  for (unsigned char byte : digest) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 15];
  }
  return hex;
}

std::string DerivedKey(const std::string& keyText) { return Md5Hex(keyText).substr(0, 8); }

std::string Base64Encode(const std::string& bytes) {
  // The extra byte takes the NUL that EVP_EncodeBlock writes: 8 bytes need 12 characters, so 13.
  std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), Bytes(bytes),
                                static_cast<int>(bytes.size()));
  text.resize(static_cast<std::size_t>(n));
  return text;
}

std::string Base64Decode(const std::string& text) {
  std::string bytes(text.size() / 4 * 3, '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()), Bytes(text),
                                static_cast<int>(text.size()));
  // A negative count means malformed input and gives the empty string. With one "=", 12 characters
  // decode to 9 bytes, and the loop below drops the last.
  bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  // EVP_DecodeBlock keeps a zero byte for each "=".
  for (std::size_t i = text.size(); i > 0 && text[i - 1] == '=' && !bytes.empty(); --i) bytes.pop_back();
  return bytes;
}

std::string EncryptText(const std::string& bytes, const std::string& keyText) {
  return Base64Encode(DesEcb(DerivedKey(keyText), Pkcs5Pad(bytes), Direction::kEncipher));
}

std::string DecipherText(const std::string& cipherBytes, const std::string& keyText) {
  // Unpadding comes first because the count is in the last byte, which a cut at an earlier zero
  // would lose.
  return CutAtZero(LenientUnpad(DesEcb(DerivedKey(keyText), cipherBytes, Direction::kDecipher)));
}

}  // namespace oracle
