// Escaping: 16 bytes that are all letters and digits (most blocks of Base64)
// are copied at once; any other byte is written from a table of each byte's
// escaped form, stored four bytes at a time and kept to its length, so no
// byte takes a branch. Unescaping looks for the "%" signs and copies the runs
// between them.
#include "kestu_cipher/text/escapes.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "kestu_cipher/text/bytes.h"

namespace kestu_cipher::text {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

constexpr bool IsLetterOrDigit(unsigned byte) {
  return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

struct Escaped {
  char bytes[3] = {};
  std::uint8_t length = 0;
};

constexpr std::array<Escaped, 256> MakeEscapes() {
  std::array<Escaped, 256> escapes{};
  for (unsigned b = 0; b < 256; ++b) {
    Escaped& e = escapes[b];
    if (IsLetterOrDigit(b)) {
      e.bytes[e.length++] = static_cast<char>(b);
      continue;
    }
    e.bytes[e.length++] = '%';
    if (b >= 0x10) e.bytes[e.length++] = kHexDigits[b >> 4];
    e.bytes[e.length++] = kHexDigits[b & 0x0F];
  }
  return escapes;
}
constexpr std::array<Escaped, 256> kEscapes = MakeEscapes();

// The byte an escape at p ("%" and two more characters) stands for, when it
// is one of the three the command writes (%2B, %2F, %3D, either case); else
// 0. A byte ORed with 0x20 is "b", "f" or "d" only for that letter in
// either case.
char Unescaped(const char* p) {
  const char second = static_cast<char>(p[2] | 0x20);
  if (p[1] == '2') return second == 'b' ? '+' : second == 'f' ? '/' : 0;
  return p[1] == '3' && second == 'd' ? '=' : 0;
}

#if defined(__SSE2__)
// The bytes among the 16 at p that are not letters or digits, one bit each
// (bytes of 0x80 and up are negative as signed, so within no range).
unsigned Escapable(const char* p) {
  const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  auto within = [c](char low, char high) {
    return _mm_and_si128(_mm_cmpgt_epi8(c, _mm_set1_epi8(static_cast<char>(low - 1))),
                         _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(high + 1)), c));
  };
  const __m128i kept = _mm_or_si128(within('0', '9'), _mm_or_si128(within('A', 'Z'), within('a', 'z')));
  return ~static_cast<unsigned>(_mm_movemask_epi8(kept)) & 0xFFFF;
}
#endif

}  // namespace

std::size_t EscapeBase64(std::string_view text, char* out) {
  constexpr std::size_t kStep = 16;
  char* const start = out;
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    const char* stepEnd = end - p >= static_cast<std::ptrdiff_t>(kStep) ? p + kStep : end;
#if defined(__SSE2__)
    // The runs of letters and digits copied a block at a time, each byte
    // between them escaped; a block is read from inside the step, so one
    // more step must follow.
    if (end - p >= static_cast<std::ptrdiff_t>(2 * kStep)) {
      for (unsigned escapable = Escapable(p); escapable != 0; escapable &= escapable - 1) {
        const char* at = stepEnd - kStep + bytes::TrailingZeros(escapable);
        bytes::CopyBlock(p, out);
        out += at - p;
        const Escaped& e = kEscapes[static_cast<unsigned char>(*at)];
        std::memcpy(out, &e, sizeof e);
        out += e.length;
        p = at + 1;
      }
      bytes::CopyBlock(p, out);
      out += stepEnd - p;
      p = stepEnd;
      continue;
    }
#endif
    for (; p < stepEnd; ++p) {
      const Escaped& e = kEscapes[static_cast<unsigned char>(*p)];
      std::memcpy(out, &e, sizeof e);
      out += e.length;
    }
  }
  return static_cast<std::size_t>(out - start);
}

std::size_t UnescapeBase64(std::string_view text, char* out) {
  char* const start = out;
  const char* p = text.data();
  const char* const end = p + text.size();
  // The sign at p: its byte and the input it takes.
  auto undo = [&] {
    const char byte = end - p > 2 ? Unescaped(p) : 0;
    *out++ = byte != 0 ? byte : '%';
    p += byte != 0 ? 3 : 1;
  };
  // A block at a time while a whole one is left: copied whole and kept up
  // to its first sign (the output never runs ahead of the input).
  while (end - p >= static_cast<std::ptrdiff_t>(bytes::kBlock)) {
    const unsigned signs = bytes::EqualBytes(p, '%');
    bytes::CopyBlock(p, out);
    if (signs == 0) {
      p += bytes::kBlock;
      out += bytes::kBlock;
      continue;
    }
    const unsigned at = bytes::TrailingZeros(signs);
    p += at;
    out += at;
    undo();
  }
  while (p < end) {
    if (*p != '%')
      *out++ = *p++;
    else
      undo();
  }
  return static_cast<std::size_t>(out - start);
}

std::size_t PositionInEscaped(std::string_view text, std::size_t position) {
  std::size_t i = 0;
  for (; i < text.size() && position > 0; --position)
    i += text[i] == '%' && text.size() - i > 2 && Unescaped(text.data() + i) != 0 ? 3 : 1;
  return i;
}

}  // namespace kestu_cipher::text
