#pragma once
// Byte scans a block at a time: 16 bytes with SSE2 where the target has it,
// else 8 bytes in a 64-bit word.

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kestu_cipher::text::bytes {

#if defined(__SSE2__)
constexpr std::size_t kBlock = 16;
#else
constexpr std::size_t kBlock = 8;
#endif

// The bytes of 0x80 and above among the kBlock bytes at p, one bit each
// (bit i for byte i); zero when all are ASCII.
inline unsigned HighBytes(const char* p) {
#if defined(__SSE2__)
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))));
#else
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  word &= 0x8080808080808080u;
  // Gathers the eight top bits into the low byte, byte i into bit i
  // (little-endian: byte i is the word's bits 8i..8i+7).
  return static_cast<unsigned>((word >> 7) * 0x0102040810204080u >> 56);
#endif
}

// The bytes equal to `value` among the kBlock bytes at p, one bit each.
inline unsigned EqualBytes(const char* p, char value) {
#if defined(__SSE2__)
  const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8(value))));
#else
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  word ^= 0x0101010101010101u * static_cast<unsigned char>(value);
  // The top bit of each byte that is zero, exactly (no borrow between bytes).
  const std::uint64_t low7 = 0x7F7F7F7F7F7F7F7Fu;
  const std::uint64_t zero = ~(((word & low7) + low7) | word) & 0x8080808080808080u;
  return static_cast<unsigned>((zero >> 7) * 0x0102040810204080u >> 56);
#endif
}

// Copies one block from p to out (both with kBlock bytes readable/writable).
inline void CopyBlock(const char* p, char* out) {
#if defined(__SSE2__)
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
#else
  std::memcpy(out, p, 8);
#endif
}

inline unsigned TrailingZeros(unsigned mask) { return static_cast<unsigned>(__builtin_ctz(mask)); }

// How many of the first n bytes at p are ASCII before the first that is not.
inline std::size_t AsciiPrefix(const char* p, std::size_t n) {
  std::size_t i = 0;
  for (; i + kBlock <= n; i += kBlock) {
    unsigned high = HighBytes(p + i);
    if (high != 0) return i + TrailingZeros(high);
  }
  while (i < n && static_cast<unsigned char>(p[i]) < 0x80) ++i;
  return i;
}

}  // namespace kestu_cipher::text::bytes
