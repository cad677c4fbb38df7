// The pass in plain 64-bit words: 64 blocks, one bit of each per word. Runs
// on any processor (as pairs of 32-bit words on 32-bit x86).
#include <cstring>

#include "kestu_cipher/bitslice/bitslice_pass.h"
#include "kestu_cipher/bitslice/passes.h"

namespace kestu_cipher::bitslice::detail {
namespace {

struct Word {
  std::uint64_t v;
};
inline Word operator&(Word a, Word b) { return {a.v & b.v}; }
inline Word operator|(Word a, Word b) { return {a.v | b.v}; }
inline Word operator^(Word a, Word b) { return {a.v ^ b.v}; }
inline Word AndNot(Word a, Word b) { return {a.v & ~b.v}; }

struct Words64 {
  using Slice = Word;
  static constexpr int kLanes = 1;
  static Word Load(const std::uint8_t* p) {
    Word w;
    std::memcpy(&w.v, p, 8);
    return w;
  }
  static void Store(std::uint8_t* p, Word w) { std::memcpy(p, &w.v, 8); }
  static Word Repeat(std::uint64_t m) { return {m}; }
  template <int J>
  static Word ShiftUp(Word w) {
    return {w.v << J};
  }
  template <int J>
  static Word ShiftDown(Word w) {
    return {w.v >> J};
  }
  static void TransposeBytes(Word (&v)[8]) { SwapStages<Words64, 32>(v); }
  static Word KeyBit(const std::uint64_t (&bit)[2]) { return {bit[0]}; }
};

}  // namespace

void PassWords64(const KeySchedule& schedule, bool decrypt, const std::uint8_t* in, std::uint8_t* out) {
  RunPass<Words64>(schedule, decrypt, in, out);
}

}  // namespace kestu_cipher::bitslice::detail
