/*
 * Stands between the path and the engine, so callers hold one schedules struct, filled by
 * ScheduleDes before blocks are run.
 */
#pragma once
// DES-ECB over gathered blocks under one key's schedules.
// (Interim: the bitsliced engine alone.)

#include <cstddef>
#include <cstdint>

#include "kestu_cipher/bitslice/des_bitslice.h"

namespace kestu_cipher::path {

struct DesSchedules {
  bitslice::KeySchedule bitslice;
};

inline void ScheduleDes(const std::uint8_t key[8], DesSchedules& schedules) {
  bitslice::ScheduleKey(key, schedules.bitslice);
}
// Counts blocks, not bytes: 24 bytes are 3. ECB carries nothing between blocks, so one call can
// cover many texts.
inline void EncipherBlocks(const DesSchedules& s, const std::uint8_t* in, std::uint8_t* out,
                           std::size_t blocks) {
  bitslice::EncryptBlocks(s.bitslice, in, out, blocks);
}
inline void DecipherBlocks(const DesSchedules& s, const std::uint8_t* in, std::uint8_t* out,
                           std::size_t blocks) {
  bitslice::DecryptBlocks(s.bitslice, in, out, blocks);
}

}  // namespace kestu_cipher::path
