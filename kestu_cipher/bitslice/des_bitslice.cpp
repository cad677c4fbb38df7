#include "kestu_cipher/bitslice/des_bitslice.h"

#include <cstring>

#include "cipher/des_tables.h"
#include "kestu_cipher/bitslice/des_sbox_circuits.h"
#include "kestu_cipher/bitslice/passes.h"

namespace kestu_cipher::bitslice {
namespace {

using PassFunction = void (*)(const KeySchedule&, bool, const std::uint8_t*, std::uint8_t*);

constexpr std::size_t kMostBlocksPerPass = 256;

PassFunction PassOf(Path path) {
  switch (path) {
    case Path::kSse2:
      return detail::PassSse2;
    case Path::kAvx2:
      return detail::PassAvx2;
    case Path::kWords64:
      break;
  }
  return detail::PassWords64;
}

// Whole passes straight from `in` to `out`; a last short pass through a
// buffer, its unused blocks zero.
void Process(const KeySchedule& schedule, bool decrypt, const std::uint8_t* in, std::uint8_t* out,
             std::size_t blocks, Path path) {
  if (!PathSupported(path)) path = BestPath();
  const PassFunction pass = PassOf(path);
  const std::size_t perPass = BlocksPerPass(path);
  for (; blocks >= perPass; blocks -= perPass, in += 8 * perPass, out += 8 * perPass)
    pass(schedule, decrypt, in, out);
  if (blocks > 0) {
    alignas(32) std::uint8_t buffer[8 * kMostBlocksPerPass] = {};
    std::memcpy(buffer, in, 8 * blocks);
    pass(schedule, decrypt, buffer, buffer);
    std::memcpy(out, buffer, 8 * blocks);
  }
}

}  // namespace

bool PathSupported(Path path) {
  __builtin_cpu_init();
  switch (path) {
    case Path::kWords64:
      return true;
    case Path::kSse2:
      return __builtin_cpu_supports("sse2");
    case Path::kAvx2:
      // Also false where the system does not save the AVX registers.
      return __builtin_cpu_supports("avx2");
  }
  return false;
}

Path BestPath() {
  static const Path best = PathSupported(Path::kAvx2)   ? Path::kAvx2
                           : PathSupported(Path::kSse2) ? Path::kSse2
                                                        : Path::kWords64;
  return best;
}

std::size_t BlocksPerPass(Path path) {
  switch (path) {
    case Path::kSse2:
      return 128;
    case Path::kAvx2:
      return kMostBlocksPerPass;
    case Path::kWords64:
      break;
  }
  return 64;
}

const char* PathName(Path path) {
  switch (path) {
    case Path::kSse2:
      return "sse2";
    case Path::kAvx2:
      return "avx2";
    case Path::kWords64:
      break;
  }
  return "words64";
}

// The key schedule of FIPS 46: permuted choice 1 into the halves C and D,
// each rotated left by the running total of the shifts, permuted choice 2.
//
// Some circuits give the complement of their box's output bit (the set
// kComplemented). The pass adds them to the half as they come, so a half
// bit fed by such an output holds its complement after every other update:
// the half written in round 1 holds complements after rounds 1 and 5, 9, 13
// and true bits after rounds 3, 7, 11, 15; the other half likewise after
// rounds 2, 6, 10, 14 and 4, 8, 12, 16. So rounds 2, 3, 6, 7, 10, 11, 14 and
// 15 read complemented bits at those places, and their round keys carry the
// complement there instead, which cancels it at the box input. Deciphering
// runs the same rounds with the keys in reverse order, and keys 2, 3, 6, 7,
// 10, 11, 14, 15 stay in those places.
void ScheduleKey(const std::uint8_t key[8], KeySchedule& schedule) {
  const auto keyBit = [&](int position) {  // 1..64, 1 the top bit of byte 0
    return (key[(position - 1) >> 3] >> (7 - ((position - 1) & 7))) & 1;
  };
  bool complementedHalfBit[32] = {};
  for (int i = 0; i < 32; ++i) complementedHalfBit[circuits::kBoxOutput[i]] = circuits::kComplemented[i];

  int cd[56];
  for (int i = 0; i < 56; ++i) cd[i] = keyBit(des_tables::kPc1[i]);
  int rotation = 0;
  for (int n = 0; n < 16; ++n) {
    rotation += des_tables::kShifts[n];
    const bool readsComplements = (n + 1) % 4 == 2 || (n + 1) % 4 == 3;
    for (int j = 0; j < 48; ++j) {
      const int position = des_tables::kPc2[j] - 1;  // 0..55
      const int half = position < 28 ? 0 : 28;
      const int bit = cd[half + (position - half + rotation) % 28] ^
                      (readsComplements && complementedHalfBit[circuits::kBoxInput[j]]);
      const std::uint64_t word = bit ? ~std::uint64_t{0} : 0;
      schedule.bits[n][j][0] = word;
      schedule.bits[n][j][1] = word;
    }
  }
}

void EncryptBlocks(const KeySchedule& schedule, const std::uint8_t* in, std::uint8_t* out, std::size_t blocks,
                   Path path) {
  Process(schedule, false, in, out, blocks, path);
}

void DecryptBlocks(const KeySchedule& schedule, const std::uint8_t* in, std::uint8_t* out, std::size_t blocks,
                   Path path) {
  Process(schedule, true, in, out, blocks, path);
}

void EncryptBlocks(const KeySchedule& schedule, const std::uint8_t* in, std::uint8_t* out,
                   std::size_t blocks) {
  Process(schedule, false, in, out, blocks, BestPath());
}

void DecryptBlocks(const KeySchedule& schedule, const std::uint8_t* in, std::uint8_t* out,
                   std::size_t blocks) {
  Process(schedule, true, in, out, blocks, BestPath());
}

}  // namespace kestu_cipher::bitslice
