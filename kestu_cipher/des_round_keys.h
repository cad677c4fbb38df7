#pragma once
// The key schedule of DES (FIPS 46), once for every engine of the server
// side: the 16 round keys of an 8-byte key, which each engine lays out in
// its own form.

#include <cstdint>

namespace kestu_cipher {

// key[n]: the 48-bit round key of round n+1, its bit j (1..48, in the order
// permuted choice 2 gives them) at bit 48-j of the word; bits j = 6b+1 ..
// 6b+6 go to S-box b+1, its input a1 first.
struct DesRoundKeys {
  std::uint64_t key[16];
};

// The round keys of the key (byte 0 holds key bits 1..8, its top bit first;
// the lowest bit of each byte, the parity bit, has no effect): permuted
// choice 1 into the halves C and D, each rotated left by the running total
// of the shifts, permuted choice 2.
void DeriveRoundKeys(const std::uint8_t key[8], DesRoundKeys& keys);

}  // namespace kestu_cipher
