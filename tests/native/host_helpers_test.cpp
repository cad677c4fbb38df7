// Parameter reading, trimming, result delivery, the fatal report's text,
// the host path split and the fixed texts' bytes.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>
#include <string>

#include "host/fatal_error.h"
#include "host/handler_helpers.h"
#include "host/host_path.h"
#include "host/messages.h"
#include "core/one_based_array.h"

namespace {

std::string GbkToUtf8(const std::string& gbk) {
  iconv_t cd = iconv_open("UTF-8", "GBK");
  std::string out(gbk.size() * 3 + 4, '\0');
  char* in = const_cast<char*>(gbk.data());
  size_t inLeft = gbk.size(), outLeft = out.size();
  char* outPtr = out.data();
  size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  EXPECT_NE(rc, static_cast<size_t>(-1)) << "not valid GBK";
  out.resize(out.size() - outLeft);
  return out;
}

TEST(FixedTexts, AreTheIntendedGbkCharacters) {
  struct Case {
    const char* gbk;
    const char* readable;
    size_t bytes;
  } cases[] = {
      {messages::kParameterNotice, "按键无法正常接收参数#3861", 25},
      {messages::kNoticeCaption, "信息：", 6},
      {messages::kErrorCaption, "错误", 4},
      {messages::kErrorHeading, "运行时出错!", 11},
      {messages::kErrorCodeLabel, "错误代码：", 10},
      {messages::kErrorMessageLabel, "错误信息：", 10},
      {messages::kIndexBelowFirst, "数组成员引用下标必须大于等于1", 29},
      {messages::kIndexBeyondLast, "数组成员引用下标超出定义范围", 28},
      {messages::kAllocationFailed, "分配 %d 字节内存失败!", 21},
      {messages::kPluginDescription, "Kestu软件管理系统插件", 21},
      {messages::kDatePrototype, "取系统时间()", 12},
      {messages::kCpuIdPrototype, "取CpuID()", 9},
      {messages::kFileMd5Prototype, "取自身MD5()", 11},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(std::string(c.gbk).size(), c.bytes) << c.readable;
    EXPECT_EQ(GbkToUtf8(c.gbk), c.readable);
  }
}

TEST(TrimSpaces, RemovesAsciiAndFullWidthSpacesByWholeCharacters) {
  struct Case {
    std::string input, expected;
  } cases[] = {
      {"", ""},
      {"abc", "abc"},
      {"  abc  ", "abc"},
      {"   ", ""},
      {"\xA1\xA1"
       "abc\xA1\xA1",
       "abc"},
      {" \xA1\xA1 x \xA1\xA1 ", "x"},
      {"\tabc\r\n", "\tabc\r\n"},
      {" \tabc\n ", "\tabc\n"},
      {"a b", "a b"},
      {"abc \x81", "abc "},              // incomplete last character: that byte only
      {"\xB0\xA1\xA1\xA1", "\xB0\xA1"},  // 啊 + full-width space
      {"\xB0\xA1\xA1", "\xB0\xA1"},      // 啊 + a lone 0xA1
      {"\xA1", ""},
      {"\xA1\xA1\xA1", ""},                  // a full-width space, then a lone lead byte
      {"a\xD6\xA1\xA1x", "a\xD6\xA1\xA1x"},  // 0xA1 as a second byte never pairs
      {"x\xD6\xA1\xA1", "x\xD6\xA1"},        // D6 A1 is a character; the last A1 is incomplete
      {"x\x81 ", "x\x81 "},                  // 81 20 is one character, not a trailing space
      // A lead byte takes the space after it into a character that is no
      // space; left last with nothing after it, it is dropped alone.
      {"\x81  ", "\x81 "},
      {" \x81 ", "\x81 "},
      {"  \x81", ""},
      {"\xA1  ", "\xA1 "},
      {" \xA1 ", "\xA1 "},
      {"  \xA1", ""},
      {"a\xA1\xA1\xA1", "a\xA1\xA1"},
      {"x\xFF ", "x\xFF "},  // 0xFF is a lead byte like 0x81
      // 0x80, the euro sign, is a character by itself: it is kept last, and
      // the space or A1 after it is a character of its own.
      {"\x80 ", "\x80"},
      {" \x80", "\x80"},
      {"a\x80", "a\x80"},
      {"abc \x80", "abc \x80"},
      {"\x80\xA1\xA1", "\x80"},
      {"\x80\x80\x80", "\x80\x80\x80"},
      {"\x80\xD6\xD0 ", "\x80\xD6\xD0"},  // €中
  };
  for (const auto& c : cases) EXPECT_EQ(TrimSpaces(c.input), c.expected) << "input: " << c.input;
}

TEST(DeliverResult, WritesTextAndNulAndReturnsBufferUnlessResultEmpty) {
  struct Case {
    std::string result;
    Trimming trimming;
    std::string delivered;
    bool returnsBuffer;
  } cases[] = {
      {"  abc  ", Trimming::kTrimSpaces, "abc", true},
      {"   ", Trimming::kTrimSpaces, "", true},
      {"", Trimming::kTrimSpaces, "", false},
      {"", Trimming::kKeepSpaces, "", false},
      {"  abc  ", Trimming::kKeepSpaces, "  abc  ", true},
  };
  for (const auto& c : cases) {
    char buffer[32];
    std::memset(buffer, 'Z', sizeof buffer);
    char* returned = DeliverResult(c.result, buffer, c.trimming);
    EXPECT_EQ(returned, c.returnsBuffer ? buffer : nullptr) << c.result;
    EXPECT_EQ(std::string(buffer), c.delivered);
    // Exactly length + 1 bytes are written, nothing beyond.
    EXPECT_EQ(buffer[c.delivered.size() + 1], 'Z');
  }
}

TEST(ReadParameterText, NullAndEmptyReadAsEmpty) {
  EXPECT_EQ(ReadParameterText(nullptr), "");
  EXPECT_EQ(ReadParameterText(""), "");
  EXPECT_EQ(ReadParameterText("a,b\xD6\xD0"), "a,b\xD6\xD0");
}

TEST(FatalReport, HasHeadingCodeAndMessageLines) {
  char report[256];
  BuildFatalReport(1, messages::kIndexBeyondLast, report, sizeof report);
  EXPECT_EQ(std::string(report), std::string(messages::kErrorHeading) + "\r\n\r\n" +
                                     messages::kErrorCodeLabel + "1\r\n\r\n" + messages::kErrorMessageLabel +
                                     messages::kIndexBeyondLast + "\r\n");
  BuildFatalReport(0, "", report, sizeof report);
  EXPECT_EQ(std::string(report), std::string(messages::kErrorHeading) + "\r\n\r\n");
  // A report larger than its buffer is cut, never overrun.
  char small[8];
  EXPECT_EQ(BuildFatalReport(4, "x", small, sizeof small), 7u);
  EXPECT_EQ(small[7], '\0');
}

using FatalDeathTest = ::testing::Test;

TEST(FatalDeathTest, IndexOutsideOneBasedArrayEndsProcessWithReport) {
  SetIndexFailureHandler(ReportIndexFailure);  // as the plugin does at load
  OneBasedArray<4> array;
  array[4] = 7;
  EXPECT_EQ(array[4], 7);
  // Here a box is a line "[box STYLE] caption" and its text on standard
  // error: the stop box is OK plus the error icon (0x10), nothing else.
  auto report = [](int code) {
    return std::string("\\[box 0x10\\] ") + messages::kErrorCaption + "\n" + messages::kErrorHeading +
           "\r\n\r\n" + messages::kErrorCodeLabel + std::to_string(code) + "\r\n\r\n";
  };
  EXPECT_EXIT(array[0] = 1, ::testing::ExitedWithCode(255), report(4));
  EXPECT_EXIT(array[5] = 1, ::testing::ExitedWithCode(255), report(1));
}

TEST(ShowNotice, IsAnOkTaskModalBoxCaptionedInformation) {
  ::testing::internal::CaptureStderr();
  ShowNotice(messages::kParameterNotice);
  EXPECT_EQ(
      ::testing::internal::GetCapturedStderr(),
      std::string("[box 0x2000] ") + messages::kNoticeCaption + "\n" + messages::kParameterNotice + "\n");
}

TEST(SplitHostPath, SplitsAtLastBackslashByWholeCharacters) {
  struct Case {
    std::string path, directory, fileName;
  } cases[] = {
      {"C:\\Program Files\\host.exe", "C:\\Program Files", "host.exe"},
      {"C:\\host.exe", "C:", "host.exe"},
      {"host.exe", "", "host.exe"},
      {"", "", ""},
      // 0x95 0x5C is one GBK character whose second byte is a backslash.
      {"C:\\d\\\x95\x5C.exe", "C:\\d", "\x95\x5C.exe"},
      {"C:\\\x95\x5C\\a.exe", "C:\\\x95\x5C", "a.exe"},
      // 0x80, the euro sign, takes no backslash with it.
      {"C:\\\x80\\a.exe", "C:\\\x80", "a.exe"},
  };
  for (const auto& c : cases) {
    HostPath split = SplitHostPath(c.path);
    EXPECT_EQ(split.directory, c.directory) << c.path;
    EXPECT_EQ(split.fileName, c.fileName) << c.path;
  }
  EXPECT_EQ(JoinHostPath(SplitHostPath("C:\\host.exe")), "C:\\host.exe");
}

}  // namespace
