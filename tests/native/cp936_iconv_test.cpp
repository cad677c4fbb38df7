// The measured code page 936 tables beside glibc's iconv CP936: on every
// pair and every byte that glibc maps they agree; the pairs that only
// Windows maps (its user-defined areas, among others) are printed, in runs.
#include <errno.h>
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "kestu_cipher/text/cp936_tables.h"

namespace {

namespace cp936 = kestu_cipher::cp936;

// glibc's CP936 decoder, one character at a time.
class Cp936Decoder {
 public:
  Cp936Decoder() : descriptor_(iconv_open("UTF-32LE", "CP936")) {}
  ~Cp936Decoder() {
    if (IsOpen()) iconv_close(descriptor_);
  }
  Cp936Decoder(const Cp936Decoder&) = delete;
  Cp936Decoder& operator=(const Cp936Decoder&) = delete;

  bool IsOpen() const { return descriptor_ != reinterpret_cast<iconv_t>(-1); }

  // The one code point `bytes` decode to as a whole; nothing when they do not.
  std::optional<char32_t> Decode(std::string bytes) const {
    iconv(descriptor_, nullptr, nullptr, nullptr, nullptr);
    char out[16];
    char* in = bytes.data();
    std::size_t inLeft = bytes.size();
    char* to = out;
    std::size_t outLeft = sizeof out;
    if (iconv(descriptor_, &in, &inLeft, &to, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0 ||
        sizeof out - outLeft != 4)
      return std::nullopt;
    const auto* b = reinterpret_cast<const unsigned char*>(out);
    return static_cast<char32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<char32_t>(b[3]) << 24);
  }

 private:
  iconv_t descriptor_;
};

struct Mapping {
  unsigned form;  // lead << 8 | trail
  char32_t unit;
};

// Mappings as runs of consecutive trails onto consecutive units.
void PrintRuns(const std::vector<Mapping>& mappings) {
  for (std::size_t first = 0; first < mappings.size();) {
    std::size_t last = first;
    while (last + 1 < mappings.size() && mappings[last + 1].form == mappings[last].form + 1 &&
           mappings[last + 1].unit == mappings[last].unit + 1)
      ++last;
    if (last == first)
      std::printf("  %04X -> U+%04X\n", mappings[first].form, static_cast<unsigned>(mappings[first].unit));
    else
      std::printf("  %04X..%04X -> U+%04X..U+%04X\n", mappings[first].form, mappings[last].form,
                  static_cast<unsigned>(mappings[first].unit), static_cast<unsigned>(mappings[last].unit));
    first = last + 1;
  }
}

TEST(Cp936BesideIconv, AgreesOnEveryPairAndByteGlibcMaps) {
  const Cp936Decoder glibc;
  ASSERT_TRUE(glibc.IsOpen()) << "glibc's CP936 converter: " << errno;
  const cp936::MeasuredTables& windows = cp936::kMeasured;

  std::size_t both = 0;
  std::vector<Mapping> windowsOnly;
  for (unsigned lead = cp936::kFirstLead; lead <= cp936::kLastLead; ++lead) {
    for (unsigned trail = 0; trail < 0x100; ++trail) {
      const bool inLayout = trail >= cp936::kFirstTrail && trail <= cp936::kLastTrail;
      const char16_t unit = inLayout ? windows.pairs[cp936::PairSlot(lead, trail)] : 0;
      const std::optional<char32_t> theirs =
          glibc.Decode({static_cast<char>(lead), static_cast<char>(trail)});
      if (theirs) {
        ++both;
        EXPECT_EQ(unsigned{unit}, unsigned{*theirs}) << std::hex << "pair " << lead << " " << trail;
      } else if (unit != 0) {
        windowsOnly.push_back({lead << 8 | trail, unit});
      }
    }
  }
  for (std::size_t i = 0; i < cp936::kHighBytes; ++i) {
    const std::optional<char32_t> theirs =
        glibc.Decode(std::string(1, static_cast<char>(cp936::kFirstHighByte + i)));
    if (theirs) {
      EXPECT_EQ(unsigned{windows.singleStrict[i]}, unsigned{*theirs}) << std::hex << "byte " << i + 0x80;
    }
  }

  std::printf("glibc's CP936 maps %zu pairs; %zu more only Windows maps:\n", both, windowsOnly.size());
  PrintRuns(windowsOnly);
}

}  // namespace
