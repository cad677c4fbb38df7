#pragma once
// GBK (code page 936) and UTF-8 as the library's path needs them: exact
// conversions and checks, where a character counts only if it goes to the
// other encoding and back as it was, and the plugin's own lenient reading
// of bytes as UTF-8 into GBK. Failures say kInvalidEncoding (not well-formed)
// or kNotInGbk (well-formed, but no GBK form that reads back the same) and
// the byte offset where the failing character starts.

#include <cstddef>
#include <string>
#include <string_view>

#include "kestu_cipher/fault.h"

namespace kestu_cipher::text {

// Room past the input's length (UTF-8 to GBK) or three times it (GBK to
// UTF-8) that the conversions need: blocks are stored whole.
inline constexpr std::size_t kConversionSlack = 32;

Failure CheckUtf8InGbk(std::string_view utf8);
// Writes the GBK of the UTF-8 text to `out` (utf8.size() + kConversionSlack
// bytes there) and its length to `length` (0 on failure).
Failure Utf8ToGbk(std::string_view utf8, char* out, std::size_t& length);

Failure CheckGbk(std::string_view gbk);
// Writes the UTF-8 of the GBK text to `out` (3 * gbk.size() +
// kConversionSlack bytes there).
Failure GbkToUtf8(std::string_view gbk, char* out, std::size_t& length);

// What the plugin's stream component makes of bytes read as UTF-8 and
// written as GBK: a leading byte-order mark dropped, every sequence that is
// not UTF-8 and every character GBK lacks written "?", the result ending at
// its first zero byte. Never fails.
void ReadUtf8AsGbkLeniently(std::string_view bytes, std::string& gbk);

}  // namespace kestu_cipher::text
