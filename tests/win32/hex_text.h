#pragma once
// Bytes as hexadecimal text and back, for the files and logs the Windows
// test programs share with scripts and stand-ins.
#include <string>

namespace hex_text {

inline std::string Digits(const std::string& bytes, const char (&digits)[17]) {
  std::string hex;
  for (unsigned char byte : bytes) {
    hex += digits[byte >> 4];
    hex += digits[byte & 15];
  }
  return hex;
}

inline std::string ToHex(const std::string& bytes) { return Digits(bytes, "0123456789abcdef"); }
inline std::string ToUpperHex(const std::string& bytes) { return Digits(bytes, "0123456789ABCDEF"); }

// "D6 D0 0A": capital digits, a space between bytes.
inline std::string ToSpacedHex(const std::string& bytes) {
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
