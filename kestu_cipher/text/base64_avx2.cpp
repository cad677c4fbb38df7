// Base64 in AVX2 registers, eight groups a step.
//
// Encoding: each group of three bytes b0 b1 b2 is spread over a 32-bit
// lane as b1 b0 b2 b1, so that its four 6-bit values sit in fixed bit
// ranges of the lane's two 16-bit halves; a multiply-high and a multiply-low
// by powers of two move each value to the bottom of its own byte. A value
// becomes its character by adding an offset chosen by its range: 0..25 'A',
// 26..51 'a' - 26, 52..61 '0' - 52, 62 '+' - 62, 63 '/' - 63.
//
// Decoding: each character is classed by range compares into its value (or
// found outside the alphabet, which ends the fast run); two multiply-adds
// pack four 6-bit values into 24 bits and a byte shuffle puts the three
// bytes of each group in order.
#include "kestu_cipher/text/base64_avx2.h"

#include <array>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define KESTU_TEXT_AVX2 1
#endif

namespace kestu_cipher::text::base64_avx2 {

#if defined(KESTU_TEXT_AVX2)

namespace {

// Byte indexes within a 16-byte half: group k's bytes 3k, 3k+1, 3k+2 as
// b1 b0 b2 b1.
__attribute__((target("avx2"))) inline __m256i SpreadGroups(__m256i bytes) {
  const __m256i order = _mm256_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10,  //
                                         1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10);
  return _mm256_shuffle_epi8(bytes, order);
}

// A lane b1 b0 b2 b1 holds, as 16-bit halves, (b0 << 8 | b1) = v0:6 v1:6 ...
// and (b1 << 8 | b2) = ... v2:6 v3:6. Gives the values v0 v1 v2 v3, one a byte.
__attribute__((target("avx2"))) inline __m256i SixBitValues(__m256i spread) {
  // v0 (bits 15..10 of the low half) and v2 (bits 11..6 of the high half),
  // shifted down by 10 and 6 through a multiply-high by 2^6 and 2^10.
  const __m256i v0v2 = _mm256_mulhi_epu16(_mm256_and_si256(spread, _mm256_set1_epi32(0x0FC0FC00)),
                                          _mm256_set1_epi32(0x04000040));
  // v1 (bits 9..4 of the low half) and v3 (bits 5..0 of the high half),
  // shifted up by 4 and 8 through a multiply-low by 2^4 and 2^8.
  const __m256i v1v3 = _mm256_mullo_epi16(_mm256_and_si256(spread, _mm256_set1_epi32(0x003F03F0)),
                                          _mm256_set1_epi32(0x01000010));
  return _mm256_or_si256(v0v2, v1v3);
}

__attribute__((target("avx2"))) inline __m256i Characters(__m256i values) {
  // Range number: 0 for 26..51, 1..12 for 52..63, 13 for 0..25.
  __m256i range = _mm256_subs_epu8(values, _mm256_set1_epi8(51));
  const __m256i below26 = _mm256_cmpgt_epi8(_mm256_set1_epi8(26), values);
  range = _mm256_or_si256(range, _mm256_and_si256(below26, _mm256_set1_epi8(13)));
  const __m256i offsets = _mm256_setr_epi8(
      'a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
      '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0, 'a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
      '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0);
  return _mm256_add_epi8(values, _mm256_shuffle_epi8(offsets, range));
}

// Bytes within [low, high] (both below 0x80; bytes of 0x80 up are negative
// as signed and never within).
__attribute__((target("avx2"))) inline __m256i Within(__m256i c, char low, char high) {
  return _mm256_and_si256(_mm256_cmpgt_epi8(c, _mm256_set1_epi8(static_cast<char>(low - 1))),
                          _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(high + 1)), c));
}

// The 24 bytes at `in` (32 readable) as 32 characters.
__attribute__((target("avx2"))) inline __m256i EncodeStep(const unsigned char* in, __m256i& values) {
  // Bytes 0..15 in the low half, 12..27 in the high half: twelve used in each.
  const __m256i bytes =
      _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in))),
                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 12)), 1);
  values = SixBitValues(SpreadGroups(bytes));
  return Characters(values);
}

// The whole groups of three among the n - i bytes left, at most eight.
inline std::size_t GroupsLeft(std::size_t n, std::size_t i) { return (n - i) / 3 < 8 ? (n - i) / 3 : 8; }

}  // namespace

__attribute__((target("avx2"))) std::size_t Encode(const unsigned char* in, std::size_t n,
                                                   std::size_t readable, char* out) {
  std::size_t i = 0;
  __m256i values;
  for (; i + 24 <= n && i + 32 <= readable; i += 24, out += 32)
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), EncodeStep(in + i, values));
  // The groups left, fewer than eight: a 32-bit lane each, stored alone.
  const std::size_t groups = GroupsLeft(n, i);
  if (groups > 0 && i + 32 <= readable) {
    const __m256i lanes = _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int>(groups)),
                                             _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    _mm256_maskstore_epi32(reinterpret_cast<int*>(out), lanes, EncodeStep(in + i, values));
    i += 3 * groups;
  }
  return i;
}

namespace {

// For each set of signs among eight characters (bit k for character k),
// the shuffle that spreads them into their escaped form, and its length;
// length 0 for more than four signs, which do not fit 16 bytes.
struct alignas(16) Spread {
  char order[16];
  unsigned length;
};
constexpr std::array<Spread, 256> MakeSpreads() {
  std::array<Spread, 256> spreads{};
  for (unsigned signs = 0; signs < 256; ++signs) {
    Spread& spread = spreads[signs];
    unsigned length = 0;
    for (int k = 0; k < 8; ++k) {
      if ((signs >> k & 1) == 0) {
        if (length < 16) spread.order[length] = static_cast<char>(k);
        ++length;
        continue;
      }
      const char escape[3] = {8, 9, static_cast<char>(k)};
      for (char index : escape) {
        if (length < 16) spread.order[length] = index;
        ++length;
      }
    }
    for (unsigned j = length; j < 16; ++j) spread.order[j] = -1;
    spread.length = length <= 16 ? length : 0;
  }
  return spreads;
}
constexpr std::array<Spread, 256> kSpreads = MakeSpreads();

}  // namespace

namespace {

// Writes the first `count` (0 to 8) of the eight characters in the low
// half of `eight`, each sign among them ('+' or '/', bit k of `signs` for
// character k) as its escape, spread by a byte shuffle chosen by the signs:
// "%" and "2" taken from bytes 8 and 9, each sign kept as the escape's last
// byte, then turned into its letter. Stores 16 bytes at o, which moves
// past what was written.
__attribute__((target("avx2"))) inline void PutEscaped(__m128i eight, unsigned signs, unsigned count,
                                                       char*& o) {
  const Spread& spread = kSpreads[signs];
  if (spread.length == 0) [[unlikely]] {
    // More than four signs among eight: byte by byte.
    alignas(16) char chars[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(chars), eight);
    for (unsigned k = 0; k < count; ++k) {
      if (signs >> k & 1) {
        o[0] = '%';
        o[1] = '2';
        o[2] = chars[k] == '+' ? 'B' : 'F';
        o += 3;
      } else {
        *o++ = chars[k];
      }
    }
    return;
  }
  const __m128i source = _mm_unpacklo_epi64(eight, _mm_set1_epi16(static_cast<short>('2' << 8 | '%')));
  __m128i spread16 = _mm_shuffle_epi8(source, _mm_load_si128(reinterpret_cast<const __m128i*>(spread.order)));
  // '+' + 23 is 'B' and '/' + 23 is 'F'.
  const __m128i sign = _mm_or_si128(_mm_cmpeq_epi8(spread16, _mm_set1_epi8('+')),
                                    _mm_cmpeq_epi8(spread16, _mm_set1_epi8('/')));
  spread16 = _mm_add_epi8(spread16, _mm_and_si128(sign, _mm_set1_epi8(23)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(o), spread16);
  // Characters past `count` have no sign: one byte each at the end.
  o += spread.length - (8 - count);
}

// The first `characters` (up to 32) of a step's, escaped: eight at a time,
// with no branch on the signs.
__attribute__((target("avx2"))) inline void PutEscapedStep(__m256i block, __m256i values, unsigned characters,
                                                           char*& o) {
  // '+' and '/' are the values 62 and 63.
  unsigned signs =
      static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpgt_epi8(values, _mm256_set1_epi8(61))));
  if (characters < 32) signs &= (1u << characters) - 1;
  auto count = [characters](unsigned from) {
    return characters <= from ? 0u : characters - from < 8 ? characters - from : 8u;
  };
  const __m128i low = _mm256_castsi256_si128(block), high = _mm256_extracti128_si256(block, 1);
  PutEscaped(low, signs & 0xFF, count(0), o);
  PutEscaped(_mm_srli_si128(low, 8), signs >> 8 & 0xFF, count(8), o);
  PutEscaped(high, signs >> 16 & 0xFF, count(16), o);
  PutEscaped(_mm_srli_si128(high, 8), signs >> 24, count(24), o);
}

}  // namespace

__attribute__((target("avx2"))) std::size_t EncodeEscaped(const unsigned char* in, std::size_t n,
                                                          std::size_t readable, char** out) {
  std::size_t i = 0;
  char* o = *out;
  __m256i values;
  for (; i + 24 <= n && i + 32 <= readable; i += 24) {
    const __m256i block = EncodeStep(in + i, values);
    PutEscapedStep(block, values, 32, o);
  }
  // The groups left, fewer than eight.
  const std::size_t groups = GroupsLeft(n, i);
  if (groups > 0 && i + 32 <= readable) {
    const __m256i block = EncodeStep(in + i, values);
    PutEscapedStep(block, values, 4 * static_cast<unsigned>(groups), o);
    i += 3 * groups;
  }
  *out = o;
  return i;
}

namespace {

// Decodes the 32 characters at `in` into 24 bytes (32 stored at `out`);
// false, and nothing stored, when any of them is outside the alphabet.
__attribute__((target("avx2"))) inline bool DecodeStep(const unsigned char* in, unsigned char* out) {
  const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
  const __m256i upper = Within(c, 'A', 'Z'), lower = Within(c, 'a', 'z'), digit = Within(c, '0', '9');
  const __m256i plus = _mm256_cmpeq_epi8(c, _mm256_set1_epi8('+'));
  const __m256i slash = _mm256_cmpeq_epi8(c, _mm256_set1_epi8('/'));
  const __m256i inside =
      _mm256_or_si256(_mm256_or_si256(upper, lower), _mm256_or_si256(digit, _mm256_or_si256(plus, slash)));
  if (_mm256_movemask_epi8(inside) != -1) return false;
  // Value = character + offset of its range (the ranges exclude each other).
  const __m256i offset =
      _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(upper, _mm256_set1_epi8(static_cast<char>(-'A'))),
                                      _mm256_and_si256(lower, _mm256_set1_epi8(static_cast<char>(26 - 'a')))),
                      _mm256_or_si256(_mm256_and_si256(digit, _mm256_set1_epi8(static_cast<char>(52 - '0'))),
                                      _mm256_or_si256(_mm256_and_si256(plus, _mm256_set1_epi8(62 - '+')),
                                                      _mm256_and_si256(slash, _mm256_set1_epi8(63 - '/')))));
  const __m256i values = _mm256_add_epi8(c, offset);
  // v0 << 6 | v1 and v2 << 6 | v3 in 16 bits, then the two in 24 bits:
  // v0 v1 v2 v3 as bits 23..0 of each 32-bit lane.
  const __m256i halves = _mm256_maddubs_epi16(values, _mm256_set1_epi32(0x01400140));
  const __m256i groups = _mm256_madd_epi16(halves, _mm256_set1_epi32(0x00011000));
  // Bytes 2, 1, 0 of each lane in order, twelve to a 16-byte half, then
  // the two halves' twelve side by side.
  const __m256i order = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1,  //
                                         2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
  const __m256i packed = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(groups, order),
                                                     _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), packed);
  return true;
}

}  // namespace

__attribute__((target("avx2"))) std::size_t Decode(const unsigned char* in, std::size_t n,
                                                   unsigned char* out) {
  std::size_t i = 0;
  for (; i + 32 <= n && DecodeStep(in + i, out + i / 4 * 3); i += 32) {
  }
  // Fewer than 32 left of a text of 32 or more: the last 32, which give
  // again the bytes the ones before them gave, where they gave them.
  if (i < n && n >= 32 && (i + 32 > n) && DecodeStep(in + n - 32, out + (n - 32) / 4 * 3)) i = n;
  return i;
}

#else

std::size_t Encode(const unsigned char*, std::size_t, std::size_t, char*) { return 0; }
std::size_t EncodeEscaped(const unsigned char*, std::size_t, std::size_t, char**) { return 0; }
std::size_t Decode(const unsigned char*, std::size_t, unsigned char*) { return 0; }

#endif

}  // namespace kestu_cipher::text::base64_avx2
