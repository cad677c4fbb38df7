// UTF-8 check: ASCII a block at a time and everything else through a
// deterministic automaton whose transitions sit in one 64-bit word per byte
// value (the next state of state s is the 6-bit field at bit s), so each
// byte costs one load and one shift. The table is derived from the lead-byte
// rules of utf8.h at compile time.
#include "kestu_cipher/text/utf8.h"

#include "kestu_cipher/text/bytes.h"

namespace kestu_cipher::text {

namespace {

// States, each the bit offset of its field: between characters, failed, and
// the continuation bytes still due with the range the next one must fall in.
enum State : unsigned {
  kBetween = 0,
  kFailed = 6,
  kOneMore = 12,      // one byte 80..BF
  kTwoMore = 18,      // two bytes 80..BF
  kTwoMoreA0 = 24,    // A0..BF, then 80..BF (after E0)
  kTwoMore9F = 30,    // 80..9F, then 80..BF (after ED)
  kThreeMore = 36,    // three bytes 80..BF
  kThreeMore90 = 42,  // 90..BF, then two 80..BF (after F0)
  kThreeMore8F = 48,  // 80..8F, then two 80..BF (after F4)
};

constexpr unsigned kStates[] = {kBetween,   kFailed,    kOneMore,     kTwoMore,    kTwoMoreA0,
                                kTwoMore9F, kThreeMore, kThreeMore90, kThreeMore8F};

// The state after `byte` in `state`, by the rules of kUtf8Leads.
constexpr unsigned Next(unsigned state, unsigned byte) {
  auto continuation = [byte](unsigned low, unsigned high, unsigned then) {
    return byte >= low && byte <= high ? then : kFailed;
  };
  switch (state) {
    case kBetween: {
      const Utf8Lead lead = kUtf8Leads[byte];
      switch (lead.length) {
        case 1:
          return kBetween;
        case 2:
          return kOneMore;
        case 3:
          return lead.low == 0xA0 ? kTwoMoreA0 : lead.high == 0x9F ? kTwoMore9F : kTwoMore;
        case 4:
          return lead.low == 0x90 ? kThreeMore90 : lead.high == 0x8F ? kThreeMore8F : kThreeMore;
        default:
          return kFailed;
      }
    }
    case kOneMore:
      return continuation(0x80, 0xBF, kBetween);
    case kTwoMore:
      return continuation(0x80, 0xBF, kOneMore);
    case kTwoMoreA0:
      return continuation(0xA0, 0xBF, kOneMore);
    case kTwoMore9F:
      return continuation(0x80, 0x9F, kOneMore);
    case kThreeMore:
      return continuation(0x80, 0xBF, kTwoMore);
    case kThreeMore90:
      return continuation(0x90, 0xBF, kTwoMore);
    case kThreeMore8F:
      return continuation(0x80, 0x8F, kTwoMore);
    default:
      return kFailed;
  }
}

constexpr std::array<std::uint64_t, 256> MakeTransitions() {
  std::array<std::uint64_t, 256> rows{};
  for (unsigned byte = 0; byte < 256; ++byte)
    for (unsigned state : kStates) rows[byte] |= static_cast<std::uint64_t>(Next(state, byte)) << state;
  return rows;
}
constexpr std::array<std::uint64_t, 256> kTransitions = MakeTransitions();

inline unsigned Step(unsigned state, unsigned char byte) {
  return static_cast<unsigned>(kTransitions[byte] >> state) & 63;
}

}  // namespace

bool IsUtf8(std::string_view text) {
  const char* p = text.data();
  const std::size_t n = text.size();
  unsigned state = kBetween;
  std::size_t i = 0;
  while (i + bytes::kBlock <= n) {
    // Between characters, a block of ASCII leaves the state as it is.
    if (state == kBetween) {
      unsigned high = bytes::HighBytes(p + i);
      if (high == 0) {
        i += bytes::kBlock;
        continue;
      }
      i += bytes::TrailingZeros(high);
    }
    // Failing is final, so the state is looked at once per block.
    const std::size_t blockEnd = i + bytes::kBlock < n ? i + bytes::kBlock : n;
    for (; i < blockEnd; ++i) state = Step(state, static_cast<unsigned char>(p[i]));
    if (state == kFailed) return false;
  }
  for (; i < n; ++i) state = Step(state, static_cast<unsigned char>(p[i]));
  return state == kBetween;
}

}  // namespace kestu_cipher::text
