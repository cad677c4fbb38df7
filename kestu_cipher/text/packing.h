#pragma once
// Packing the kept bytes of eight to the front with one byte shuffle, for
// the kernels that drop bytes from a block (the third byte of a UTF-8
// character, the last two of an escape). The shuffle is SSSE3, which every
// processor with AVX2 has: callers run where processor.h allows AVX2.

#include <array>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__)) && \
    (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define KESTU_TEXT_PACKING 1
#endif

namespace kestu_cipher::text::packing {

// For each set of bytes kept among eight (bit k for byte k), the shuffle
// that moves them to the front in order, and their count.
struct alignas(16) Packing {
  char order[8];
  std::uint8_t count;
};

constexpr std::array<Packing, 256> MakePackings() {
  std::array<Packing, 256> packings{};
  for (unsigned kept = 0; kept < 256; ++kept) {
    Packing& packing = packings[kept];
    for (int k = 0; k < 8; ++k)
      if (kept >> k & 1) packing.order[packing.count++] = static_cast<char>(k);
    for (unsigned k = packing.count; k < 8; ++k) packing.order[k] = static_cast<char>(0x80);
  }
  return packings;
}
inline constexpr std::array<Packing, 256> kPackings = MakePackings();

#if defined(KESTU_TEXT_PACKING)
// Writes the bytes of the low eight of `bytes` whose bit is set in `kept`
// to `out` (8 bytes writable there: all eight are stored); returns how many
// were kept.
__attribute__((target("avx2"))) inline std::size_t PackEight(__m128i bytes, unsigned kept, char* out) {
  const Packing& packing = kPackings[kept & 0xFF];
  const __m128i order = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(packing.order));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(bytes, order));
  return packing.count;
}
#endif

}  // namespace kestu_cipher::text::packing
