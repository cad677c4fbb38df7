#pragma once
// The pass of each code path, each in a file of its own compiled for its
// instruction set: 64, 128 or 256 blocks from `in` to `out` (which may be
// `in`). Call a pass only when PathSupported says its path runs.

#include <cstdint>

#include "kestu_cipher/bitslice/des_bitslice.h"

namespace kestu_cipher::bitslice::detail {

void PassWords64(const KeySchedule& schedule, bool decrypt, const std::uint8_t* in, std::uint8_t* out);
void PassSse2(const KeySchedule& schedule, bool decrypt, const std::uint8_t* in, std::uint8_t* out);
void PassAvx2(const KeySchedule& schedule, bool decrypt, const std::uint8_t* in, std::uint8_t* out);

}  // namespace kestu_cipher::bitslice::detail
