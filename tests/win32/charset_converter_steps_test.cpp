// The exact member calls the converter makes on the stream component, as a
// recording object in this process sees them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/win32/charset_converter_recorder.h"
#include "transport/charset_converter.h"

namespace {

using stream_recorder::Bytes;
using stream_recorder::Text;

// Runs one conversion against the recording object.
class ConverterSteps : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(registration_.Registered()); }

  std::string Convert(const std::string& input, const char* source, const char* target) {
    ByteArray result = CharsetConverter(ByteArray(input.begin(), input.end()), source, target);
    return std::string(result.begin(), result.end());
  }

  stream_recorder::Script script_;
  stream_recorder::Registration registration_{script_};
};

// The steps in order, for a write of `written` and a text write of `text`.
std::vector<std::string> Steps(const std::string& written, const std::string& source,
                               const std::string& target, const std::string& text) {
  return {"put Type I4 1",
          "call Open",
          std::string("call Write UI1 array dims 1 from 1 [") + written + "]",
          "put Position I4 0",
          "put Type I4 2",
          std::string("put Charset ") + source,
          "call ReadText",
          "call Close",
          "call Open",
          std::string("put Charset ") + target,
          std::string("call WriteText ") + text,
          "put Position I4 0",
          "put Type I4 1",
          "call Read",
          "released"};
}

TEST_F(ConverterSteps, RunsEveryStepInOrderWithItsArgumentTypes) {
  script_.readText = Text(L"\x4E2D", 1);
  script_.read = Bytes("\xEF\xBB\xBF\xE4\xB8\xAD", 1);
  EXPECT_EQ(Convert("\xD6\xD0", "GBK", "utf-8"), "\xEF\xBB\xBF\xE4\xB8\xAD");
  EXPECT_EQ(script_.log,
            Steps("D6D0", "BSTR [0047 0042 004B]", "BSTR [0075 0074 0066 002D 0038]", "BSTR [4E2D]"));
}

TEST_F(ConverterSteps, WritesAnEmptyInputAsAnEmptyArrayFromOne) {
  script_.readText = Text(L"", 0);
  script_.read = Bytes("", 1);
  EXPECT_EQ(Convert("", "utf-8", "gbk"), "");
  EXPECT_EQ(script_.log, Steps("", "BSTR [0075 0074 0066 002D 0038]", "BSTR [0067 0062 006B]", "BSTR []"));
}

TEST_F(ConverterSteps, TheTextBetweenTheStreamsGoesThroughTheAnsiCodePage) {
  // Thai U+0E01 has no GBK form and becomes the code page's "?"; the text
  // ends at its first NUL.
  const wchar_t read[] = L"a\x0E01\x4E2D\0z";
  script_.readText = Text(read, 5);
  script_.read = Bytes("a?\xD6\xD0", 1);
  EXPECT_EQ(Convert("x", "utf-8", "GBK"), "a?\xD6\xD0");
  ASSERT_EQ(script_.log.size(), 15u);
  EXPECT_EQ(script_.log[10], "call WriteText BSTR [0061 003F 4E2D]");
}

TEST_F(ConverterSteps, TakesTheBytesReadWhateverTheirLowerBound) {
  script_.read = Bytes("\x01\x02\x03", 0);
  EXPECT_EQ(Convert("x", "GBK", "utf-8"), "\x01\x02\x03");
}

TEST_F(ConverterSteps, AReadThatIsNoByteArrayGivesNothing) {
  script_.read = Text(L"abc", 3);
  EXPECT_EQ(Convert("abc", "GBK", "utf-8"), "");
  EXPECT_EQ(script_.log.size(), 15u);
}

TEST_F(ConverterSteps, AFailedStepDoesNotEndTheConversion) {
  script_.outcome = E_FAIL;
  script_.read = Bytes("abc", 1);
  EXPECT_EQ(Convert("abc", "GBK", "utf-8"), "");
  // ReadText yielded nothing, so WriteText gets the empty text.
  EXPECT_EQ(script_.log,
            Steps("616263", "BSTR [0047 0042 004B]", "BSTR [0075 0074 0066 002D 0038]", "BSTR []"));
}

}  // namespace
