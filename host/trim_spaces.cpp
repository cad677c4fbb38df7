/*
 * Finds both cuts in one forward walk, because GBK lead and trail bytes overlap and cannot be told
 * apart backwards.
 */
#include "host/trim_spaces.h"

#include "core/gbk_text.h"

TextValue TrimSpaces(std::string_view text) {
  GbkWalker character(text);
  while (!character.AtEnd() && character.IsSpace()) character.Next();
  const std::size_t start = character.Position();

  // Text of spaces only leaves start at text.size(), so the result is empty.
  std::size_t end = text.size();
  std::size_t runStart = std::string_view::npos;  // where the spaces at the end begin
  for (; !character.AtEnd(); character.Next()) {
    if (character.IsIncomplete()) {
      // An incomplete last character: only that byte goes.
      end = character.Position();
      // Spaces before the dropped byte stay: "a", a space and a lone lead byte give "a ".
      runStart = std::string_view::npos;
      break;
    }
    if (!character.IsSpace())
      runStart = std::string_view::npos;
    else if (runStart == std::string_view::npos)
      runStart = character.Position();
  }
  if (runStart != std::string_view::npos) end = runStart;
  return TextValue(text.substr(start, end - start));
}
