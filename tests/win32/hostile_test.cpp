// Hostile and large input through the plugin itself, under Wine: parameter
// texts of 16 MiB, texts of nothing but commas or "?", lone GBK lead bytes
// at every position, bytes that are not GBK, cipher texts that decipher to
// invalid UTF-8, and 1 MiB through both direct exports and both commands.
//
// What re-encoding may change is what the code pages themselves change:
// the platform's own conversions serve as the oracle for that. Everything
// else must come back exactly. (The time these calls take, 1 KiB against
// 1 MiB: bench/commands_bench.cpp.)
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/escaped_base64.h"
#include "tests/win32/code_pages.h"
#include "tests/win32/plugin_call.h"

namespace {

using escaped_base64::IsEscapedBase64;
using escaped_base64::Unescape;
using plugin_under_test::Call;
using plugin_under_test::CallResult;
using plugin_under_test::Plugin;

constexpr std::size_t kMiB = 1 << 20;
constexpr char kKey[] = "\xC3\xDC\xD4\xBF";  // "密钥"
// "按键无法正常接收参数#3861"
constexpr char kParameterNotice[] =
    "\xB0\xB4\xBC\xFC\xCE\xDE\xB7\xA8\xD5\xFD\xB3\xA3\xBD\xD3\xCA\xD5\xB2\xCE\xCA\xFD"
    "#3861";

// Whether the text's last byte starts a character (0x81 or above) that has
// no second byte, walking whole characters from the start; 0x80, the euro
// sign, is a character by itself.
bool EndsInLoneLeadByte(const std::string& text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (static_cast<unsigned char>(text[pos]) <= 0x80) {
      ++pos;
    } else if (pos + 1 == text.size()) {
      return true;
    } else {
      pos += 2;
    }
  }
  return false;
}

class HostileInput : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(plugin_.Loaded()) << "Kestu.dll beside the test";
    encryption_ = plugin_.HandlerOf(plugin_under_test::kEncryptionIndex);
    decryption_ = plugin_.HandlerOf(plugin_under_test::kDecryptionIndex);
    ASSERT_TRUE(encryption_ && decryption_);
  }

  // The buffer holds the longest result the text can give, unless told.
  CallResult Encryption(const std::string& parameters, std::size_t bufferSize = 0) {
    return Call(encryption_, parameters.c_str(),
                bufferSize ? bufferSize : plugin_under_test::ResultRoom(parameters.size()));
  }
  // A Decryption result is never longer than its parameter text.
  CallResult Decryption(const std::string& parameters) {
    return Call(decryption_, parameters.c_str(), parameters.size() + 64);
  }
  std::string Encrypt(const std::string& text, const std::string& key) const {
    return plugin_under_test::DirectEncrypt(plugin_, text, key);
  }
  std::string Decrypt(const std::string& text, const std::string& key) const {
    return plugin_under_test::DirectDecrypt(plugin_, text, key);
  }
  // Encryption of the text, then Decryption of its unescaped result; both
  // must deliver, and the cipher text must have the delivered form.
  std::string RoundTrip(const std::string& text, const std::string& key) {
    CallResult encrypted = Encryption(text + "," + key);
    EXPECT_TRUE(encrypted.returnedBuffer);
    EXPECT_TRUE(encrypted.nothingPastNul);
    EXPECT_TRUE(IsEscapedBase64(encrypted.delivered)) << encrypted.delivered;
    CallResult decrypted = Decryption(Unescape(encrypted.delivered) + "," + key);
    EXPECT_TRUE(decrypted.nothingPastNul);
    EXPECT_TRUE(decrypted.BoxTexts().empty());
    return decrypted.delivered;
  }
  // What GBK to UTF-8 and back gives for the text, by the platform.
  static std::string GbkThroughUtf8(const std::string& text) {
    return code_pages::Recode(code_pages::Recode(text, code_pages::kGbk, CP_UTF8), CP_UTF8, code_pages::kGbk);
  }

  Plugin plugin_;
  CommandHandler encryption_ = nullptr, decryption_ = nullptr;
};

TEST_F(HostileInput, SixteenMebibyteParameterTexts) {
  const std::string bigKey(16 * kMiB, 'k');
  // A 16 MiB key: both commands use all of it, the same way.
  CallResult encrypted = Encryption("abc," + bigKey, 4096);
  ASSERT_TRUE(encrypted.returnedBuffer);
  CallResult decrypted = Decryption(Unescape(encrypted.delivered) + "," + bigKey);
  EXPECT_EQ(decrypted.delivered, "abc");
  // One key byte less is another key.
  EXPECT_NE(Decryption(Unescape(encrypted.delivered) + "," + bigKey.substr(1)).delivered, "abc");

  // 16 MiB of commas: an empty text under an empty key, the rest ignored.
  const std::string commas(16 * kMiB, ',');
  CallResult onlyCommas = Encryption(commas, 4096);
  EXPECT_TRUE(onlyCommas.returnedBuffer);
  EXPECT_EQ(onlyCommas.delivered, Encryption(",,").delivered);
  CallResult commasDecrypted = Decryption(commas);
  EXPECT_EQ(commasDecrypted.returned, nullptr);
  EXPECT_EQ(commasDecrypted.delivered, "");

  // 16 MiB of "?": all of them are removed before deciphering.
  CallResult questionMarks = Decryption(std::string(16 * kMiB, '?') + "," + kKey);
  EXPECT_EQ(questionMarks.returned, nullptr);
  EXPECT_EQ(questionMarks.delivered, "");
  EXPECT_TRUE(questionMarks.nothingPastNul);

  // 16 MiB of "\x81," pairs: every comma is a second byte, so one piece.
  std::string pairs;
  for (std::size_t i = 0; i < 8 * kMiB; ++i) pairs += "\x81,";
  for (CommandHandler handler : {encryption_, decryption_}) {
    CallResult onePiece = Call(handler, pairs.c_str(), 256);
    EXPECT_TRUE(onePiece.returnedBuffer);
    EXPECT_TRUE(onePiece.untouched);
    EXPECT_EQ(onePiece.BoxTexts(), std::vector<std::string>{kParameterNotice});
  }
}

TEST_F(HostileInput, OnlyCommasAndOnlyQuestionMarks) {
  struct Case {
    const char* parameters;
    bool notice;  // fewer than two pieces
  } cases[] = {{",", true},    {",,", false},  {",,,,,,", false},    {"?", true},
               {"????", true}, {"?,?", false}, {"????,????", false}, {"?,", true}};
  const std::string emptyUnderEmptyKey = Encryption(",,").delivered;
  for (const auto& c : cases) {
    CallResult decrypted = Decryption(c.parameters);
    CallResult encrypted = Encryption(c.parameters);
    if (c.notice) {
      for (const CallResult* call : {&decrypted, &encrypted}) {
        EXPECT_TRUE(call->returnedBuffer) << c.parameters;
        EXPECT_TRUE(call->untouched) << c.parameters;
        EXPECT_EQ(call->BoxTexts(), std::vector<std::string>{kParameterNotice}) << c.parameters;
      }
      continue;
    }
    // Piece 1 holds no Base64 character once every "?" is gone: empty, 0.
    EXPECT_EQ(decrypted.returned, nullptr) << c.parameters;
    EXPECT_EQ(decrypted.delivered, "") << c.parameters;
    EXPECT_TRUE(decrypted.BoxTexts().empty()) << c.parameters;
    EXPECT_TRUE(encrypted.returnedBuffer) << c.parameters;
    EXPECT_TRUE(IsEscapedBase64(encrypted.delivered)) << c.parameters;
    if (c.parameters[0] == ',') {
      EXPECT_EQ(encrypted.delivered, emptyUnderEmptyKey) << c.parameters;
    }
  }
  // As plain text and key, "?" is kept like any other character.
  EXPECT_EQ(RoundTrip("???", "???"), "???");
  EXPECT_EQ(RoundTrip("?", "?"), "?");
}

TEST_F(HostileInput, LoneLeadByteAtEveryPositionOfADecryption) {
  const std::string kPlain = "\xB2\xE2\xCA\xD4 text";  // "测试 text"
  const std::string cipher = Unescape(Encryption(kPlain + "," + kKey).delivered);
  const std::string parameters = cipher + "," + kKey;
  for (std::size_t at = 0; at <= parameters.size(); ++at) {
    std::string hostileText = parameters;
    hostileText.insert(at, "\x81");
    CallResult decrypted = Decryption(hostileText);
    EXPECT_TRUE(decrypted.returnedBuffer || decrypted.returned == nullptr) << at;
    if (at == cipher.size()) {
      // It takes the comma as its second byte: one piece, the notice.
      EXPECT_TRUE(decrypted.untouched) << at;
      EXPECT_EQ(decrypted.BoxTexts(), std::vector<std::string>{kParameterNotice}) << at;
    } else if (at < cipher.size()) {
      // Not UTF-8: it comes out of the conversion as "?", which is removed.
      EXPECT_EQ(decrypted.delivered, kPlain) << at;
      EXPECT_TRUE(decrypted.BoxTexts().empty()) << at;
    } else {
      // Part of the key: another key.
      EXPECT_NE(decrypted.delivered, kPlain) << at;
      EXPECT_TRUE(decrypted.nothingPastNul) << at;
    }
  }
}

TEST_F(HostileInput, LoneLeadBytesAndBytesThatAreNotGbkInPlainText) {
  // Lead bytes without a proper second byte, and bytes no GBK character
  // starts with; each inserted everywhere into a short text.
  const std::string kBase = "ab 12";
  for (const char* odd : {"\x81", "\xFE", "\x80", "\xFF", "\x81\x7F", "\xA1\xFF"}) {
    for (std::size_t at = 0; at <= kBase.size(); ++at) {
      std::string text = kBase;
      text.insert(at, odd);
      // Direct exports: no re-encoding, so every byte comes back.
      std::string cipher = Encrypt(text, text);
      EXPECT_EQ(Decrypt(cipher, text), text);
      if (EndsInLoneLeadByte(text)) {
        // It takes the comma after it: one piece, the notice.
        CallResult encrypted = Encryption(text + "," + kKey);
        EXPECT_TRUE(encrypted.untouched) << at;
        EXPECT_EQ(encrypted.BoxTexts(), std::vector<std::string>{kParameterNotice}) << at;
        continue;
      }
      // Commands: exactly what the code pages make of it, trimmed.
      std::string expected = GbkThroughUtf8(text);
      while (!expected.empty() && expected.back() == ' ') expected.pop_back();
      EXPECT_EQ(RoundTrip(text, kKey), expected) << at;
    }
  }
}

TEST_F(HostileInput, EveryByteThroughTheDirectExports) {
  std::string everyByte;
  for (int b = 1; b < 256; ++b) everyByte += static_cast<char>(b);
  EXPECT_EQ(Decrypt(Encrypt(everyByte, everyByte), everyByte), everyByte);
  EXPECT_EQ(Decrypt(Encrypt(everyByte, ""), ""), everyByte);
}

TEST_F(HostileInput, CipherTextThatDeciphersToInvalidUtf8) {
  // Made with the bare cipher, so no byte-order mark and no conversion.
  const char* invalid[] = {"ok\xFFok", "\xC3(", "\xED\xA0\x80x", "\x80\x80", "ab\xF0\x9F", "\xFE\xFF"};
  for (const char* bytes : invalid) {
    std::string cipher = Encrypt(bytes, kKey);
    CallResult decrypted = Decryption(cipher + "," + kKey);
    std::string expected = code_pages::Recode(bytes, CP_UTF8, code_pages::kGbk);
    EXPECT_EQ(decrypted.delivered, expected) << bytes;
    EXPECT_NE(expected.find('?'), std::string::npos) << "the platform marks the broken sequence";
    EXPECT_TRUE(decrypted.returnedBuffer) << bytes;
    EXPECT_TRUE(decrypted.nothingPastNul) << bytes;
  }
}

// A GBK text of about the given size: Chinese characters, ASCII and a few
// symbols, with no space at either end.
std::string LargeGbkText(std::size_t size) {
  static const std::string kPattern = "\xB2\xE2\xCA\xD4text+/=\xC3\xDC\xD4\xBF 42,";
  std::string text;
  while (text.size() + kPattern.size() <= size) text += kPattern;
  text.back() = '.';
  return text;
}

TEST_F(HostileInput, OneMebibyteThroughBothExportsAndBothCommands) {
  for (std::size_t size : {std::size_t{1024}, kMiB}) {
    // Commas would cut the command's text: the commands get it without.
    std::string text = LargeGbkText(size);
    std::string commandText = text;
    std::replace(commandText.begin(), commandText.end(), ',', ';');
    std::string cipher = Encrypt(text, kKey);
    ASSERT_TRUE(Decrypt(cipher, kKey) == text) << "direct exports, " << text.size() << " bytes";

    CallResult encrypted = Encryption(commandText + "," + kKey);
    ASSERT_TRUE(encrypted.returnedBuffer);
    ASSERT_TRUE(encrypted.nothingPastNul) << "the buffer held what Encryption wrote";
    ASSERT_TRUE(IsEscapedBase64(encrypted.delivered));
    CallResult decrypted = Decryption(Unescape(encrypted.delivered) + "," + kKey);
    ASSERT_TRUE(decrypted.delivered == commandText) << "commands, " << text.size() << " bytes";
  }
}

}  // namespace
