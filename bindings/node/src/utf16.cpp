/*
 * Turns UTF-16 into UTF-8 and maps UTF-8 byte offsets back to UTF-16 positions. Both public
 * functions walk the text with CodePointAt and measure each code point with Utf8Length, so the
 * offsets counted by one agree with the bytes written by the other. Neither validates the text: a
 * lone surrogate passes through as a three-byte value.
 */
#include "utf16.h"

namespace kestu_node {

namespace {

struct CodePoint {
  char32_t value;
  std::size_t units;  // 2 for a surrogate pair, else 1
};

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The code point at text[i]; a lone surrogate stands for itself.
CodePoint CodePointAt(std::u16string_view text, std::size_t i) {
  const char16_t unit = text[i];
  // The bounds test comes before text[i + 1] is read, so a high surrogate at the very end counts
  // as lone. The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
  if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]))
    return {0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00), 2};
  return {unit, 1};
}

std::size_t Utf8Length(char32_t value) {
  if (value < 0x80) return 1;
  if (value < 0x800) return 2;
  if (value < 0x10000) return 3;
  return 4;
}

}  // namespace

void AppendUtf8(std::u16string_view text, std::string& out) {
  // One unit takes at most three bytes and a pair takes four for its two units, so the loop never
  // has to reallocate.
  out.reserve(out.size() + 3 * text.size());
  for (std::size_t i = 0; i < text.size();) {
    const CodePoint point = CodePointAt(text, i);
    const char32_t c = point.value;
    switch (Utf8Length(c)) {
      case 1:
        out.push_back(static_cast<char>(c));
        break;
      case 2:
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        break;
      case 3:
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        break;
      default:
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        break;
    }
    i += point.units;
  }
}

// An offset inside a character counts that whole character, and one past the end gives
// text.size(). For é followed by a, offsets 1 and 2 both give 1.
std::size_t Utf16UnitsBefore(std::u16string_view text, std::size_t offset) {
  std::size_t i = 0;
  for (std::size_t bytes = 0; i < text.size() && bytes < offset;) {
    const CodePoint point = CodePointAt(text, i);
    bytes += Utf8Length(point.value);
    i += point.units;
  }
  return i;
}

}  // namespace kestu_node
