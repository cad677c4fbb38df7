#include "cipher_test_support.h"

// The low-level DES and MD5 calls are deprecated in OpenSSL 3 but need no
// provider; they serve here as the oracle only.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/des.h>
#include <openssl/md5.h>

#include <cstring>

ByteArray FromHex(const std::string& hex) {
  ByteArray bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

std::string ToHex(const ByteArray& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (std::uint8_t byte : bytes) {
    hex.push_back(kDigits[byte >> 4]);
    hex.push_back(kDigits[byte & 15]);
  }
  return hex;
}

ByteArray RandomBytes(std::mt19937& random, std::size_t length) {
  std::uniform_int_distribution<int> byte(0, 255);
  ByteArray bytes(length);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(byte(random));
  return bytes;
}

ByteArray OpenSslDesEcb(const ByteArray& key, const ByteArray& data, bool encipher) {
  DES_cblock keyBlock;
  std::memcpy(keyBlock, key.data(), 8);
  DES_key_schedule schedule;
  DES_set_key_unchecked(&keyBlock, &schedule);
  ByteArray out(data.size() / 8 * 8);
  for (std::size_t i = 0; i < out.size(); i += 8) {
    DES_cblock in, result;
    std::memcpy(in, data.data() + i, 8);
    DES_ecb_encrypt(&in, &result, &schedule, encipher ? DES_ENCRYPT : DES_DECRYPT);
    std::memcpy(out.data() + i, result, 8);
  }
  return out;
}

ByteArray Pkcs5Pad(const ByteArray& data) {
  ByteArray padded = data;
  const std::size_t n = 8 - data.size() % 8;
  padded.insert(padded.end(), n, static_cast<std::uint8_t>(n));
  return padded;
}

std::string OpenSslMd5Hex(const ByteArray& data) {
  ByteArray digest(MD5_DIGEST_LENGTH);
  MD5(data.data(), data.size(), digest.data());
  return ToHex(digest);
}
