#pragma once
// Base64 for the server side: the encoder (standard alphabet, "=" padding,
// one line), the encoder that writes "+", "/" and "=" escaped, the strict
// decoder of exactly what the encoder writes, and the lenient decoder that
// reads any text the way the plugin's decoder does (spaces, full-width
// spaces and CR LF pairs dropped first; any other byte outside the alphabet
// stops its group and is decoded by the plugin's fixed rules). Whole groups
// of four alphabet characters, the usual case, go 32 characters at a time
// with AVX2 where the processor has it, else by tables.

#include <cstddef>
#include <string>
#include <string_view>

namespace kestu_cipher::text {

// The length of the Base64 text of n bytes.
constexpr std::size_t Base64Length(std::size_t n) { return (n + 2) / 3 * 4; }

// Writes the Base64 text of the n bytes at `in` to `out` (Base64Length(n)
// bytes there); returns its length. `readable` bytes may be read at `in`
// (n or more): the registers take 32 bytes at a time, so bytes readable
// past the end let them take a short text's end as well.
std::size_t EncodeBase64(const unsigned char* in, std::size_t n, std::size_t readable, char* out);

// What EncodeBase64 and then EscapeBase64 write ("+", "/" and "=" as %2B,
// %2F and %3D), in one pass: into `out`, with room there for
// EscapedBase64Room(n) bytes; returns the escaped length.
constexpr std::size_t EscapedBase64Room(std::size_t n) { return 3 * Base64Length(n) + 96; }
std::size_t EncodeEscapedBase64(const unsigned char* in, std::size_t n, std::size_t readable, char* out);

// What DecodeCanonicalBase64 returns for a text EncodeBase64 never writes.
inline constexpr std::size_t kNotCanonical = static_cast<std::size_t>(-1);

// Decodes the text when it is exactly what EncodeBase64 writes for some
// bytes (whole groups of the alphabet, "=" or "==" only at the end, the
// unused bits of the last character zero): writes the bytes to `out`
// (text.size() / 4 * 3 + 8 bytes writable there) and returns their length;
// else kNotCanonical, with `out` written over.
std::size_t DecodeCanonicalBase64(std::string_view text, unsigned char* out);

// Where the first character that keeps the text from being canonical is:
// the position of the first byte outside the alphabet or of a misplaced
// "=", the last character before "=" when its unused bits are not zero,
// text.size() when the text is cut short (not whole groups). Only for a
// text DecodeCanonicalBase64 refused.
std::size_t FirstNonCanonical(std::string_view text);

// The bytes the plugin's decoder gives for any text. Never fails.
void DecodeBase64Leniently(std::string_view text, std::string& bytes);

// The character that holds the first bit of decoded byte `index`.
constexpr std::size_t Base64PositionOfByte(std::size_t index) { return index / 3 * 4 + index % 3; }

}  // namespace kestu_cipher::text
