#include "kestu_cipher/bitslice/des_bitslice.h"

#include <cstring>

#include "kestu_cipher/bitslice/des_sbox_circuits.h"
#include "kestu_cipher/bitslice/passes.h"
#include "kestu_cipher/des_round_keys.h"
#include "kestu_cipher/processor.h"

namespace kestu_cipher::bitslice {
namespace {

using PassFunction = void (*)(const KeySchedule&, bool, const std::uint8_t*, std::uint8_t*);

constexpr std::size_t kMostBlocksPerPass = 256;

// words[v]: four round-key bits v (the top one first) as KeySchedule words,
// so that a key is laid out with a copy per four bits.
struct FourBitWords {
  std::uint64_t words[16][4][2];
};
constexpr FourBitWords kFourBits = [] {
  FourBitWords table{};
  for (int v = 0; v < 16; ++v)
    for (int i = 0; i < 4; ++i)
      table.words[v][i][0] = table.words[v][i][1] = (v >> (3 - i)) & 1 ? ~std::uint64_t{0} : 0;
  return table;
}();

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

bool PathSupported(Path path) { return processor::Has(InstructionSetOf(path)); }

Path BestPath() {
  switch (processor::Widest()) {
    case processor::InstructionSet::kAvx2:
      return Path::kAvx2;
    case processor::InstructionSet::kSse2:
      return Path::kSse2;
    case processor::InstructionSet::kBaseline:
      break;
  }
  return Path::kWords64;
}

processor::InstructionSet InstructionSetOf(Path path) {
  switch (path) {
    case Path::kSse2:
      return processor::InstructionSet::kSse2;
    case Path::kAvx2:
      return processor::InstructionSet::kAvx2;
    case Path::kWords64:
      break;
  }
  return processor::InstructionSet::kBaseline;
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

// The round keys of the standard's key schedule, one word a bit.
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
  bool complementedHalfBit[32] = {};
  for (int i = 0; i < 32; ++i) complementedHalfBit[circuits::kBoxOutput[i]] = circuits::kComplemented[i];
  std::uint64_t complements = 0;  // the round-key bits that read a complemented half bit
  for (int j = 0; j < 48; ++j)
    if (complementedHalfBit[circuits::kBoxInput[j]]) complements |= std::uint64_t{1} << (47 - j);

  DesRoundKeys keys;
  DeriveRoundKeys(key, keys);
  for (int n = 0; n < 16; ++n) {
    const bool readsComplements = (n + 1) % 4 == 2 || (n + 1) % 4 == 3;
    const std::uint64_t bits = keys.key[n] ^ (readsComplements ? complements : 0);
    for (int j = 0; j < 48; j += 4)
      std::memcpy(schedule.bits[n][j], kFourBits.words[(bits >> (44 - j)) & 15], sizeof kFourBits.words[0]);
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
