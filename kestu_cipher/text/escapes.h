#pragma once
// The escapes of the Encryption command's Base64 text: every byte but
// letters and digits written "%" and its value in upper-case hexadecimal
// without leading zeros (so "+", "/" and "=" become %2B, %2F and %3D), and
// the three undone again, in either case.

#include <cstddef>
#include <string_view>

namespace kestu_cipher::text {

// The room EscapeBase64 needs past three bytes for each byte of the text
// when it writes through a pointer: blocks are stored whole.
inline constexpr std::size_t kEscapeSlack = 65;

// Escapes a text without zero bytes (Base64, say) into `out`
// (3 * text.size() + kEscapeSlack bytes writable there); returns the
// escaped length.
std::size_t EscapeBase64(std::string_view text, char* out);

// The room UnescapeBase64 needs past the text's length: blocks are stored
// whole.
inline constexpr std::size_t kUnescapeSlack = 16;

// Undoes the three escapes (%2B, %2F, %3D, either case) into `out`
// (text.size() + kUnescapeSlack bytes writable there); any other "%" stays
// as it is. Returns the length.
std::size_t UnescapeBase64(std::string_view text, char* out);

// Where character `position` of the unescaped text came from in `text`
// (text.size() for the end).
std::size_t PositionInEscaped(std::string_view text, std::size_t position);

}  // namespace kestu_cipher::text
