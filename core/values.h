#pragma once
// The two value kinds every part of the plugin passes around.
//
// TextValue: 8-bit text in the ANSI code page (GBK); its bytes are the bytes
// before the first NUL. ByteArray: counted bytes, zero bytes included.
// In the plugin a failed allocation of either ends in the fatal-error report
// (the module replaces operator new), so no call site checks for it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using TextValue = std::string;
using ByteArray = std::vector<std::uint8_t>;

// The bytes before the first zero byte, as a text.
inline TextValue AsText(const ByteArray& bytes) {
  std::size_t n = 0;
  while (n < bytes.size() && bytes[n] != 0) ++n;
  return TextValue(reinterpret_cast<const char*>(bytes.data()), n);
}

// The bytes of a text, without a terminator.
inline ByteArray AsBytes(std::string_view text) { return ByteArray(text.begin(), text.end()); }

// A NUL-terminated text at an address the caller supplies; null is empty.
inline std::string_view ViewText(const char* address) {
  return address ? std::string_view(address) : std::string_view();
}
