#pragma once
// GBK (code page 936 as Windows defines it) <-> UTF-8 for the server side,
// from tables compiled into the library (cp936_lookup.h). Every call writes
// into room the caller gives (the *Room functions say how much) and
// allocates nothing; the tables are built once, on the first call.
//
// The exact conversions and checks take a text only when every character
// is well-formed and converts to the other encoding and back to the same
// character by the strict conversions (no best fit). The lenient one is the
// plugin's: what its stream component gives for bytes read as UTF-8 and
// written as GBK; it never fails.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kestu_cipher/fault.h"

namespace kestu_cipher::cp936 {

// What a check or a conversion found: Fault::kZeroByte (a zero byte, which
// no text holds: the first one, whatever else the text holds),
// Fault::kInvalidEncoding (not well-formed in its encoding) or
// Fault::kNotInGbk (well-formed, but no form in the other encoding reads
// back as it). With a fault, `offset` is where the
// failing character starts in the input: the first ill-formed one if the
// text holds any, else the first unmappable one. Without, `length` is the
// number of bytes written (0 for a check).
struct Result {
  Fault fault = Fault::kNone;
  std::size_t offset = 0;
  std::size_t length = 0;

  bool ok() const { return fault == Fault::kNone; }
  // The fault and its offset as a Failure of an input the caller names.
  Failure AsFailure() const { return ok() ? Failure{} : FailureAt(fault, offset); }
};

// UTF-8 (RFC 3629: no overlong forms, no surrogates) to GBK: never longer,
// but written in whole pieces of 8 bytes at the end.
constexpr std::size_t Utf8ToGbkRoom(std::size_t utf8Length) { return utf8Length + 8; }
Result Utf8ToGbk(std::string_view utf8, char* gbk);
// The same check without output, for a UTF-8 text given back as it is.
Result CheckUtf8ToGbk(std::string_view utf8);

// GBK to UTF-8: one byte can take three ("€", 80 -> E2 82 AC).
constexpr std::size_t GbkToUtf8Room(std::size_t gbkLength) { return 3 * gbkLength; }
Result GbkToUtf8(std::string_view gbk, char* utf8);
// The same check without output.
Result CheckGbkToUtf8(std::string_view gbk);

// The plugin's reading of deciphered bytes as UTF-8 into GBK: the bytes
// taken as a text (up to the first zero byte), a leading EF BB BF dropped as
// the byte-order mark, the rest read as Windows reads UTF-8 (each bad
// sequence one U+FFFD: utf8_replacing.h), each UTF-16 unit written as its
// GBK form with best fit ("?" where it has none, so "??" for a character
// beyond the BMP) and that read back and written strictly, as the stream
// component does. Never longer than its input; returns the length written.
constexpr std::size_t LenientUtf8ToGbkRoom(std::size_t length) { return length; }
std::size_t LenientUtf8ToGbk(std::string_view input, char* gbk);

}  // namespace kestu_cipher::cp936
