#include "kestu_cipher/des_round_keys.h"

#include "cipher/des_tables.h"

namespace kestu_cipher {
namespace {

constexpr std::uint32_t kHalfMask = (1u << 28) - 1;

// Permuted choice 2 seven bits at a time: entry [h][g][v] is what the bits v
// of group g (bits 7g+1 .. 7g+7 of the half, counted from its top) of half h
// (C, D) give of the round key. C gives the round key's first 24 bits, D the
// last 24, so the eight entries of a round add up to its key. Made from the
// standard's table on first use.
struct Pc2Groups {
  std::uint64_t entry[2][4][128];
};

const Pc2Groups& Pc2() {
  static const Pc2Groups groups = [] {
    Pc2Groups made{};
    for (int j = 0; j < 48; ++j) {
      const int position = des_tables::kPc2[j] - 1;  // 0..55 in C then D
      const int half = position / 28, bit = position % 28;
      const int group = bit / 7, inGroup = 6 - bit % 7;  // bit 6 the group's first
      for (int v = 0; v < 128; ++v)
        if ((v >> inGroup) & 1) made.entry[half][group][v] |= std::uint64_t{1} << (47 - j);
    }
    return made;
  }();
  return groups;
}

// A half of 28 bits (its first bit at bit 27) rotated left.
std::uint32_t RotateHalf(std::uint32_t half, int by) {
  return ((half << by) | (half >> (28 - by))) & kHalfMask;
}

}  // namespace

void DeriveRoundKeys(const std::uint8_t key[8], DesRoundKeys& keys) {
  const Pc2Groups& pc2 = Pc2();
  std::uint32_t halves[2] = {0, 0};  // C, D
  for (int i = 0; i < 56; ++i) {
    const int position = des_tables::kPc1[i] - 1;  // 0..63, 0 the top bit of byte 0
    const std::uint32_t bit = (key[position >> 3] >> (7 - (position & 7))) & 1;
    halves[i / 28] |= bit << (27 - i % 28);
  }
  int rotation = 0;
  for (int n = 0; n < 16; ++n) {
    rotation += des_tables::kShifts[n];
    std::uint64_t roundKey = 0;
    for (int h = 0; h < 2; ++h) {
      const std::uint32_t rotated = RotateHalf(halves[h], rotation % 28);
      for (int g = 0; g < 4; ++g) roundKey |= pc2.entry[h][g][(rotated >> (21 - 7 * g)) & 127];
    }
    keys.key[n] = roundKey;
  }
}

}  // namespace kestu_cipher
