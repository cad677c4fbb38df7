#pragma once
// GBK (code page 936) <-> UTF-8 through tables built once, on first use,
// from the platform's own converter: iconv, or on Windows the code-page
// conversions (MultiByteToWideChar / WideCharToMultiByte). For every input
// the result is what that converter gives for the whole text at once: the
// same bytes, the same status.

#include <cstddef>
#include <string>
#include <string_view>

namespace kestu_cipher::fast_text {

enum class Conversion {
  kOk,
  kInvalid,     // bytes that are not valid in the source encoding
  kUnmappable,  // a valid character that GBK cannot hold (strict conversion)
  kNotCovered,  // the tables cannot answer for this input (no converter on
                // the platform, or a size past the Windows calls' limits):
                // ask the platform's whole-text converter
};

enum class Unmappable {
  kReject,
  kQuestionMark,  // one "?" per UTF-16 unit, as the Windows conversion writes it
};

// UTF-8 (no byte-order mark expected) to GBK. On failure `gbk` is empty.
Conversion Utf8ToGbk(std::string_view utf8, Unmappable unmappable, std::string& gbk);

// The room Utf8ToGbk needs past the length of the UTF-8 text when it writes
// through a pointer: GBK is never longer, and blocks are stored whole.
inline constexpr std::size_t kUtf8ToGbkSlack = 16;

// The same into `gbk` (utf8.size() + kUtf8ToGbkSlack bytes writable there),
// its length in `length` (0 on failure).
Conversion Utf8ToGbk(std::string_view utf8, Unmappable unmappable, char* gbk, std::size_t& length);

// GBK to UTF-8, without a byte-order mark. On failure `utf8` is empty.
Conversion GbkToUtf8(std::string_view gbk, std::string& utf8);

}  // namespace kestu_cipher::fast_text
