// Cutting any parameter text loses nothing: the pieces joined by commas give
// the text back (less a comma at its very end), and no piece holds a comma
// where a character begins.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "commands/parameter_text.h"

namespace {

// 0x81..0xFF take the next byte; 0x80, the euro sign, is a character by itself.
bool IsLeadByte(char byte) { return static_cast<unsigned char>(byte) > 0x80; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<TextValue> pieces = SplitParameterText(text);
  if (text.empty() != pieces.empty()) std::abort();

  std::string joined;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) joined += ',';
    joined += pieces[i];
    // Pieces begin at character boundaries, so walking one by characters
    // meets the same characters as walking the text.
    const TextValue& piece = pieces[i];
    for (std::size_t pos = 0; pos < piece.size(); pos += IsLeadByte(piece[pos]) ? 2 : 1)
      if (piece[pos] == ',') std::abort();
  }
  if (joined != text && joined + ',' != text) std::abort();
  return 0;
}
