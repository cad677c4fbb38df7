#pragma once
// The lookups the code page 936 conversions run on, built once from the
// measured tables (cp936_tables.h): per UTF-16 unit its exact GBK form and
// what the plugin's conversion chain writes for it, per pair and high byte
// its UTF-8 form, and bit sets for the checks that write nothing.

#include <array>
#include <cstddef>
#include <cstdint>

#include "kestu_cipher/text/cp936_tables.h"

namespace kestu_cipher::cp936 {

// A GBK form as its bytes in order: two when the first is a lead byte.
struct GbkBytes {
  unsigned char bytes[2];

  std::size_t Length() const { return IsLead(bytes[0]) ? 2 : 1; }
};

// A UTF-8 form: up to three bytes and their count, stored four at a time.
struct Utf8Form {
  unsigned char bytes[3];
  std::uint8_t length;
};
// Lengths of what is no UTF-8 form.
inline constexpr std::uint8_t kNotCharacter = 0;  // GBK bytes that do not decode
inline constexpr std::uint8_t kNotExact = 0xFF;   // a character that encodes back to other bytes

class Lookup {
 public:
  // The lookups from kMeasured, built by the first caller (thread-safe).
  static const Lookup& Get();

  // Builds them: about 360 KB (not for the stack), well under a millisecond.
  Lookup();

  // Whether the unit's strict form (no best fit) decodes strictly back to
  // it. ASCII is; surrogates are not.
  bool IsExact(char16_t unit) const { return exactUnits_[unit >> 6] >> (unit & 63) & 1; }
  // That form for an exact unit; first byte 0 for any other.
  GbkBytes ExactForm(char16_t unit) const { return exactForms_[unit]; }
  // What the plugin's chain writes for the unit: its form with best fit
  // (the default character where it has none), decoded and encoded again
  // strictly.
  GbkBytes LenientForm(char16_t unit) const { return lenientForms_[unit]; }

  // By PairSlot: the pair's UTF-8 form, and whether it is exact (decodes,
  // and its unit encodes back to the pair).
  const Utf8Form& PairUtf8(std::size_t slot) const { return pairUtf8_[slot]; }
  bool IsExactPair(std::size_t slot) const { return exactPairs_[slot >> 6] >> (slot & 63) & 1; }
  // A byte 80..FF alone: its UTF-8 form.
  const Utf8Form& HighByteUtf8(unsigned byte) const { return highByteUtf8_[byte - kFirstHighByte]; }

  // The longest run of consecutive exact units from U+0800 up (the CJK
  // ideographs), for checks a block at a time; first 0 where there is none.
  struct Run {
    char16_t first = 0, last = 0;
  };
  Run CommonRun() const { return commonRun_; }

 private:
  std::array<std::uint64_t, kUnits / 64> exactUnits_{};
  std::array<GbkBytes, kUnits> exactForms_{};
  std::array<GbkBytes, kUnits> lenientForms_{};
  std::array<Utf8Form, kPairSlots> pairUtf8_{};
  std::array<std::uint64_t, (kPairSlots + 63) / 64> exactPairs_{};
  std::array<Utf8Form, kHighBytes> highByteUtf8_{};
  Run commonRun_;
};

}  // namespace kestu_cipher::cp936
