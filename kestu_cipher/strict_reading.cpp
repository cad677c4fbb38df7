#include "kestu_cipher/strict_reading.h"

#include "cipher/base64.h"

namespace kestu_cipher {

namespace {

constexpr std::size_t kBlock = 8;
constexpr int kDecipher = 1;

// The first deciphered byte of the last block (at blockStart) that breaks
// PKCS #5 padding: n of 1 to 8 in the last byte, the last n bytes all n.
std::optional<std::size_t> PaddingFailure(const ByteArray& block, std::size_t blockStart) {
  const unsigned count = block[kBlock - 1];
  if (count < 1 || count > kBlock) return blockStart + kBlock - 1;
  for (std::size_t i = kBlock - count; i < kBlock; ++i)
    if (block[i] != count) return blockStart + i;
  return std::nullopt;
}

}  // namespace

std::optional<std::size_t> StrictReadingFailure(std::string_view base64, const DesEngine& engine) {
  // Alphabet characters, then at most two "=" that end the text.
  std::size_t pads = base64.find('=');
  if (pads == std::string_view::npos) pads = base64.size();
  for (std::size_t i = 0; i < pads; ++i)
    if (Base64Value(base64[i]) < 0) return i;
  // After the first "=" only "="; an alphabet character there makes that "=" the misplaced one.
  for (std::size_t i = pads; i < base64.size(); ++i)
    if (base64[i] != '=') return Base64Value(base64[i]) >= 0 ? pads : i;
  const std::size_t padCount = base64.size() - pads;
  if (padCount > 2) return pads;
  if (base64.size() % 4 != 0) return base64.size();
  // The bits after the last byte, in the character before "=", are zero.
  if (padCount > 0) {
    const int unused = padCount == 1 ? 3 : 15;
    if ((Base64Value(base64[pads - 1]) & unused) != 0) return pads - 1;
  }
  const std::size_t bytes = base64.size() / 4 * 3 - padCount;
  if (bytes == 0 || bytes % kBlock != 0) return base64.size();

  // The last block alone: decode from the group that holds its first byte.
  const std::size_t blockStart = bytes - kBlock;
  const std::size_t groupStart = blockStart / 3;
  const ByteArray tail = Base64Decode(base64.substr(groupStart * 4));
  const std::size_t skip = blockStart - groupStart * 3;
  const ByteArray cipherBlock(tail.begin() + static_cast<std::ptrdiff_t>(skip),
                              tail.begin() + static_cast<std::ptrdiff_t>(skip + kBlock));
  std::optional<std::size_t> failed =
      PaddingFailure(engine.ProcessBlocks(cipherBlock, kDecipher), blockStart);
  if (failed) return Base64PositionOfByte(*failed);
  return std::nullopt;
}

}  // namespace kestu_cipher
