#pragma once
// Bytes as hexadecimal text and back, for the tests, their data files and
// logs, and the stand-ins.
#include <string>
#include <string_view>

namespace hex_text {

inline constexpr char kLowerDigits[] = "0123456789abcdef";
inline constexpr char kUpperDigits[] = "0123456789ABCDEF";

inline std::string Digits(std::string_view bytes, const char (&digits)[17]) {
  std::string hex;
  for (unsigned char byte : bytes) {
    hex += digits[byte >> 4];
    hex += digits[byte & 15];
  }
  return hex;
}

inline std::string ToHex(std::string_view bytes) { return Digits(bytes, kLowerDigits); }
inline std::string ToUpperHex(std::string_view bytes) { return Digits(bytes, kUpperDigits); }

// "D6 D0 0A": capital digits, a space between bytes.
inline std::string ToSpacedHex(std::string_view bytes) {
  std::string spaced;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i) spaced += ' ';
    spaced += ToUpperHex(bytes.substr(i, 1));
  }
  return spaced;
}

// Pairs of digits in either case; an odd last digit is ignored.
inline std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

}  // namespace hex_text
