/*
 * Cuts a text at its commas in one pass over whole GBK characters.
 */
#include "commands/parameter_text.h"

#include "core/gbk_text.h"

std::vector<TextValue> SplitParameterText(std::string_view text) {
  std::vector<TextValue> pieces;
  std::size_t pieceStart = 0;
  for (GbkWalker character(text); !character.AtEnd(); character.Next()) {
    if (character.Character() != ",") continue;
    pieces.emplace_back(text.substr(pieceStart, character.Position() - pieceStart));
    pieceStart = character.Position() + 1;
  }
  // "a,,b" gives "a", "" and "b"; "a," leaves pieceStart at 2, the text's size, so nothing follows
  // "a".
  if (pieceStart < text.size()) pieces.emplace_back(text.substr(pieceStart));
  return pieces;
}
