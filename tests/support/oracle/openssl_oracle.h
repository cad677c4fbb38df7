#pragma once
// The cipher's rules rebuilt from OpenSSL's libcrypto alone, as the tests'
// independent oracle: DES-ECB, MD5, Base64, and the text cipher made of
// them. Bytes travel as std::string (zero bytes included), so the oracle
// shares no type or routine with the code it checks.
#include <string>

namespace oracle {

enum class Direction { kEncipher, kDecipher };

// DES-ECB of every whole block of data under the 8-byte key; a partial
// last block is left out.
std::string DesEcb(const std::string& key, const std::string& data, Direction direction);

// PKCS #5 padding: n bytes of value n, n = 1..8, to whole blocks.
std::string Pkcs5Pad(const std::string& data);
// The lenient unpadding: the last byte, read as signed, says how many bytes
// go (none when it is 0 or negative, all when it is more than there are).
std::string LenientUnpad(const std::string& data);
// The bytes before the first zero byte.
std::string CutAtZero(const std::string& data);

// MD5 as 32 lower-case hexadecimal digits.
std::string Md5Hex(const std::string& data);
// The cipher key of a key text: the first 8 digits of its MD5.
std::string DerivedKey(const std::string& keyText);

// RFC 4648 Base64 on one line, and its strict decoding.
std::string Base64Encode(const std::string& bytes);
std::string Base64Decode(const std::string& text);

// The text cipher: the bytes padded, enciphered under the key text's
// derived key and written as Base64.
std::string EncryptText(const std::string& bytes, const std::string& keyText);
// Whole blocks of cipher bytes deciphered under the key text's derived
// key, leniently unpadded and cut at the first zero byte.
std::string DecipherText(const std::string& cipherBytes, const std::string& keyText);

}  // namespace oracle
