#pragma once
// Base64 for the server side, byte for byte what the cipher core's codec
// gives: the encoder (standard alphabet, "=" padding, one line), and the
// lenient decoder that never fails (spaces, full-width spaces and CR LF
// pairs dropped first; any other byte outside the alphabet stops its group
// and is decoded by the codec's fixed rules). Whole groups of four alphabet
// characters, the usual case, are decoded 32 characters at a time with AVX2
// where the processor has it, else by tables; the rest group by group as
// the codec does.

#include <cstddef>
#include <string>
#include <string_view>

namespace kestu_cipher::fast_text {

// The length of the Base64 text of n bytes.
constexpr std::size_t Base64Length(std::size_t n) { return (n + 2) / 3 * 4; }

// Writes the Base64 text of the n bytes at `in` to `out` (Base64Length(n)
// bytes there); returns its length.
std::size_t Base64Encode(const unsigned char* in, std::size_t n, char* out);
void Base64Encode(std::string_view bytes, std::string& text);

// What Base64Encode and then PercentEscape write ("+", "/" and "=" as
// %2B, %2F and %3D), in one pass: into `out`, with room there for
// Base64EscapedRoom(n) bytes; returns the escaped length.
constexpr std::size_t Base64EscapedRoom(std::size_t n) { return 3 * Base64Length(n) + 96; }
std::size_t Base64EncodeEscaped(const unsigned char* in, std::size_t n, char* out);

void Base64Decode(std::string_view text, std::string& bytes);

// What Base64DecodeCanonical returns for a text Base64Encode never writes.
inline constexpr std::size_t kNotCanonical = static_cast<std::size_t>(-1);

// Decodes the text when it is exactly what Base64Encode writes for some
// bytes (whole groups of the alphabet, "=" or "==" only at the end, the
// unused bits of the last character zero): writes the bytes to `out`
// (text.size() / 4 * 3 + 8 bytes writable there) and returns their length;
// else kNotCanonical, with `out` written over.
std::size_t Base64DecodeCanonical(std::string_view text, unsigned char* out);

// The code paths. Calls take the widest the processor has unless tests or
// benchmarks choose one (not while other threads code).
enum class Base64Path { kTables, kAvx2 };
bool Base64PathAvailable(Base64Path path);
void UseBase64Path(Base64Path path);

}  // namespace kestu_cipher::fast_text
