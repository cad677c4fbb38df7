#pragma once
// The constant tables of the Data Encryption Standard (FIPS 46), exactly as
// the standard prints them: positions counted from 1, S-box entries 0..15.

#include <cstdint>

namespace des_tables {

extern const std::int32_t kPc1[56];
extern const std::int32_t kShifts[16];
extern const std::int32_t kPc2[48];
extern const std::int32_t kIp[64];
extern const std::int32_t kIpInverse[64];
extern const std::int32_t kExpansion[48];
// S1..S8, each box row by row: box b, row r, column c at (b-1)*64 + r*16 + c.
extern const std::int32_t kSBoxes[512];
extern const std::int32_t kPBox[32];

}  // namespace des_tables
