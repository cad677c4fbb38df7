// Escaping: 16 bytes that are all letters and digits (most blocks of Base64)
// are copied at once; any other byte is written from a table of each byte's
// escaped form, stored four bytes at a time and kept to its length, so no
// byte takes a branch. Unescaping looks for the "%" signs and copies the runs
// between them; where processor.h allows AVX2, 16 bytes at a time find
// their escapes in registers, put each one's character over its "%" and
// drop its other two bytes by a byte shuffle.
#include "kestu_cipher/text/escapes.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "kestu_cipher/processor.h"
#include "kestu_cipher/text/bytes.h"
#include "kestu_cipher/text/packing.h"

namespace kestu_cipher::text {

namespace {

namespace packing = text::packing;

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

#if defined(KESTU_TEXT_PACKING)
// The 16 bytes at p unescaped, the first `blank` of them (taken already)
// left out, into `out` (16 bytes writable there: two stores of eight): the
// bytes taken, up to a "%" in the last two places that more bytes may
// follow (`more`), whose escape the block's end may cut.
__attribute__((target("avx2"))) inline unsigned UnescapeBlock(const char* p, unsigned blank, bool more,
                                                              char*& out) {
  const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i sign = _mm_cmpeq_epi8(block, _mm_set1_epi8('%'));
  // The two bytes after each byte (zeros past the block), the letter's
  // case folded as Unescaped does.
  const __m128i second = _mm_srli_si128(block, 1);
  const __m128i third = _mm_or_si128(_mm_srli_si128(block, 2), _mm_set1_epi8(0x20));
  const __m128i two = _mm_cmpeq_epi8(second, _mm_set1_epi8('2'));
  const __m128i plus = _mm_and_si128(two, _mm_cmpeq_epi8(third, _mm_set1_epi8('b')));
  const __m128i slash = _mm_and_si128(two, _mm_cmpeq_epi8(third, _mm_set1_epi8('f')));
  const __m128i equals =
      _mm_and_si128(_mm_cmpeq_epi8(second, _mm_set1_epi8('3')), _mm_cmpeq_epi8(third, _mm_set1_epi8('d')));
  const __m128i escape = _mm_and_si128(sign, _mm_or_si128(_mm_or_si128(plus, slash), equals));
  const __m128i character = _mm_or_si128(
      _mm_or_si128(_mm_and_si128(plus, _mm_set1_epi8('+')), _mm_and_si128(slash, _mm_set1_epi8('/'))),
      _mm_and_si128(equals, _mm_set1_epi8('=')));
  const __m128i undone = _mm_or_si128(_mm_andnot_si128(escape, block), _mm_and_si128(escape, character));
  const unsigned cut = more ? static_cast<unsigned>(_mm_movemask_epi8(sign)) & 0xC000 : 0;
  const unsigned taken = cut == 0 ? 16 : bytes::TrailingZeros(cut);
  const unsigned inside = (1u << taken) - 1 - ((1u << blank) - 1);
  const unsigned escapes = static_cast<unsigned>(_mm_movemask_epi8(escape)) & inside;
  const unsigned kept = ~(escapes << 1 | escapes << 2) & inside;
  out += packing::PackEight(undone, kept, out);
  out += packing::PackEight(_mm_srli_si128(undone, 8), kept >> 8, out);
  return taken;
}

// Undoes the escapes of a text of at least 16 bytes a block at a time, the
// last block ending where the text does (its bytes taken already left out);
// `out` as UnescapeBase64's, and kUnescapeSlack bytes more.
__attribute__((target("avx2"))) std::size_t UnescapeBlocks(std::string_view text, char* out) {
  char* const start = out;
  const char* const p = text.data();
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (n - i > 16) i += UnescapeBlock(p + i, 0, true, out);
  UnescapeBlock(p + n - 16, static_cast<unsigned>(16 - (n - i)), false, out);
  return static_cast<std::size_t>(out - start);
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
#if defined(KESTU_TEXT_PACKING)
  if (text.size() >= 16 && processor::Widest() == processor::InstructionSet::kAvx2)
    return UnescapeBlocks(text, out);
#endif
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
