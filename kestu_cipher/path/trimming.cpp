#include "kestu_cipher/path/trimming.h"

#include "core/gbk_text.h"
#include "kestu_cipher/text/bytes.h"
#include "kestu_cipher/text/cp936.h"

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

std::string_view TrimUtf8(std::string_view utf8, std::string& scratch) {
  // ASCII is the same bytes in GBK.
  if (text::bytes::AsciiPrefix(utf8.data(), utf8.size()) == utf8.size()) return TrimGbk(utf8);
  // Otherwise by the GBK's characters: the bytes cut off at each end are
  // whole characters there, so the UTF-8 keeps the same characters.
  scratch.resize(cp936::Utf8ToGbkRoom(utf8.size()));
  const std::string_view gbk(scratch.data(), cp936::Utf8ToGbk(utf8, scratch.data()).length);
  const std::string_view kept = TrimGbk(gbk);
  const std::size_t dropFront = static_cast<std::size_t>(kept.data() - gbk.data());
  const std::size_t dropBack = gbk.size() - dropFront - kept.size();
  // Spaces are one UTF-8 byte (ASCII) or three (U+3000) for two GBK bytes;
  // an incomplete last character cannot be in a text GBK holds.
  auto utf8Length = [](std::string_view gbkPart) {
    std::size_t n = 0;
    for (GbkWalker c(gbkPart); !c.AtEnd(); c.Next()) n += c.Character().size() == 1 ? 1 : 3;
    return n;
  };
  const std::size_t front = utf8Length(gbk.substr(0, dropFront));
  const std::size_t back = utf8Length(gbk.substr(gbk.size() - dropBack));
  return utf8.substr(front, utf8.size() - front - back);
}

}  // namespace kestu_cipher::path
