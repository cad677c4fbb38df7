/*
 * Computes MD5 over a buffer held whole in memory. Md5Digest passes the full 64-byte blocks
 * straight from the input to ProcessBlock, then one or two more from a local buffer with the
 * remaining bytes and the padding. Each call folds its block into the same four-word state, so the
 * blocks must go in order. Nothing is kept between digests.
 */
#include "cipher/md5.h"

#include <cstring>

#include "core/hex_digits.h"

namespace {

// The sines table of RFC 1321, section 3.4: K[i] = floor(2^32 * |sin(i + 1)|).
constexpr std::uint32_t kSines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// The message word each step reads, round by round.
constexpr std::uint8_t kWordOrder[64] = {
    0, 1, 2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,  //
    1, 6, 11, 0,  5,  10, 15, 4,  9,  14, 3,  8,  13, 2,  7,  12,  //
    5, 8, 11, 14, 1,  4,  7,  10, 13, 0,  3,  6,  9,  12, 15, 2,   //
    0, 7, 14, 5,  12, 3,  10, 1,  8,  15, 6,  13, 4,  11, 2,  9,
};

// n must be 1 to 31, as a shift by 32 is undefined; the steps pass 4 to 23.
inline std::uint32_t RotateLeft(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// Built byte by byte, so neither the host's byte order nor the pointer's alignment matters.
inline std::uint32_t LoadLittleEndian(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Takes y's bit where x has a one and z's where it has a zero; G chooses likewise between x and y
// by z.
inline std::uint32_t F(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return z ^ (x & (y ^ z)); }
inline std::uint32_t G(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return y ^ (z & (x ^ y)); }
inline std::uint32_t H(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return x ^ y ^ z; }
inline std::uint32_t I(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return y ^ (x | ~z); }

// One step: a = b + ((a + f(b, c, d) + word + sine) <<< shift).
#define MD5_STEP(f, a, b, c, d, i, shift) \
  a = b + RotateLeft(a + f(b, c, d) + words[kWordOrder[i]] + kSines[i], shift)

// Four steps with the variables taking turns, the shifts of one round.
#define MD5_QUAD(f, i, s1, s2, s3, s4) \
  MD5_STEP(f, a, b, c, d, i, s1);      \
  MD5_STEP(f, d, a, b, c, i + 1, s2);  \
  MD5_STEP(f, c, d, a, b, i + 2, s3);  \
  MD5_STEP(f, b, c, d, a, i + 3, s4)

void ProcessBlock(std::uint32_t state[4], const std::uint8_t* block) {
  std::uint32_t words[16];
  for (int i = 0; i < 16; ++i) words[i] = LoadLittleEndian(block + 4 * i);
  std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  // Four steps bring the variables back to their own places, so each pass can start from a again;
  // i runs on to 63 across the loops because both tables are indexed by step.
  for (int i = 0; i < 16; i += 4) {
    MD5_QUAD(F, i, 7, 12, 17, 22);
  }
  for (int i = 16; i < 32; i += 4) {
    MD5_QUAD(G, i, 5, 9, 14, 20);
  }
  for (int i = 32; i < 48; i += 4) {
    MD5_QUAD(H, i, 4, 11, 16, 23);
  }
  for (int i = 48; i < 64; i += 4) {
    MD5_QUAD(I, i, 6, 10, 15, 21);
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

#undef MD5_QUAD
#undef MD5_STEP

}  // namespace

void Md5Digest(const std::uint8_t* bytes, std::size_t count, std::uint8_t digest[16]) {
  std::uint32_t state[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
  std::size_t whole = count - count % 64;
  for (std::size_t offset = 0; offset < whole; offset += 64) ProcessBlock(state, bytes + offset);

  // The tail, the byte 0x80, zeros, and the bit length in 64 bits, little-endian.
  std::uint8_t tail[128] = {};
  const std::size_t rest = count - whole;
  // An empty input may come with a null pointer, which memcpy need not accept even for zero bytes.
  if (rest) std::memcpy(tail, bytes + whole, rest);
  tail[rest] = 0x80;
  // The 0x80 byte and the length take nine bytes: a rest of 55 just fills one block, and 56 needs
  // a second.
  const std::size_t tailLength = rest < 56 ? 64 : 128;
  // Widened before the multiplication, which could overflow a 32-bit size_t.
  const std::uint64_t bitLength = static_cast<std::uint64_t>(count) * 8;
  for (int i = 0; i < 8; ++i) tail[tailLength - 8 + i] = static_cast<std::uint8_t>(bitLength >> (8 * i));
  for (std::size_t offset = 0; offset < tailLength; offset += 64) ProcessBlock(state, tail + offset);

  // Low byte first: digest[5] is bits 8 to 15 of state[1].
  for (int i = 0; i < 16; ++i) digest[i] = static_cast<std::uint8_t>(state[i / 4] >> (8 * (i % 4)));
}

TextValue Md5Hex(const std::uint8_t* bytes, std::size_t count) {
  std::uint8_t digest[16];
  Md5Digest(bytes, count, digest);
  TextValue hex;
  hex.reserve(32);
  for (std::uint8_t byte : digest) AppendHexByte(hex, byte, kLowerHexDigits);
  return hex;
}
