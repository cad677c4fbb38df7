#pragma once
// MD5 (RFC 1321): the 16-byte digest, and the digest written as 32
// lower-case hexadecimal digits.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/values.h"

void Md5Digest(const std::uint8_t* bytes, std::size_t count, std::uint8_t digest[16]);

TextValue Md5Hex(const std::uint8_t* bytes, std::size_t count);
inline TextValue Md5Hex(const ByteArray& bytes) { return Md5Hex(bytes.data(), bytes.size()); }
inline TextValue Md5Hex(std::string_view bytes) {
  return Md5Hex(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}
