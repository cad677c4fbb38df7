#pragma once
// Well-formed UTF-8 (RFC 3629: no overlong forms, no surrogates, nothing
// above U+10FFFF): the rules per lead byte, one character's decoding, and a
// fast check of a whole text.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kestu_cipher::text {

// What a byte allows when it starts a character: its length (0: it cannot
// start one) and the range of the byte after it. Every further byte is
// 80..BF.
struct Utf8Lead {
  std::uint8_t length = 0;
  std::uint8_t low = 0x80, high = 0xBF;
};

constexpr std::array<Utf8Lead, 256> MakeUtf8Leads() {
  std::array<Utf8Lead, 256> leads{};
  for (int b = 0; b < 0x80; ++b) leads[b].length = 1;
  for (int b = 0xC2; b <= 0xDF; ++b) leads[b].length = 2;
  for (int b = 0xE0; b <= 0xEF; ++b) leads[b].length = 3;
  for (int b = 0xF0; b <= 0xF4; ++b) leads[b].length = 4;
  leads[0xE0].low = 0xA0;   // overlong below U+0800
  leads[0xED].high = 0x9F;  // surrogates
  leads[0xF0].low = 0x90;   // overlong below U+10000
  leads[0xF4].high = 0x8F;  // above U+10FFFF
  return leads;
}
inline constexpr std::array<Utf8Lead, 256> kUtf8Leads = MakeUtf8Leads();

// Decodes the character at p (n > 0 bytes there): its length, or 0 when it
// is malformed or cut short; its code point in codePoint.
inline std::size_t DecodeUtf8(const unsigned char* p, std::size_t n, char32_t& codePoint) {
  const Utf8Lead lead = kUtf8Leads[p[0]];
  auto continues = [p](std::size_t i) { return (p[i] & 0xC0) == 0x80; };
  switch (lead.length) {
    case 1:
      codePoint = p[0];
      return 1;
    case 2:
      if (n < 2 || !continues(1)) return 0;
      codePoint = static_cast<char32_t>(p[0] & 0x1F) << 6 | (p[1] & 0x3F);
      return 2;
    case 3:
      if (n < 3 || p[1] < lead.low || p[1] > lead.high || !continues(2)) return 0;
      codePoint =
          static_cast<char32_t>(p[0] & 0x0F) << 12 | static_cast<char32_t>(p[1] & 0x3F) << 6 | (p[2] & 0x3F);
      return 3;
    case 4:
      if (n < 4 || p[1] < lead.low || p[1] > lead.high || !continues(2) || !continues(3)) return 0;
      codePoint = static_cast<char32_t>(p[0] & 0x07) << 18 | static_cast<char32_t>(p[1] & 0x3F) << 12 |
                  static_cast<char32_t>(p[2] & 0x3F) << 6 | (p[3] & 0x3F);
      return 4;
    default:
      return 0;
  }
}

// The UTF-8 bytes of a code point (surrogates too, as the three bytes they
// would take; callers that need well-formed text leave them out).
inline std::string EncodeUtf8(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | c >> 6);
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | c >> 12);
    s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | c >> 18);
    s += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

// Whether the whole text is well-formed UTF-8.
bool IsUtf8(std::string_view text);

}  // namespace kestu_cipher::text
