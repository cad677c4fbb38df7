#pragma once
// One bitsliced DES pass, shared by the code paths. Each path's file defines
// an Ops class for its slice type and instantiates RunPass with it. Ops and
// its slice type sit in that file's unnamed namespace, as does everything
// here, so each instantiation stays inside the file compiled for its
// instruction set and no other file can link to it.
//
// Ops provides:
//   Slice                  a slice type with &, |, ^ and AndNot(a, b) = a & ~b
//   kLanes                 64-bit lanes in a slice (1, 2 or 4)
//   Load(p), Store(p, s)   kLanes blocks at p, unaligned
//   Repeat(m)              m in every lane
//   ShiftUp<J>(s), ShiftDown<J>(s)   each lane shifted by J bits
//   TransposeBytes(v)      the 8 x 8 byte matrix of each lane of v[0..7]
//                          transposed: byte u of v[t] trades with byte t of v[u]
//   KeyBit(bit)            a KeySchedule bit ({m, m}) in every lane
//
// A pass holds 64 * kLanes blocks: row r of the input (kLanes blocks, each
// read as a little-endian 64-bit word) becomes a 64 x 64 bit matrix per lane,
// whose transposition gives slice c = bit c of every block's word. The
// initial and final permutations, the expansion and the permutation P only
// choose which slices go where; the work is the S-box circuits.

#include <cstdint>

#include "kestu_cipher/bitslice/des_bitslice.h"
#include "kestu_cipher/bitslice/des_sbox_circuits.h"

namespace kestu_cipher::bitslice::detail {
namespace {

// The standard's bit number (1..64, 1 the top bit of byte 0) of bit c of a
// block read as a little-endian word, and back.
constexpr int DesBitOfColumn(int c) { return 8 * (c >> 3) + 8 - (c & 7); }
constexpr int ColumnOfDesBit(int d) { return 8 * ((d - 1) >> 3) + 7 - ((d - 1) & 7); }

// The columns c of a 64-bit row whose bit J is clear.
template <int J>
constexpr std::uint64_t kLowColumns = [] {
  std::uint64_t mask = 0;
  for (int c = 0; c < 64; ++c)
    if ((c & J) == 0) mask |= std::uint64_t{1} << c;
  return mask;
}();

// Exchanges the bits of `low` at columns c + J with the bits of `high` at
// columns c, for every column c whose bit J is clear: one stage of the
// recursive transposition, for rows k and k + J.
template <class Ops, int J>
inline void SwapBlocks(typename Ops::Slice& low, typename Ops::Slice& high) {
  const auto t = (Ops::template ShiftDown<J>(low) ^ high) & Ops::Repeat(kLowColumns<J>);
  high = high ^ t;
  low = low ^ Ops::template ShiftUp<J>(t);
}

// The stages J, J/2 and J/4 on eight rows: v[i] and v[i + 4], then v[i] and
// v[i + 2], then v[i] and v[i + 1].
template <class Ops, int J>
inline void SwapStages(typename Ops::Slice (&v)[8]) {
#pragma GCC unroll 8
  for (int i = 0; i < 8; ++i)
    if ((i & 4) == 0) SwapBlocks<Ops, J>(v[i], v[i + 4]);
#pragma GCC unroll 8
  for (int i = 0; i < 8; ++i)
    if ((i & 2) == 0) SwapBlocks<Ops, J / 2>(v[i], v[i + 2]);
#pragma GCC unroll 8
  for (int i = 0; i < 8; ++i)
    if ((i & 1) == 0) SwapBlocks<Ops, J / 4>(v[i], v[i + 1]);
}

// Where each slice column goes: the state holds the halves L (0..31) and R
// (32..63) in the order of IP; coming out, column c takes the bit of the
// pre-output R16 L16 that IP^-1 names, R16 being the state's 32..63.
// (A plain array in a struct: nothing from a library header is instantiated
// in the files compiled for an instruction set.)
struct ColumnTable {
  int state[64];
};
constexpr ColumnTable kStateOfColumn = [] {
  ColumnTable table{};
  for (int k = 0; k < 64; ++k) table.state[ColumnOfDesBit(circuits::kInitialPermutation[k])] = k;
  return table;
}();
constexpr ColumnTable kStateOfOutputColumn = [] {
  ColumnTable table{};
  for (int c = 0; c < 64; ++c) table.state[c] = (circuits::kFinalPermutation[DesBitOfColumn(c) - 1] - 1) ^ 32;
  return table;
}();

// l ^= f(r, round key): the eight boxes on the expanded right half, their
// outputs added to the left half through P.
template <class Ops>
inline void Feistel(typename Ops::Slice* l, const typename Ops::Slice* r, const std::uint64_t (*key)[2]) {
  using circuits::kBoxInput;
  using circuits::kBoxOutput;
  const auto in = [&](int i) { return r[kBoxInput[i]] ^ Ops::KeyBit(key[i]); };
  const auto out = [&](int i) -> typename Ops::Slice& { return l[kBoxOutput[i]]; };
  circuits::S1(in(0), in(1), in(2), in(3), in(4), in(5), out(0), out(1), out(2), out(3));
  circuits::S2(in(6), in(7), in(8), in(9), in(10), in(11), out(4), out(5), out(6), out(7));
  circuits::S3(in(12), in(13), in(14), in(15), in(16), in(17), out(8), out(9), out(10), out(11));
  circuits::S4(in(18), in(19), in(20), in(21), in(22), in(23), out(12), out(13), out(14), out(15));
  circuits::S5(in(24), in(25), in(26), in(27), in(28), in(29), out(16), out(17), out(18), out(19));
  circuits::S6(in(30), in(31), in(32), in(33), in(34), in(35), out(20), out(21), out(22), out(23));
  circuits::S7(in(36), in(37), in(38), in(39), in(40), in(41), out(24), out(25), out(26), out(27));
  circuits::S8(in(42), in(43), in(44), in(45), in(46), in(47), out(28), out(29), out(30), out(31));
}

// One pass of 64 * Ops::kLanes blocks from `in` to `out` (which may be `in`).
// The transposition runs in two halves whose stages commute: the byte stages
// (32, 16, 8) within rows g, g + 8, ..., g + 56 and the bit stages (4, 2, 1)
// within rows 8g .. 8g + 7. Coming in, the byte stages read the blocks and
// the bit stages write each slice to its place in the state; going out, the
// bit stages read the state and the byte stages write the blocks.
template <class Ops>
void RunPass(const KeySchedule& schedule, bool decrypt, const std::uint8_t* in, std::uint8_t* out) {
  using Slice = typename Ops::Slice;
  constexpr int kRowBytes = 8 * Ops::kLanes;
  Slice rows[64];  // the matrix between the two halves
  Slice x[64];     // the state: L = x[0..31], R = x[32..63]
  Slice v[8];

  for (int g = 0; g < 8; ++g) {
#pragma GCC unroll 8
    for (int t = 0; t < 8; ++t) v[t] = Ops::Load(in + (g + 8 * t) * kRowBytes);
    Ops::TransposeBytes(v);
#pragma GCC unroll 8
    for (int u = 0; u < 8; ++u) rows[g + 8 * u] = v[u];
  }
  for (int g = 0; g < 8; ++g) {
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) v[i] = rows[8 * g + i];
    SwapStages<Ops, 4>(v);
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) x[kStateOfColumn.state[8 * g + i]] = v[i];
  }

  // Sixteen rounds, the halves trading roles instead of places; after an even
  // number of rounds l holds L16 and r holds R16.
  Slice* l = x;
  Slice* r = x + 32;
  for (int n = 0; n < 16; n += 2) {
    Feistel<Ops>(l, r, schedule.bits[decrypt ? 15 - n : n]);
    Feistel<Ops>(r, l, schedule.bits[decrypt ? 14 - n : n + 1]);
  }

  for (int g = 0; g < 8; ++g) {
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) v[i] = x[kStateOfOutputColumn.state[8 * g + i]];
    SwapStages<Ops, 4>(v);
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) rows[8 * g + i] = v[i];
  }
  for (int g = 0; g < 8; ++g) {
#pragma GCC unroll 8
    for (int t = 0; t < 8; ++t) v[t] = rows[g + 8 * t];
    Ops::TransposeBytes(v);
#pragma GCC unroll 8
    for (int u = 0; u < 8; ++u) Ops::Store(out + (g + 8 * u) * kRowBytes, v[u]);
  }
}

}  // namespace
}  // namespace kestu_cipher::bitslice::detail
