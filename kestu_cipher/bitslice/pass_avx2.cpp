// The pass in AVX2 registers: 256 blocks, four 64-bit lanes a register.
// Compiled with -mavx2; called only where the processor (and system) has AVX2.
#include <immintrin.h>

#include "kestu_cipher/bitslice/bitslice_pass.h"
#include "kestu_cipher/bitslice/passes.h"

namespace kestu_cipher::bitslice::detail {
namespace {

struct Register {
  __m256i v;
};
inline Register operator&(Register a, Register b) { return {_mm256_and_si256(a.v, b.v)}; }
inline Register operator|(Register a, Register b) { return {_mm256_or_si256(a.v, b.v)}; }
inline Register operator^(Register a, Register b) { return {_mm256_xor_si256(a.v, b.v)}; }
inline Register AndNot(Register a, Register b) { return {_mm256_andnot_si256(b.v, a.v)}; }

struct Avx2 {
  using Slice = Register;
  static constexpr int kLanes = 4;
  static Register Load(const std::uint8_t* p) {
    return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p))};
  }
  static void Store(std::uint8_t* p, Register r) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), r.v); }
  static Register Repeat(std::uint64_t m) { return {_mm256_set1_epi64x(static_cast<long long>(m))}; }
  // By one as an addition, which more execution units take than shifts.
  template <int J>
  static Register ShiftUp(Register r) {
    if constexpr (J == 1) return {_mm256_add_epi64(r.v, r.v)};
    return {_mm256_slli_epi64(r.v, J)};
  }
  template <int J>
  static Register ShiftDown(Register r) {
    return {_mm256_srli_epi64(r.v, J)};
  }
  // Unpacking bytes, then 16-, 32- and 64-bit pieces, within 128-bit halves.
  static void TransposeBytes(Register (&v)[8]) {
    __m256i a[8], b[8], c[8];
#pragma GCC unroll 4
    for (int i = 0; i < 8; i += 2) {
      a[i] = _mm256_unpacklo_epi8(v[i].v, v[i + 1].v);
      a[i + 1] = _mm256_unpackhi_epi8(v[i].v, v[i + 1].v);
    }
#pragma GCC unroll 2
    for (int i = 0; i < 8; i += 4)
#pragma GCC unroll 2
      for (int j = 0; j < 2; ++j) {
        b[i + 2 * j] = _mm256_unpacklo_epi16(a[i + j], a[i + j + 2]);
        b[i + 2 * j + 1] = _mm256_unpackhi_epi16(a[i + j], a[i + j + 2]);
      }
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) {
      c[2 * i] = _mm256_unpacklo_epi32(b[i], b[i + 4]);
      c[2 * i + 1] = _mm256_unpackhi_epi32(b[i], b[i + 4]);
    }
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) {
      v[2 * i].v = _mm256_unpacklo_epi64(c[i], c[i + 4]);
      v[2 * i + 1].v = _mm256_unpackhi_epi64(c[i], c[i + 4]);
    }
  }
  // One broadcast from memory.
  static Register KeyBit(const std::uint64_t (&bit)[2]) {
    return {_mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(bit)))};
  }
};

}  // namespace

void PassAvx2(const KeySchedule& schedule, bool decrypt, const std::uint8_t* in, std::uint8_t* out) {
  RunPass<Avx2>(schedule, decrypt, in, out);
}

}  // namespace kestu_cipher::bitslice::detail
