#pragma once
// Shared by the text tests: bytes as hexadecimal, and the tally of a
// differential run that keeps its first disagreements to show.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

inline std::string SpacedHex(std::string_view bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char b : bytes) {
    hex += kDigits[b >> 4];
    hex += kDigits[b & 15];
    hex += ' ';
  }
  return hex;
}

class Disagreements {
 public:
  // One input: whether both sides agreed, and what to show when not.
  template <typename Describe>
  void Add(bool agreed, Describe describe) {
    ++checked_;
    if (agreed) return;
    if (++failures_ <= 20) report_ += "\n  " + describe();
  }

  // Passes when every input agreed.
  ::testing::AssertionResult Result() const {
    if (failures_ == 0) return ::testing::AssertionSuccess() << checked_ << " inputs agree";
    return ::testing::AssertionFailure() << failures_ << " of " << checked_ << " inputs differ:" << report_;
  }

 private:
  std::size_t checked_ = 0, failures_ = 0;
  std::string report_;
};
