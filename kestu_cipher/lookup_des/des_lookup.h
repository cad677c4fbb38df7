#pragma once
// DES (FIPS 46) in ECB mode, table-driven, for the few blocks of one text,
// where a bitsliced pass would be mostly padding: each round's function is
// eight lookups in combined S-box and permutation tables, and several
// blocks go through the rounds side by side, so that their lookups overlap
// (ECB blocks do not depend on each other).
//
// Blocks are 8 bytes each in the standard's bit order: byte 0 holds bits
// 1..8, its top bit first (as OpenSSL's DES_ecb_encrypt).

#include <cstddef>
#include <cstdint>

namespace kestu_cipher::lookup_des {

// The 16 round keys of one key, two words a round: words[n][0] holds the
// six key bits of S-boxes 1, 3, 5, 7 and words[n][1] those of boxes
// 2, 4, 6, 8, one box a byte from the top byte down, in the byte's low six
// bits (the box input a1 the highest). Plain data, may be copied.
struct KeySchedule {
  std::uint32_t words[16][2];
};

// The round keys of the 8-byte DES key (the lowest bit of each byte, the
// parity bit, has no effect).
void ScheduleKey(const std::uint8_t key[8], KeySchedule& schedule);

// DES-ECB of `blocks` 8-byte blocks from `in` to `out`. `in` and `out` may
// be the same buffer but must not overlap otherwise.
void EncryptBlocks(const KeySchedule& schedule, const std::uint8_t* in, std::uint8_t* out,
                   std::size_t blocks);
void DecryptBlocks(const KeySchedule& schedule, const std::uint8_t* in, std::uint8_t* out,
                   std::size_t blocks);

}  // namespace kestu_cipher::lookup_des
