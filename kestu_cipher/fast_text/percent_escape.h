#pragma once
// The escapes of the Encryption command's Base64 text, for the server side,
// byte for byte as the plugin's PercentEscape and the library's
// UndoBase64Escapes give them.

#include <cstddef>
#include <string>
#include <string_view>

namespace kestu_cipher::fast_text {

// Letters and digits stay; every other byte becomes "%" and its value in
// upper-case hexadecimal without leading zeros ("%A" for a line feed). The
// text ends at its first zero byte.
void PercentEscape(std::string_view text, std::string& escaped);

// The room PercentEscape needs past three bytes for each byte of the text
// when it writes through a pointer: blocks are stored whole.
inline constexpr std::size_t kPercentEscapeSlack = 65;

// The same for a text without zero bytes (Base64, say) into `out`
// (3 * text.size() + kPercentEscapeSlack bytes writable there); returns the
// escaped length.
std::size_t PercentEscape(std::string_view text, char* out);

// Undoes the three escapes that the Encryption command puts into Base64
// text (%2B, %2F, %3D, either case); any other "%" stays as it is.
void UndoBase64Escapes(std::string_view text, std::string& unescaped);
// The same into `out` (text.size() bytes writable there); returns the length.
std::size_t UndoBase64Escapes(std::string_view text, char* out);

}  // namespace kestu_cipher::fast_text
