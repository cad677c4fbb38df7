#include "kestu_cipher/des_blocks.h"

#include <cstring>

namespace kestu_cipher {
namespace {

// A bitsliced pass costs the same however few of its blocks are used, the
// table-driven engine a fixed time per block; so each path has a least
// number of blocks for which one padded pass beats the table-driven engine.
// Measured with bench/des_engines_bench (encipher) on the project's shared
// machine (AMD EPYC, 2.6 GHz, AVX2), in runs on a quiet and a loaded
// machine; ns per call at the crossover, lookup / one pass:
//   x86-64: avx2 28 blocks (945 / 1038) and 33 (1425 / 1366); sse2 33
//           (1356 / 1192) and 41 (1853 / 1860); words64 29 (985 / 984) and
//           35 (1584 / 1786). A pass costs about the same on every path
//           (1.0 to 1.8 us), the lookup engine 33 to 44 ns a block.
//   32-bit: avx2 51 (2229 / 2161) and 44 (2488 / 2457); sse2 50 (2055 /
//           2256) and 47 (2606 / 2535); words64 never: its pass of 64
//           blocks on 32-bit words (7.8 to 8.1 us) is slower than 64 blocks
//           of the lookup engine (2.7 to 3.6 us).
// Around the crossover both cost about the same, so a value between the
// runs' serves.
constexpr std::size_t kNever = ~std::size_t{0};

std::size_t FewestForPass(bitslice::Path path) {
  constexpr bool k64 = sizeof(void*) == 8;
  switch (path) {
    case bitslice::Path::kAvx2:
      return k64 ? 30 : 48;
    case bitslice::Path::kSse2:
      return k64 ? 36 : 48;
    case bitslice::Path::kWords64:
      break;
  }
  return k64 ? 32 : kNever;
}

// One direction of both engines.
struct Direction {
  void (*bitsliced)(const bitslice::KeySchedule&, const std::uint8_t*, std::uint8_t*, std::size_t,
                    bitslice::Path);
  void (*lookup)(const lookup_des::KeySchedule&, const std::uint8_t*, std::uint8_t*, std::size_t);
};
constexpr Direction kEncipher = {bitslice::EncryptBlocks, lookup_des::EncryptBlocks};
constexpr Direction kDecipher = {bitslice::DecryptBlocks, lookup_des::DecryptBlocks};

// The blocks as PlanDesBlocks splits them.
void Run(const Direction& direction, const DesSchedules& schedules, const std::uint8_t* in, std::uint8_t* out,
         std::size_t blocks) {
  const DesBlocksPlan plan = PlanDesBlocks(blocks);
  if (plan.bitsliced > 0) direction.bitsliced(schedules.Bitsliced(), in, out, plan.bitsliced, plan.path);
  if (plan.lookup > 0)
    direction.lookup(schedules.Lookup(), in + 8 * plan.bitsliced, out + 8 * plan.bitsliced, plan.lookup);
}

// Key material is overwritten in a way the compiler may not leave out.
void Wipe(void* memory, std::size_t size) {
  volatile unsigned char* bytes = static_cast<volatile unsigned char*>(memory);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = 0;
}

}  // namespace

DesSchedules::~DesSchedules() {
  Wipe(key_, sizeof key_);
  Wipe(&lookup_, sizeof lookup_);
  Wipe(&bitsliced_, sizeof bitsliced_);
}

const bitslice::KeySchedule& DesSchedules::Bitsliced() const {
  std::call_once(bitslicedMade_, [this] { bitslice::ScheduleKey(key_, bitsliced_); });
  return bitsliced_;
}

void ScheduleDes(const std::uint8_t key[8], DesSchedules& schedules) {
  std::memcpy(schedules.key_, key, sizeof schedules.key_);
  lookup_des::ScheduleKey(key, schedules.lookup_);
}

// Whole passes, then the rest on the table-driven engine when there are
// too few for a pass to win.
DesBlocksPlan PlanDesBlocks(std::size_t blocks) {
  const bitslice::Path path = bitslice::BestPath();
  const std::size_t perPass = bitslice::BlocksPerPass(path);
  const std::size_t fewest = FewestForPass(path);
  if (fewest > perPass) return {path, 0, blocks};
  const std::size_t rest = blocks % perPass;
  if (rest >= fewest) return {path, blocks, 0};
  return {path, blocks - rest, rest};
}

void EncipherBlocks(const DesSchedules& schedules, const std::uint8_t* in, std::uint8_t* out,
                    std::size_t blocks) {
  Run(kEncipher, schedules, in, out, blocks);
}

void DecipherBlocks(const DesSchedules& schedules, const std::uint8_t* in, std::uint8_t* out,
                    std::size_t blocks) {
  Run(kDecipher, schedules, in, out, blocks);
}

}  // namespace kestu_cipher
