#include "commands/parameter_text.h"

std::vector<TextValue> SplitParameterText(std::string_view text) {
  std::vector<TextValue> pieces;
  std::size_t pieceStart = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    auto byte = static_cast<unsigned char>(text[pos]);
    if (byte >= 0x80) {
      // A lead byte with no byte after it ends the scan.
      if (pos + 1 == text.size()) break;
      pos += 2;
      continue;
    }
    if (byte == ',') {
      pieces.emplace_back(text.substr(pieceStart, pos - pieceStart));
      pieceStart = pos + 1;
    }
    ++pos;
  }
  if (pieceStart < text.size()) pieces.emplace_back(text.substr(pieceStart));
  return pieces;
}
