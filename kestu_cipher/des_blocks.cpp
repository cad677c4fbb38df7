#include "kestu_cipher/des_blocks.h"

namespace kestu_cipher {
namespace {

// The fewest blocks for which one padded pass of the path is faster than
// the table-driven engine.
std::size_t FewestForPass(bitslice::Path path) {
  switch (path) {
    case bitslice::Path::kAvx2:
      return 64;
    case bitslice::Path::kSse2:
      return 48;
    case bitslice::Path::kWords64:
      break;
  }
  return 40;
}

}  // namespace

void ScheduleDes(const std::uint8_t key[8], DesSchedules& schedules) {
  lookup_des::ScheduleKey(key, schedules.lookup);
  bitslice::ScheduleKey(key, schedules.bitsliced);
}

DesBlocksPlan PlanDesBlocks(std::size_t blocks) {
  const bitslice::Path path = bitslice::BestPath();
  const std::size_t perPass = bitslice::BlocksPerPass(path);
  const std::size_t rest = blocks % perPass;
  if (rest >= FewestForPass(path)) return {path, blocks, 0};
  return {path, blocks - rest, rest};
}

void EncipherBlocks(const DesSchedules& schedules, const std::uint8_t* in, std::uint8_t* out,
                    std::size_t blocks) {
  const DesBlocksPlan plan = PlanDesBlocks(blocks);
  bitslice::EncryptBlocks(schedules.bitsliced, in, out, plan.bitsliced, plan.path);
  lookup_des::EncryptBlocks(schedules.lookup, in + 8 * plan.bitsliced, out + 8 * plan.bitsliced, plan.lookup);
}

void DecipherBlocks(const DesSchedules& schedules, const std::uint8_t* in, std::uint8_t* out,
                    std::size_t blocks) {
  const DesBlocksPlan plan = PlanDesBlocks(blocks);
  bitslice::DecryptBlocks(schedules.bitsliced, in, out, plan.bitsliced, plan.path);
  lookup_des::DecryptBlocks(schedules.lookup, in + 8 * plan.bitsliced, out + 8 * plan.bitsliced, plan.lookup);
}

}  // namespace kestu_cipher
