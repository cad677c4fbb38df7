#include "kestu_cipher/lookup_des/des_lookup.h"

#include <bit>
#include <iterator>

#include "kestu_cipher/des_round_keys.h"
#include "kestu_cipher/lookup_des/des_lookup_tables.h"

namespace kestu_cipher::lookup_des {
namespace {

using tables::kSp;

// Blocks in flight at once. Measured (bench/des_engines_bench, x86-64 at
// 2.6 GHz): a lone block waits on its lookups, about 95 ns; with two in
// flight a block takes about 48 ns, with three or more about 33 ns, where
// the instructions bind. Four also take the 4 to 7 blocks of a short text at
// that rate, and the 32-bit build, short of registers, still runs four at
// about 40 ns a block.
constexpr std::size_t kLanes = 4;

std::uint32_t LoadHalf(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

void StoreHalf(std::uint8_t* p, std::uint32_t half) {
  p[0] = static_cast<std::uint8_t>(half >> 24);
  p[1] = static_cast<std::uint8_t>(half >> 16);
  p[2] = static_cast<std::uint8_t>(half >> 8);
  p[3] = static_cast<std::uint8_t>(half);
}

// One exchange of tables::kIpExchanges.
inline void Exchange(const tables::Exchange& step, std::uint32_t& left, std::uint32_t& right) {
  std::uint32_t& a = step.leftFirst ? left : right;
  std::uint32_t& b = step.leftFirst ? right : left;
  const std::uint32_t t = ((a >> step.shift) ^ b) & step.mask;
  b ^= t;
  a ^= t << step.shift;
}

// A block into the halves L0 and R0: IP, then each half rotated left by one
// (the form tables::kSp works in).
inline void Enter(const std::uint8_t* block, std::uint32_t& left, std::uint32_t& right) {
  left = LoadHalf(block);
  right = LoadHalf(block + 4);
#pragma GCC unroll 5
  for (const tables::Exchange& step : tables::kIpExchanges) Exchange(step, left, right);
  left = std::rotl(left, 1);
  right = std::rotl(right, 1);
}

// The pre-output (R16, L16) out as a block: the rotation undone, IP^-1.
inline void Leave(std::uint32_t left, std::uint32_t right, std::uint8_t* block) {
  left = std::rotr(left, 1);
  right = std::rotr(right, 1);
#pragma GCC unroll 5
  for (std::size_t s = std::size(tables::kIpExchanges); s-- > 0;)
    Exchange(tables::kIpExchanges[s], left, right);
  StoreHalf(block, left);
  StoreHalf(block + 4, right);
}

// f(R, K) of one round, R rotated left by one and the result so rotated
// (the index contract of tables::kSp).
inline std::uint32_t RoundFunction(std::uint32_t half, const std::uint32_t (&key)[2]) {
  const std::uint32_t odd = std::rotr(half, 4) ^ key[0];  // boxes 1, 3, 5, 7
  const std::uint32_t even = half ^ key[1];               // boxes 2, 4, 6, 8
  return kSp[0][(odd >> 24) & 63] ^ kSp[2][(odd >> 16) & 63] ^ kSp[4][(odd >> 8) & 63] ^ kSp[6][odd & 63] ^
         kSp[1][(even >> 24) & 63] ^ kSp[3][(even >> 16) & 63] ^ kSp[5][(even >> 8) & 63] ^ kSp[7][even & 63];
}

// GCC would turn the lanes into SIMD code that fetches every table entry on
// its own, slower than the plain instructions.
#if defined(__GNUC__) && !defined(__clang__)
#define KESTU_SCALAR_ONLY __attribute__((optimize("no-tree-vectorize")))
#else
#define KESTU_SCALAR_ONLY
#endif

// N blocks side by side through the 16 rounds (the keys in reverse order to
// decipher). The lane loops are unrolled so that every lane's halves stay in
// registers. Every block is read before any is written.
template <std::size_t N, bool kDecrypt>
KESTU_SCALAR_ONLY void Lanes(const KeySchedule& schedule, const std::uint8_t* in, std::uint8_t* out) {
  std::uint32_t left[N], right[N];
#pragma GCC unroll 8
  for (std::size_t i = 0; i < N; ++i) Enter(in + 8 * i, left[i], right[i]);
  // Two rounds a step, so the halves trade places without a copy.
  for (int n = 0; n < 16; n += 2) {
    const auto& first = schedule.words[kDecrypt ? 15 - n : n];
    const auto& second = schedule.words[kDecrypt ? 14 - n : n + 1];
#pragma GCC unroll 8
    for (std::size_t i = 0; i < N; ++i) left[i] ^= RoundFunction(right[i], first);
#pragma GCC unroll 8
    for (std::size_t i = 0; i < N; ++i) right[i] ^= RoundFunction(left[i], second);
  }
#pragma GCC unroll 8
  for (std::size_t i = 0; i < N; ++i) Leave(right[i], left[i], out + 8 * i);
}

// The blocks kLanes at a time, the 1 to kLanes - 1 left over together.
template <bool kDecrypt, std::size_t N = kLanes - 1>
void LeftOver(const KeySchedule& schedule, const std::uint8_t* in, std::uint8_t* out, std::size_t blocks) {
  if constexpr (N > 0) {
    if (blocks == N) return Lanes<N, kDecrypt>(schedule, in, out);
    LeftOver<kDecrypt, N - 1>(schedule, in, out, blocks);
  }
}

template <bool kDecrypt>
void Process(const KeySchedule& schedule, const std::uint8_t* in, std::uint8_t* out, std::size_t blocks) {
  for (; blocks >= kLanes; blocks -= kLanes, in += 8 * kLanes, out += 8 * kLanes)
    Lanes<kLanes, kDecrypt>(schedule, in, out);
  LeftOver<kDecrypt>(schedule, in, out, blocks);
}

}  // namespace

void ScheduleKey(const std::uint8_t key[8], KeySchedule& schedule) {
  DesRoundKeys keys;
  DeriveRoundKeys(key, keys);
  for (int n = 0; n < 16; ++n) {
    schedule.words[n][0] = schedule.words[n][1] = 0;
    for (int box = 0; box < 8; ++box) {
      const auto group = static_cast<std::uint32_t>((keys.key[n] >> (42 - 6 * box)) & 63);
      schedule.words[n][box & 1] |= group << (24 - 8 * (box >> 1));
    }
  }
}

void EncryptBlocks(const KeySchedule& schedule, const std::uint8_t* in, std::uint8_t* out,
                   std::size_t blocks) {
  Process<false>(schedule, in, out, blocks);
}

void DecryptBlocks(const KeySchedule& schedule, const std::uint8_t* in, std::uint8_t* out,
                   std::size_t blocks) {
  Process<true>(schedule, in, out, blocks);
}

}  // namespace kestu_cipher::lookup_des
