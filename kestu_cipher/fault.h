#pragma once
// How a call, or one step of it, went: the one status type of the library's
// insides, from the text conversions up to the C boundary, which maps it to
// kestu_cipher_status in one place (c_api.cpp).

#include <cstddef>
#include <cstdint>

namespace kestu_cipher {

enum class Fault : std::uint8_t {
  kNone,
  kArgument,         // a call the C interface refuses (a flag with the wrong form)
  kInvalidEncoding,  // not valid in its encoding
  kNotInGbk,         // a character that does not go to GBK and back as it was
  kZeroByte,         // a zero byte, which a script's text ends at
  kNotCipherText,    // a command-form cipher text with a byte outside ASCII
  kUndecodable,      // not a cipher text of the form under this key
  kOutputTooSmall,   // the result does not fit the caller's buffer
};

// Which input a failure is about.
enum class Input : std::uint8_t { kNone, kText, kKey };

// A fault and where it lies: the byte offset in that input as the caller
// gave it, or kNoOffset where no one byte is to blame.
inline constexpr std::size_t kNoOffset = static_cast<std::size_t>(-1);

struct Failure {
  Fault fault = Fault::kNone;
  Input input = Input::kNone;
  std::size_t offset = 0;

  constexpr bool Ok() const { return fault == Fault::kNone; }
};

// A fault at a byte of an input not yet named (the conversions and checks
// do not know which input they read); the caller names it.
constexpr Failure FailureAt(Fault fault, std::size_t offset) { return {fault, Input::kNone, offset}; }

}  // namespace kestu_cipher
