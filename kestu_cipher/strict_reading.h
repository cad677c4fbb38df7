#pragma once
// The strict reading of a cipher text: only what encryption can give. Plain
// Base64 of whole 8-byte blocks whose last block ends in valid PKCS #5
// padding; checked before the plugin's own (lenient) decryption runs, which
// for such a text removes exactly that padding.

#include <cstddef>
#include <optional>
#include <string_view>

#include "cipher/des_engine.h"

namespace kestu_cipher {

// The position in base64 (escapes already undone) of the first character
// that fails the strict reading, base64.size() when the text is cut short
// (not whole groups, or not whole blocks), or nothing when it passes.
// `engine` holds the round keys of the key; only its const operations run,
// so one engine serves any number of threads.
std::optional<std::size_t> StrictReadingFailure(std::string_view base64, const DesEngine& engine);

// The Base64 character that holds the first bit of deciphered byte `index`.
constexpr std::size_t Base64PositionOfByte(std::size_t index) { return index / 3 * 4 + index % 3; }

}  // namespace kestu_cipher
