// plugin-host as a tester uses it: each case runs the program as a child
// and reads its output (UTF-8 when not on a console) and exit code.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "tests/win32/child_process.h"
#include "tests/win32/code_pages.h"

namespace {

// GBK as plugin-host prints it for a file or pipe: UTF-8.
using code_pages::GbkToUtf8;

// "取系统时间()", "取系统时间"
constexpr char kDateCallForm[] = "\xC8\xA1\xCF\xB5\xCD\xB3\xCA\xB1\xBC\xE4()";
constexpr char kDateName[] = "\xC8\xA1\xCF\xB5\xCD\xB3\xCA\xB1\xBC\xE4";
// "中文"
constexpr char kChinese[] = "\xD6\xD0\xCE\xC4";

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

ChildRun Host(const std::string& arguments) { return RunChild("plugin-host.exe", arguments); }

// plugin-host answers its boxes itself (--answer-boxes); nobody else does.
ChildRun HostAnsweringBoxes(const std::string& arguments) {
  return RunChild("plugin-host.exe", "--answer-boxes " + arguments, false);
}

TEST(PluginHost, ListsDescriptionVersionAndTheCommandTableReadably) {
  ChildRun run = Host("list");
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0u) << run.errors;
  const std::string lines[] = {
      // "Kestu软件管理系统插件"
      "description: " + GbkToUtf8("Kestu\xC8\xED\xBC\xFE\xB9\xDC\xC0\xED\xCF\xB5\xCD\xB3\xB2\xE5\xBC\xFE") +
          "\n",
      "format version: 3\n",
      "commands: 5\n",
      "0      Encryption      Encryption(a,b)   2\n",
      "1      Decryption      Decryption(a,b)   2\n",
      "2      Orvak_GetDate   " + GbkToUtf8(kDateCallForm) + "      0\n",
      // "取CpuID()", "取自身MD5()"
      "3      Orvak_GetCpuId  " +
          GbkToUtf8("\xC8\xA1"
                    "CpuID()") +
          "         0\n",
      "4      Orvak_FileMD5   " +
          GbkToUtf8("\xC8\xA1\xD7\xD4\xC9\xED"
                    "MD5()") +
          "       0\n",
  };
  for (const auto& line : lines) EXPECT_TRUE(Contains(run.output, line)) << line << "in:\n" << run.output;
}

TEST(PluginHost, HexShowsTheExactBytes) {
  ChildRun run = Host("--hex list");
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_TRUE(Contains(run.output, "C8 A1 CF B5 CD B3 CA B1 BC E4 28 29")) << run.output;
}

TEST(PluginHost, FindsACommandByNameOrCallFormAndJoinsArgumentsWithCommas) {
  for (std::string wanted :
       {std::string("Orvak_GetDate"), std::string(kDateCallForm), std::string(kDateName)}) {
    ChildRun run = Host("--hex call " + wanted + " a b,c " + kChinese);
    EXPECT_EQ(run.exitCode, 0u) << wanted << run.errors;
    // "a,b,c,中文", as the host would pass it.
    EXPECT_TRUE(Contains(run.output, "parameter text: 61 2C 62 2C 63 2C D6 D0 CE C4\n")) << run.output;
    EXPECT_TRUE(Contains(run.output, "returned: the buffer address\n")) << run.output;
  }
  ChildRun plain = Host("--text-only call Orvak_GetDate");
  EXPECT_EQ(plain.exitCode, 0u);
  EXPECT_GE(plain.output.size(), 15u);
  EXPECT_LE(plain.output.size(), 20u);
  EXPECT_EQ(plain.output.back(), '\n');
}

TEST(PluginHost, ErrorsHaveTheirOwnExitCodes) {
  struct Case {
    const char* arguments;
    DWORD exitCode;
  } cases[] = {
      {"", 2},
      {"--bogus list", 2},
      {"frobnicate", 2},
      {"call", 2},
      {"encrypt onlyone", 2},
      {"record x", 2},
      {"--plugin no-such-plugin.dll list", 3},
      {"--plugin kernel32.dll list", 4},
      {"--plugin kernel32.dll encrypt a b", 4},
      {"call NoSuchCommand", 5},
  };
  for (const auto& c : cases) {
    ChildRun run = Host(c.arguments);
    ASSERT_TRUE(run.finished) << c.arguments;
    EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments;
    EXPECT_TRUE(Contains(run.errors, "plugin-host")) << c.arguments << ": " << run.errors;
  }
  ChildRun help = Host("--help");
  EXPECT_EQ(help.exitCode, 0u);
  EXPECT_TRUE(Contains(help.output, "Exit codes:"));
}

TEST(PluginHost, AnswersTheFatalBoxAndEndsWithMinusOne) {
  ChildRun run = HostAnsweringBoxes("record 5");
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0xFFFFFFFFu);
  // "错误", "错误代码：1"
  EXPECT_TRUE(
      Contains(run.output, "--- message box \"" + GbkToUtf8("\xB4\xED\xCE\xF3") + "\", with icon, 1 button"))
      << run.output;
  EXPECT_TRUE(Contains(run.output, GbkToUtf8("\xB4\xED\xCE\xF3\xB4\xFA\xC2\xEB\xA3\xBA") + "1\n"))
      << run.output;
}

TEST(PluginHost, AnswersTheNoticeAndCarriesOn) {
  // One piece only: the Encryption command shows its parameter notice.
  ChildRun run = HostAnsweringBoxes("call Encryption abc");
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0u) << run.errors;
  // "信息："
  EXPECT_TRUE(Contains(
      run.output, "--- message box \"" + GbkToUtf8("\xD0\xC5\xCF\xA2\xA3\xBA") + "\", no icon, 1 button"))
      << run.output;
  EXPECT_TRUE(Contains(run.output, "result: (nothing written)\n")) << run.output;
}

TEST(PluginHost, DirectExportsRoundTripAChineseText) {
  ChildRun encrypted = Host(std::string("--hex --text-only encrypt ") + kChinese + " key");
  ASSERT_EQ(encrypted.exitCode, 0u) << encrypted.errors;
  ChildRun plain = Host(std::string("--text-only encrypt ") + kChinese + " key");
  ASSERT_EQ(plain.exitCode, 0u);
  std::string cipherText = plain.output.substr(0, plain.output.find('\n'));
  ASSERT_FALSE(cipherText.empty()) << "the cipher export gave nothing";
  ChildRun decrypted = Host("--hex --text-only decrypt " + cipherText + " key");
  EXPECT_EQ(decrypted.exitCode, 0u);
  EXPECT_EQ(decrypted.output, "D6 D0 CE C4\n");
}

}  // namespace
