// Trimming keeps a run from the middle of the text, starting at a character
// boundary, and leaves no space character at its start, nor at its end
// unless an incomplete last character was dropped behind it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "host/trim_spaces.h"

namespace {

bool IsSpaceAt(std::string_view text, std::size_t pos) {
  if (text[pos] == ' ') return true;
  return pos + 1 < text.size() && text[pos] == '\xA1' && text[pos + 1] == '\xA1';
}

// 0x81..0xFF take the next byte; 0x80, the euro sign, is a character by itself.
bool IsLeadByte(char byte) { return static_cast<unsigned char>(byte) > 0x80; }

std::size_t CharacterLength(std::string_view text, std::size_t pos) {
  return IsLeadByte(text[pos]) && pos + 1 < text.size() ? 2 : 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  TextValue trimmed = TrimSpaces(text);
  if (trimmed.empty()) return 0;

  // The kept run begins where the leading spaces end.
  std::size_t start = 0;
  while (start < size && IsSpaceAt(text, start)) start += text[start] == ' ' ? 1 : 2;
  if (text.substr(start, trimmed.size()) != trimmed) std::abort();
  if (IsSpaceAt(trimmed, 0)) std::abort();

  // Walk the kept run's characters to find its last one.
  std::size_t last = 0;
  for (std::size_t pos = 0; pos < trimmed.size(); pos += CharacterLength(trimmed, pos)) last = pos;
  bool droppedHalfCharacter =
      start + trimmed.size() < size && start + trimmed.size() + 1 == size && IsLeadByte(text.back());
  if (!droppedHalfCharacter && IsSpaceAt(trimmed, last) &&
      last + CharacterLength(trimmed, last) == trimmed.size())
    std::abort();
  return 0;
}
