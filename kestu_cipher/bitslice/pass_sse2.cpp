// The pass in SSE2 registers: 128 blocks, two 64-bit lanes a register.
// Compiled with -msse2; called only where the processor has SSE2.
#include <emmintrin.h>

#include "kestu_cipher/bitslice/bitslice_pass.h"
#include "kestu_cipher/bitslice/passes.h"

namespace kestu_cipher::bitslice::detail {
namespace {

struct Register {
  __m128i v;
};
inline Register operator&(Register a, Register b) { return {_mm_and_si128(a.v, b.v)}; }
inline Register operator|(Register a, Register b) { return {_mm_or_si128(a.v, b.v)}; }
inline Register operator^(Register a, Register b) { return {_mm_xor_si128(a.v, b.v)}; }
// _mm_andnot_si128 complements its first operand, so the arguments go in swapped to give a & ~b.
inline Register AndNot(Register a, Register b) { return {_mm_andnot_si128(b.v, a.v)}; }

struct Sse2 {
  using Slice = Register;
  static constexpr int kLanes = 2;
  static Register Load(const std::uint8_t* p) {
    // The unaligned load takes any byte address, so `in` needs no alignment; Store does the same
    // for `out`.
    return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))};
  }
  static void Store(std::uint8_t* p, Register r) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), r.v); }
  static Register Repeat(std::uint64_t m) { return {_mm_set1_epi64x(static_cast<long long>(m))}; }
  // By one as an addition, which more execution units take than shifts.
  template <int J>
  static Register ShiftUp(Register r) {
    // The sum is taken within each 64-bit lane: the carry out of bit 63 is dropped and does not
    // reach the other lane.
    if constexpr (J == 1) return {_mm_add_epi64(r.v, r.v)};
    return {_mm_slli_epi64(r.v, J)};
  }
  template <int J>
  static Register ShiftDown(Register r) {
    return {_mm_srli_epi64(r.v, J)};
  }
  // Unpacking bytes, then 16-, 32- and 64-bit pieces, within 128-bit halves.
  static void TransposeBytes(Register (&v)[8]) {
    __m128i a[8], b[8], c[8];
#pragma GCC unroll 4
    for (int i = 0; i < 8; i += 2) {
      // After this round a[0] runs v0[0], v1[0], v0[1], v1[1] and so on; each later round doubles
      // the pieces that stay together.
      a[i] = _mm_unpacklo_epi8(v[i].v, v[i + 1].v);
      a[i + 1] = _mm_unpackhi_epi8(v[i].v, v[i + 1].v);
    }
#pragma GCC unroll 2
    for (int i = 0; i < 8; i += 4)
#pragma GCC unroll 2
      for (int j = 0; j < 2; ++j) {
        b[i + 2 * j] = _mm_unpacklo_epi16(a[i + j], a[i + j + 2]);
        b[i + 2 * j + 1] = _mm_unpackhi_epi16(a[i + j], a[i + j + 2]);
      }
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) {
      c[2 * i] = _mm_unpacklo_epi32(b[i], b[i + 4]);
      c[2 * i + 1] = _mm_unpackhi_epi32(b[i], b[i + 4]);
    }
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) {
      // Each 64-bit lane ends as its own 8 by 8 transpose: v[k] holds byte k of the eight inputs
      // in its low lane and byte k + 8 in its high one, so v[3] gets bytes 3 and 11.
      v[2 * i].v = _mm_unpacklo_epi64(c[i], c[i + 4]);
      v[2 * i + 1].v = _mm_unpackhi_epi64(c[i], c[i + 4]);
    }
  }
  static Register KeyBit(const std::uint64_t (&bit)[2]) {
    // Takes both words, one a lane. This is the aligned load: `bit` must start on a 16-byte
    // boundary, and a misaligned pair can fault.
    return {_mm_load_si128(reinterpret_cast<const __m128i*>(bit))};
  }
};

}  // namespace

void PassSse2(const KeySchedule& schedule, bool decrypt, const std::uint8_t* in, std::uint8_t* out) {
  RunPass<Sse2>(schedule, decrypt, in, out);
}

}  // namespace kestu_cipher::bitslice::detail
