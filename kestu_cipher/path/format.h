#pragma once
// The rules of the cipher-text format that both directions share: DES
// blocks of 8 bytes, PKCS #5 padding, and the byte-order mark that the
// command form puts before the text's UTF-8.

#include <cstddef>
#include <string_view>

namespace kestu_cipher::path {

inline constexpr std::size_t kBlock = 8;
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// PKCS #5: n bytes of value n, n = 8 - length % 8 (a whole block of 8s for
// a length that is a multiple of 8).
constexpr std::size_t PaddingLength(std::size_t length) { return kBlock - length % kBlock; }

// The index in the last block of the first byte that breaks PKCS #5 (its
// last byte n is 1 to 8 and the last n bytes all equal n), or kBlock when
// the padding is sound.
inline std::size_t BrokenPadding(const unsigned char block[kBlock]) {
  const unsigned count = block[kBlock - 1];
  if (count < 1 || count > kBlock) return kBlock - 1;
  for (std::size_t i = kBlock - count; i < kBlock; ++i)
    if (block[i] != count) return i;
  return kBlock;
}

// How many of the deciphered bytes the plugin keeps: it removes as many
// bytes as the last one says, read as a signed number (none for 0 or a
// negative value, all of them when it says more than there are), without
// looking at them.
inline std::size_t LenientlyUnpadded(std::string_view bytes) {
  if (bytes.empty()) return 0;
  const auto count = static_cast<signed char>(bytes.back());
  if (count <= 0) return bytes.size();
  const auto removed = static_cast<std::size_t>(count);
  return removed >= bytes.size() ? 0 : bytes.size() - removed;
}

}  // namespace kestu_cipher::path
