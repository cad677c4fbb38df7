#pragma once
// Hexadecimal digits, written and read.

#include <cstdint>
#include <string>

inline constexpr char kUpperHexDigits[] = "0123456789ABCDEF";
inline constexpr char kLowerHexDigits[] = "0123456789abcdef";

// The byte as two digits, high digit first, from kUpperHexDigits or kLowerHexDigits.
inline void AppendHexByte(std::string& out, std::uint8_t value, const char (&digits)[17]) {
  out += digits[value >> 4];
  out += digits[value & 15];
}

// The value of a hexadecimal digit of either case, or -1 for any other byte.
inline constexpr int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}
