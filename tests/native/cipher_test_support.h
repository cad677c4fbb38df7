#pragma once
// Small helpers shared by the cipher tests: hexadecimal and random bytes,
// and the OpenSSL oracle (tests/support/oracle) on ByteArray.
#include <cstdint>
#include <random>
#include <string>

#include "core/values.h"
#include "tests/support/random_bytes.h"

ByteArray FromHex(const std::string& hex);
std::string ToHex(const ByteArray& bytes);

// OpenSSL DES-ECB of every whole block under an 8-byte key.
ByteArray OpenSslDesEcb(const ByteArray& key, const ByteArray& data, bool encipher);
// PKCS #5 padding as the reference: n bytes of value n, n = 1..8.
ByteArray Pkcs5Pad(const ByteArray& data);
// OpenSSL's MD5 as lower-case hexadecimal.
std::string OpenSslMd5Hex(const ByteArray& data);
