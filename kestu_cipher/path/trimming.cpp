#include "kestu_cipher/path/trimming.h"

#include "core/gbk_text.h"

namespace kestu_cipher::path {

std::string_view TrimGbk(std::string_view gbk) {
  // One walk: the kept part runs from the first character that is not a
  // space to the end of the last one. An incomplete last character is cut
  // off alone, so whatever stands before it stays, spaces too.
  std::size_t start = gbk.size();
  std::size_t end = 0;
  for (GbkWalker character(gbk); !character.AtEnd(); character.Next()) {
    if (character.IsIncomplete()) {
      if (start < gbk.size()) end = character.Position();
      break;
    }
    if (character.IsSpace()) continue;
    if (start == gbk.size()) start = character.Position();
    end = character.Position() + character.Character().size();
  }
  return start < end ? gbk.substr(start, end - start) : std::string_view();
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
