#pragma once
// DES (FIPS 46) in ECB mode over many blocks at once, bitsliced: bit i of
// every block in a pass sits in one machine word (or SIMD register), and the
// rounds run as gate circuits on those words, one block per bit lane.
//
// Three code paths, chosen at run time by what the processor supports (as
// kestu_cipher/processor.h says, which tests may limit) or forced by the
// caller: 64-bit words (64 blocks a pass, any x86 processor),
// SSE2 (128 blocks a pass) and AVX2 (256 blocks a pass). All give the same
// bytes as any conforming DES in ECB mode; a last pass with fewer blocks is
// padded internally and only the given blocks are written.
//
// Blocks are 8 bytes each in the standard's bit order: byte 0 holds bits
// 1..8, its top bit first (as OpenSSL's DES_ecb_encrypt).

#include <cstddef>
#include <cstdint>

#include "kestu_cipher/processor.h"

namespace kestu_cipher::bitslice {

enum class Path { kWords64, kSse2, kAvx2 };

// Whether this processor (and system) runs the path, whatever the limit of
// processor::Limit. kWords64 always runs.
bool PathSupported(Path path);
// The widest path processor::Widest() allows.
Path BestPath();
// The instruction set the path needs.
processor::InstructionSet InstructionSetOf(Path path);
// Blocks one pass of the path takes: 64, 128 or 256.
std::size_t BlocksPerPass(Path path);
// "words64", "sse2" or "avx2".
const char* PathName(Path path);

// The 16 round keys of one key, one word per round-key bit: all ones where
// the bit is set, zero elsewhere (two copies, so an SSE2 register loads it
// whole). Computed once per key by ScheduleKey; plain data, may be copied.
struct KeySchedule {
  alignas(16) std::uint64_t bits[16][48][2];
};

// The round keys of the 8-byte DES key (the lowest bit of each byte, the
// parity bit, has no effect).
void ScheduleKey(const std::uint8_t key[8], KeySchedule& schedule);

// DES-ECB of `blocks` 8-byte blocks from `in` to `out` along the given path.
// `in` and `out` may be the same buffer but must not overlap otherwise. A
// path the processor does not support runs as BestPath() instead.
void EncryptBlocks(const KeySchedule& schedule, const std::uint8_t* in, std::uint8_t* out, std::size_t blocks,
                   Path path);
void DecryptBlocks(const KeySchedule& schedule, const std::uint8_t* in, std::uint8_t* out, std::size_t blocks,
                   Path path);

// The same along BestPath().
void EncryptBlocks(const KeySchedule& schedule, const std::uint8_t* in, std::uint8_t* out,
                   std::size_t blocks);
void DecryptBlocks(const KeySchedule& schedule, const std::uint8_t* in, std::uint8_t* out,
                   std::size_t blocks);

}  // namespace kestu_cipher::bitslice
