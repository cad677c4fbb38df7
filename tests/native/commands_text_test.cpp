// Cutting the Encryption and Decryption parameters at their commas, and the
// escaping of the Encryption result.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/parameter_text.h"
#include "commands/percent_escape.h"

namespace {

using Pieces = std::vector<std::string>;

TEST(SplitParameterText, CutsAtEveryCommaKeepingEmptyPiecesButNoTrailingOne) {
  struct Case {
    std::string text;
    Pieces pieces;
  } cases[] = {
      {"", {}},
      {"abc", {"abc"}},
      {"abc,", {"abc"}},
      {",abc", {"", "abc"}},
      {"a,,b", {"a", "", "b"}},
      {"a,b,c", {"a", "b", "c"}},
      {",", {""}},
      {",,", {"", ""}},
      {"text,,x", {"text", "", "x"}},
      {" a , b ", {" a ", " b "}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitParameterText(c.text), c.pieces) << '"' << c.text << '"';
}

TEST(SplitParameterText, NeverCutsInsideAGbkCharacter) {
  // A lead byte and a comma: the scan takes the pair as one double-byte
  // character, so this comma separates nothing.
  const std::string kKe = "\xE7,";
  // "你好" = C4 E3 BA C3.
  const std::string kNihao = "\xC4\xE3\xBA\xC3";
  struct Case {
    std::string text;
    Pieces pieces;
  } cases[] = {
      {kKe, {kKe}},
      {kKe + "," + kKe, {kKe, kKe}},
      {"a" + kKe + "b,key", {"a" + kKe + "b", "key"}},
      {kNihao + ",key", {kNihao, "key"}},
      // A lead byte with nothing after it ends the scan and stays in the
      // last piece: nothing is cut off.
      {"abc\xD6", {"abc\xD6"}},
      {"abc,\xD6", {"abc", "\xD6"}},
      {"abc,k\xD6", {"abc", "k\xD6"}},
      {"\xD6", {"\xD6"}},
      // A lead byte consumes the next byte even when it is ASCII.
      {"\x81,b", {"\x81,b"}},
      // A lone lead byte (81, written \201 where a hex digit follows) at
      // every position of "ab,cd,e": a comma right after it is no
      // separator; at the very end it stays in the last piece.
      {"\201ab,cd,e", {"\201ab", "cd", "e"}},
      {"a\201b,cd,e", {"a\201b", "cd", "e"}},
      {"ab\x81,cd,e", {"ab\x81,cd", "e"}},
      {"ab,\201cd,e", {"ab", "\201cd", "e"}},
      {"ab,c\201d,e", {"ab", "c\201d", "e"}},
      {"ab,cd\x81,e", {"ab", "cd\x81,e"}},
      {"ab,cd,\201e", {"ab", "cd", "\201e"}},
      {"ab,cd,e\x81", {"ab", "cd", "e\x81"}},
      {"\x81,,", {"\x81,"}},
      {",\x81,", {"", "\x81,"}},
      {",,\x81", {"", "", "\x81"}},
      // FF, which no GBK character starts with, takes the comma too; 80, the
      // euro sign, is a character by itself and a comma after it separates.
      {"\xFF,\x80,", {"\xFF,\x80"}},
      {",\xFF,\x80", {"", "\xFF,\x80"}},
      {"\x80,k", {"\x80", "k"}},
      {"\x80,,\x80", {"\x80", "", "\x80"}},
      {"\xBC\xDB\xB8\xF1\x80,key", {"\xBC\xDB\xB8\xF1\x80", "key"}},  // 价格€
  };
  for (const auto& c : cases) EXPECT_EQ(SplitParameterText(c.text), c.pieces) << c.text;
}

TEST(PercentEscape, KeepsLettersAndDigitsAndEscapesEveryOtherByte) {
  struct Case {
    std::string input, expected;
  } cases[] = {
      {"", ""},
      {"AZaz09", "AZaz09"},
      {"a+b/c=", "a%2Bb%2Fc%3D"},
      {" ", "%20"},
      {"-._~", "%2D%2E%5F%7E"},
      {"%", "%25"},
      // Bytes just outside each letter and digit range.
      {"/:@[`{", "%2F%3A%40%5B%60%7B"},
      // Values below 0x10 get a single digit, 0x10 and above two.
      {"\x01", "%1"},
      {"\x0A", "%A"},
      {"\x0F", "%F"},
      {"\x10", "%10"},
      {"\x7F", "%7F"},
      {"\x80", "%80"},
      {"\xD6\xD0", "%D6%D0"},
      {"\xFF", "%FF"},
  };
  for (const auto& c : cases) EXPECT_EQ(PercentEscape(c.input), c.expected) << c.input;
}

TEST(PercentEscape, StopsAtTheFirstZeroByte) { EXPECT_EQ(PercentEscape(std::string("a+\0b", 4)), "a%2B"); }

}  // namespace
