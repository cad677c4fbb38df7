#pragma once
// UTF-8 read the way the Windows conversion MultiByteToWideChar(CP_UTF8, 0)
// reads it (measured under Wine on every text of up to three bytes and on
// every four- and five-byte mix of the byte classes): a well-formed
// character gives its code point, and each bad sequence gives one U+FFFD
// for a run of bytes:
// - a byte that cannot start a character (80..C1, F5..FF): that byte;
// - a start byte with fewer bytes left after it than its character needs:
//   the whole rest of the text, whatever those bytes are;
// - a second byte that is no continuation byte (80..BF): the start byte;
// - a second byte that is one, but outside the start byte's range
//   (overlong, surrogate, above U+10FFFF): the start byte and that byte;
// - a later byte that is no continuation byte: the bytes before it.

#include <cstddef>

#include "kestu_cipher/text/utf8.h"

namespace kestu_cipher::cp936 {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

struct Utf8Step {
  char32_t codePoint;
  std::size_t length;  // bytes read, at least 1
};

// The character or replacement at p (n > 0 bytes there).
inline Utf8Step ReadUtf8Replacing(const unsigned char* p, std::size_t n) {
  const text::Utf8Lead lead = text::kUtf8Leads[p[0]];
  if (lead.length == 0) return {kReplacementCharacter, 1};
  if (lead.length == 1) return {p[0], 1};
  if (n < lead.length) return {kReplacementCharacter, n};
  auto continues = [p](std::size_t i) { return (p[i] & 0xC0) == 0x80; };
  if (!continues(1)) return {kReplacementCharacter, 1};
  if (p[1] < lead.low || p[1] > lead.high) return {kReplacementCharacter, 2};
  for (std::size_t i = 2; i < lead.length; ++i)
    if (!continues(i)) return {kReplacementCharacter, i};
  // Well-formed by now, so the decoding succeeds.
  char32_t codePoint = kReplacementCharacter;
  text::DecodeUtf8(p, n, codePoint);
  return {codePoint, lead.length};
}

}  // namespace kestu_cipher::cp936
