/*
 * Escapes a text byte by byte, stopping at its first NUL.
 */
#include "commands/percent_escape.h"

#include "core/hex_digits.h"

namespace {

bool IsLetterOrDigit(unsigned char byte) {
  return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

}  // namespace

TextValue PercentEscape(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  TextValue escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    // Unsigned, so that a byte from 0x80 up shifts to a digit index of 8 to 15, not a negative
    // one.
    auto byte = static_cast<unsigned char>(c);
    if (IsLetterOrDigit(byte)) {
      escaped += c;
      continue;
    }
    escaped += '%';
    // 0x2B gives "%2B", but 0x0A gives "%A".
    if (byte >= 0x10) escaped += kUpperHexDigits[byte >> 4];
    escaped += kUpperHexDigits[byte & 0x0F];
  }
  return escaped;
}
