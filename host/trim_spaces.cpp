#include "host/trim_spaces.h"

namespace {

bool IsLeadByte(unsigned char byte) { return byte >= 0x80; }

// Length of the space character starting at pos (1 or 2), or 0 for none.
std::size_t SpaceLengthAt(std::string_view text, std::size_t pos) {
  auto byte = static_cast<unsigned char>(text[pos]);
  if (byte == 0x20) return 1;
  if (byte == 0xA1 && pos + 1 < text.size() && static_cast<unsigned char>(text[pos + 1]) == 0xA1)
    return 2;
  return 0;
}

}  // namespace

TextValue TrimSpaces(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t space = SpaceLengthAt(text, start);
    if (!space) break;
    start += space;
  }

  std::size_t end = text.size();
  std::size_t runStart = std::string_view::npos;
  for (std::size_t pos = start; pos < text.size();) {
    if (IsLeadByte(static_cast<unsigned char>(text[pos])) && pos + 1 == text.size()) {
      // An incomplete last character: only that byte goes.
      end = pos;
      runStart = std::string_view::npos;
      break;
    }
    std::size_t space = SpaceLengthAt(text, pos);
    std::size_t length = space ? space : (IsLeadByte(static_cast<unsigned char>(text[pos])) ? 2 : 1);
    if (!space)
      runStart = std::string_view::npos;
    else if (runStart == std::string_view::npos)
      runStart = pos;
    pos += length;
  }
  if (runStart != std::string_view::npos) end = runStart;
  return TextValue(text.substr(start, end - start));
}
