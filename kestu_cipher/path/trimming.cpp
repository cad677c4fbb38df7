#include "kestu_cipher/path/trimming.h"

#include "core/gbk_text.h"

namespace kestu_cipher::path {

std::string_view TrimGbk(std::string_view gbk) {
  GbkWalker character(gbk);
  while (!character.AtEnd() && character.IsSpace()) character.Next();
  const std::size_t start = character.Position();
  std::size_t end = gbk.size();
  std::size_t runStart = std::string_view::npos;  // where the spaces at the end begin
  for (; !character.AtEnd(); character.Next()) {
    if (character.IsIncomplete()) {
      end = character.Position();
      runStart = std::string_view::npos;
      break;
    }
    if (!character.IsSpace())
      runStart = std::string_view::npos;
    else if (runStart == std::string_view::npos)
      runStart = character.Position();
  }
  if (runStart != std::string_view::npos) end = runStart;
  return gbk.substr(start, end - start);
}

std::string_view TrimUtf8(std::string_view utf8) {
  // In a text GBK holds exactly every character is two GBK bytes but for
  // ASCII and "€" (0x80), which are one; so its GBK characters are its
  // UTF-8 characters, and a space at an end is the same space in both.
  constexpr std::string_view kFullWidthSpace = "\xE3\x80\x80";
  for (;;) {
    if (!utf8.empty() && utf8.front() == ' ')
      utf8.remove_prefix(1);
    else if (utf8.substr(0, kFullWidthSpace.size()) == kFullWidthSpace)
      utf8.remove_prefix(kFullWidthSpace.size());
    else
      break;
  }
  for (;;) {
    if (!utf8.empty() && utf8.back() == ' ')
      utf8.remove_suffix(1);
    else if (utf8.size() >= kFullWidthSpace.size() &&
             utf8.substr(utf8.size() - kFullWidthSpace.size()) == kFullWidthSpace)
      utf8.remove_suffix(kFullWidthSpace.size());
    else
      break;
  }
  return utf8;
}

}  // namespace kestu_cipher::path
