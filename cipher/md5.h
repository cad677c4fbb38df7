#pragma once
// MD5 (RFC 1321) written as 32 lower-case hexadecimal digits.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/values.h"

TextValue Md5Hex(const std::uint8_t* bytes, std::size_t count);
inline TextValue Md5Hex(const ByteArray& bytes) { return Md5Hex(bytes.data(), bytes.size()); }
inline TextValue Md5Hex(std::string_view bytes) {
  return Md5Hex(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}
