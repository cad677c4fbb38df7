// plugin-host as a tester uses it: each case runs the program as a child
// and reads its output (UTF-8 when not on a console) and exit code.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "host/messages.h"
#include "tests/support/escaped_base64.h"
#include "tests/support/hex_text.h"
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

// plugin-host on its own: nobody else answers its boxes.
ChildRun Host(const std::string& arguments) { return RunChild("plugin-host.exe", arguments, false); }

// With --wait-for-boxes, as a person at the display uses it: this process
// plays the person and clicks OK.
ChildRun HostWithAPerson(const std::string& arguments) {
  return RunChild("plugin-host.exe", "--wait-for-boxes " + arguments, true);
}

// A file of exactly these bytes, removed at the end of the scope.
class ParameterFile {
 public:
  explicit ParameterFile(const std::string& bytes) {
    char folder[MAX_PATH], name[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    GetTempFileNameA(folder, "kpf", 0, name);
    path_ = name;
    HANDLE file = CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
  }
  ParameterFile(const ParameterFile&) = delete;
  ParameterFile& operator=(const ParameterFile&) = delete;
  ~ParameterFile() { DeleteFileA(path_.c_str()); }
  // The option and the path, for a command line.
  std::string Option() const { return "--parameter-file \"" + path_ + "\""; }

 private:
  std::string path_;
};

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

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
  ChildRun run = Host("record 5");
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
  // Answering is the default; --answer-boxes still says so.
  for (std::string options : {"", "--answer-boxes "}) {
    ChildRun run = Host(options + "call Encryption abc");
    ASSERT_TRUE(run.finished) << options << "the box was left open";
    EXPECT_EQ(run.exitCode, 0u) << run.errors;
    EXPECT_TRUE(Contains(run.output, "--- message box \"" + GbkToUtf8(messages::kNoticeCaption) +
                                         "\", no icon, 1 button ---\n" +
                                         GbkToUtf8(messages::kParameterNotice) + "\n--- answered OK ---\n"))
        << run.output;
    EXPECT_TRUE(Contains(run.output, "result: (nothing written)\n")) << run.output;
  }
}

TEST(PluginHost, WaitForBoxesLeavesTheBoxToAPerson) {
  ChildRun run = HostWithAPerson("call Encryption abc");
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0u) << run.errors;
  ASSERT_EQ(run.boxes.size(), 1u) << "the person saw no box";
  EXPECT_EQ(run.boxes[0].text, messages::kParameterNotice);
  EXPECT_FALSE(Contains(run.output, "--- message box")) << run.output;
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

// Readable output: what a terminal cannot show becomes \xNN, a backslash
// \\, whole GBK characters stay. The parameter text line shows the file's
// bytes as they are.
TEST(PluginHost, ReadableOutputEscapesBytesThatAreNotText) {
  const struct {
    std::string bytes, shown;
  } cases[] = {
      {"a\x01"
       "b\x1B"
       "c\x7F",
       "a\\x01b\\x1Bc\\x7F"},
      {"\t\r\n", "\\x09\\x0D\\x0A"},
      {"x\\x41\\", "x\\\\x41\\\\"},
      {kChinese, GbkToUtf8(kChinese)},
      {"\xA1\xA1"
       "end",
       GbkToUtf8("\xA1\xA1") + "end"},  // the full-width space is text
      {"\x80\xFF"
       "ok",
       "\\x80\\xFFok"},            // no GBK character starts with these
      {"x\xD6", "x\\xD6"},         // a lead byte without its trail byte
      {"\xD6\x0A", "\\xD6\\x0A"},  // and with one GBK does not take
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    ParameterFile file(c.bytes);
    ChildRun run = Host(file.Option() + " call Orvak_GetDate");
    EXPECT_EQ(run.exitCode, 0u) << run.errors;
    EXPECT_TRUE(Contains(run.output, "parameter text: " + c.shown + "\n")) << run.output;
  }
}

TEST(PluginHost, ResultsWithControlBytesAreEscapedExceptInHexAndTextOnly) {
  const std::string plain =
      "A\x01"
      "B\x1B"
      "C";
  ChildRun sealed = Host("--text-only encrypt " + plain + " key");
  ASSERT_EQ(sealed.exitCode, 0u) << sealed.errors;
  std::string cipherText = FirstLine(sealed.output);
  ASSERT_FALSE(cipherText.empty());
  EXPECT_EQ(Host("decrypt " + cipherText + " key").output, "result: A\\x01B\\x1BC\n");
  EXPECT_EQ(Host("--hex --text-only decrypt " + cipherText + " key").output, "41 01 42 1B 43\n");
  EXPECT_EQ(Host("--text-only decrypt " + cipherText + " key").output, plain + "\n");
}

TEST(PluginHost, ParameterFileGivesTheTextExactly) {
  // "a,b,c,中文" and the line end an editor adds: nothing is removed.
  ParameterFile file(std::string("a,b,c,") + kChinese + "\r\n");
  ChildRun run = Host("--hex " + file.Option() + " call Orvak_GetDate");
  EXPECT_EQ(run.exitCode, 0u) << run.errors;
  EXPECT_TRUE(Contains(run.output, "parameter text: 61 2C 62 2C 63 2C D6 D0 CE C4 0D 0A\n")) << run.output;
}

TEST(PluginHost, ParameterFileCarriesTextsLongerThanACommandLine) {
  // 40,000 bytes of text, and a cipher text of some 61,000 characters.
  std::string text;
  while (text.size() < 40000) text += std::string(kChinese) + " text 123 ";
  ParameterFile plain(text + ",key");
  ChildRun sealed = Host("--text-only " + plain.Option() + " call Encryption");
  ASSERT_EQ(sealed.exitCode, 0u) << sealed.errors;
  std::string cipherText = escaped_base64::Unescape(FirstLine(sealed.output));
  ASSERT_GT(cipherText.size(), 60000u);

  ParameterFile cipher(cipherText + ",key");
  ChildRun opened = Host("--hex --text-only " + cipher.Option() + " call Decryption");
  ASSERT_EQ(opened.exitCode, 0u) << opened.errors;
  // Trimmed: the text's last space goes.
  EXPECT_EQ(opened.output, hex_text::ToSpacedHex(text.substr(0, text.size() - 1)) + "\n");
}

TEST(PluginHost, ParameterFileAndHexArgumentMistakesAreUsageErrors) {
  ParameterFile withNul(std::string("ab\0cd,key", 9));
  ParameterFile fine("text,key");
  const struct {
    std::string arguments, says;
  } cases[] = {
      {withNul.Option() + " call Encryption", "NUL byte at offset 2"},
      {"--parameter-file no-such-file.txt call Encryption",
       "cannot read the parameter file no-such-file.txt"},
      {fine.Option() + " call Encryption more", "not both"},
      {fine.Option() + " encrypt a b", "for the call action only"},
      {"--parameter-file", "lacks its value"},
      {"--hex-arguments call Orvak_GetDate 616", "is not pairs of hex digits"},
      {"--hex-arguments encrypt 6g 6b", "is not pairs of hex digits"},
      {"--hex-arguments decrypt 610062 6b", "holds a NUL byte"},
      {"--hex-arguments list", "for the call, encrypt and decrypt actions only"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    ChildRun run = Host(c.arguments);
    EXPECT_EQ(run.exitCode, 2u);
    EXPECT_TRUE(Contains(run.errors, c.says)) << run.errors;
    EXPECT_FALSE(Contains(run.output, "result:")) << "the command ran: " << run.output;
  }
}

// Bytes that a command line in code page 936 cannot carry, such as a lone
// lead byte, in the text and in the key.
TEST(PluginHost, HexArgumentsGiveTheBytesExactly) {
  ChildRun joined = Host("--hex --hex-arguments call Orvak_GetDate 61d6 \"80 2C\" \"\"");
  EXPECT_EQ(joined.exitCode, 0u) << joined.errors;
  EXPECT_TRUE(Contains(joined.output, "parameter text: 61 D6 2C 80 2C 2C\n")) << joined.output;

  ChildRun sealed = Host("--text-only --hex-arguments encrypt 61D6 D6");
  ASSERT_EQ(sealed.exitCode, 0u) << sealed.errors;
  std::string cipherText = FirstLine(sealed.output);
  ChildRun opened = Host("--hex --text-only --hex-arguments decrypt " + hex_text::ToHex(cipherText) + " D6");
  EXPECT_EQ(opened.exitCode, 0u) << opened.errors;
  EXPECT_EQ(opened.output, "61 D6\n");
}

}  // namespace
