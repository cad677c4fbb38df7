// Hostile and large input through the plugin itself, under Wine: parameter
// texts of 16 MiB, texts of nothing but commas or "?", lone GBK lead bytes
// at every position, bytes that are not GBK, cipher texts that decipher to
// invalid UTF-8, and 1 MiB through both direct exports and both commands.
//
// What re-encoding may change is what the code pages themselves change:
// the platform's own conversions serve as the oracle for that. Everything
// else must come back exactly.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "tests/win32/hostile_plugin.h"

namespace {

using hostile::CallResult;
using hostile::Plugin;

constexpr std::size_t kMiB = 1 << 20;
constexpr char kKey[] = "\xC3\xDC\xD4\xBF";  // "密钥"

// Whether the text's last byte starts a character (0x80 or above) that has
// no second byte, walking whole characters from the start.
bool EndsInLoneLeadByte(const std::string& text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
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
  void SetUp() override { ASSERT_TRUE(plugin_.Loaded()) << "Kestu.dll beside the test"; }

  // The buffer holds the longest result the text can give, unless told.
  CallResult Encryption(const std::string& parameters, std::size_t bufferSize = 0) {
    return Plugin::Call(plugin_.Encryption(), parameters,
                        bufferSize ? bufferSize : hostile::EncryptionBufferSize(parameters.size()));
  }
  CallResult Decryption(const std::string& parameters) {
    return Plugin::Call(plugin_.Decryption(), parameters, parameters.size() + 64);
  }
  // Encryption of the text, then Decryption of its unescaped result; both
  // must deliver, and the cipher text must have the delivered form.
  std::string RoundTrip(const std::string& text, const std::string& key) {
    CallResult encrypted = Encryption(text + "," + key);
    EXPECT_TRUE(encrypted.returnedBuffer);
    EXPECT_TRUE(encrypted.nothingPastNul);
    EXPECT_TRUE(hostile::IsEscapedBase64(encrypted.delivered)) << encrypted.delivered;
    CallResult decrypted = Decryption(hostile::Unescape(encrypted.delivered) + "," + key);
    EXPECT_TRUE(decrypted.nothingPastNul);
    EXPECT_TRUE(decrypted.BoxTexts().empty());
    return decrypted.delivered;
  }
  // What GBK to UTF-8 and back gives for the text, by the platform.
  static std::string GbkThroughUtf8(const std::string& text) {
    return hostile::Recode(hostile::Recode(text, 936, CP_UTF8), CP_UTF8, 936);
  }

  Plugin plugin_;
};

TEST_F(HostileInput, SixteenMebibyteParameterTexts) {
  const std::string bigKey(16 * kMiB, 'k');
  // A 16 MiB key: both commands use all of it, the same way.
  CallResult encrypted = Encryption("abc," + bigKey, 4096);
  ASSERT_TRUE(encrypted.returnedBuffer);
  CallResult decrypted = Decryption(hostile::Unescape(encrypted.delivered) + "," + bigKey);
  EXPECT_EQ(decrypted.delivered, "abc");
  // One key byte less is another key.
  EXPECT_NE(Decryption(hostile::Unescape(encrypted.delivered) + "," + bigKey.substr(1)).delivered, "abc");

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
  for (auto handler : {plugin_.Encryption(), plugin_.Decryption()}) {
    CallResult onePiece = Plugin::Call(handler, pairs, 256);
    EXPECT_TRUE(onePiece.returnedBuffer);
    EXPECT_TRUE(onePiece.untouched);
    EXPECT_EQ(onePiece.BoxTexts(), std::vector<std::string>{hostile::kParameterNotice});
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
        EXPECT_EQ(call->BoxTexts(), std::vector<std::string>{hostile::kParameterNotice}) << c.parameters;
      }
      continue;
    }
    // Piece 1 holds no Base64 character once every "?" is gone: empty, 0.
    EXPECT_EQ(decrypted.returned, nullptr) << c.parameters;
    EXPECT_EQ(decrypted.delivered, "") << c.parameters;
    EXPECT_TRUE(decrypted.BoxTexts().empty()) << c.parameters;
    EXPECT_TRUE(encrypted.returnedBuffer) << c.parameters;
    EXPECT_TRUE(hostile::IsEscapedBase64(encrypted.delivered)) << c.parameters;
    if (c.parameters[0] == ',') {
      EXPECT_EQ(encrypted.delivered, emptyUnderEmptyKey) << c.parameters;
    }
  }
  // As plain text and key, "?" is kept like any other character.
  EXPECT_EQ(RoundTrip("???", "???"), "???");
  EXPECT_EQ(RoundTrip("?", "?"), "?");
}

TEST_F(HostileInput, LoneLeadByteAtEveryPositionOfADecryption) {
  const std::string plain = "\xB2\xE2\xCA\xD4 text";  // "测试 text"
  const std::string cipher = hostile::Unescape(Encryption(plain + "," + kKey).delivered);
  const std::string parameters = cipher + "," + kKey;
  for (std::size_t at = 0; at <= parameters.size(); ++at) {
    std::string hostileText = parameters;
    hostileText.insert(at, "\x81");
    CallResult decrypted = Decryption(hostileText);
    EXPECT_TRUE(decrypted.returnedBuffer || decrypted.returned == nullptr) << at;
    if (at == cipher.size()) {
      // It takes the comma as its second byte: one piece, the notice.
      EXPECT_TRUE(decrypted.untouched) << at;
      EXPECT_EQ(decrypted.BoxTexts(), std::vector<std::string>{hostile::kParameterNotice}) << at;
    } else if (at < cipher.size()) {
      // Not UTF-8: it comes out of the conversion as "?", which is removed.
      EXPECT_EQ(decrypted.delivered, plain) << at;
      EXPECT_TRUE(decrypted.BoxTexts().empty()) << at;
    } else {
      // Part of the key: another key.
      EXPECT_NE(decrypted.delivered, plain) << at;
      EXPECT_TRUE(decrypted.nothingPastNul) << at;
    }
  }
}

TEST_F(HostileInput, LoneLeadBytesAndBytesThatAreNotGbkInPlainText) {
  // Lead bytes without a proper second byte, and bytes no GBK character
  // starts with; each inserted everywhere into a short text.
  const std::string base = "ab 12";
  for (const char* odd : {"\x81", "\xFE", "\x80", "\xFF", "\x81\x7F", "\xA1\xFF"}) {
    for (std::size_t at = 0; at <= base.size(); ++at) {
      std::string text = base;
      text.insert(at, odd);
      // Direct exports: no re-encoding, so every byte comes back.
      std::string cipher = plugin_.Encrypt(text, text);
      EXPECT_EQ(plugin_.Decrypt(cipher, text), text);
      if (EndsInLoneLeadByte(text)) {
        // It takes the comma after it: one piece, the notice.
        CallResult encrypted = Encryption(text + "," + kKey);
        EXPECT_TRUE(encrypted.untouched) << at;
        EXPECT_EQ(encrypted.BoxTexts(), std::vector<std::string>{hostile::kParameterNotice}) << at;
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
  EXPECT_EQ(plugin_.Decrypt(plugin_.Encrypt(everyByte, everyByte), everyByte), everyByte);
  EXPECT_EQ(plugin_.Decrypt(plugin_.Encrypt(everyByte, ""), ""), everyByte);
}

TEST_F(HostileInput, CipherTextThatDeciphersToInvalidUtf8) {
  // Made with the bare cipher, so no byte-order mark and no conversion.
  const char* invalid[] = {"ok\xFFok", "\xC3(", "\xED\xA0\x80x", "\x80\x80", "ab\xF0\x9F", "\xFE\xFF"};
  for (const char* bytes : invalid) {
    std::string cipher = plugin_.Encrypt(bytes, kKey);
    CallResult decrypted = Decryption(cipher + "," + kKey);
    std::string expected = hostile::Recode(bytes, CP_UTF8, 936);
    EXPECT_EQ(decrypted.delivered, expected) << bytes;
    EXPECT_NE(expected.find('?'), std::string::npos) << "the platform marks the broken sequence";
    EXPECT_TRUE(decrypted.returnedBuffer) << bytes;
    EXPECT_TRUE(decrypted.nothingPastNul) << bytes;
  }
}

// A GBK text of about the given size: Chinese characters, ASCII and a few
// symbols, with no space at either end.
std::string LargeGbkText(std::size_t size) {
  static const std::string pattern = "\xB2\xE2\xCA\xD4text+/=\xC3\xDC\xD4\xBF 42,";
  std::string text;
  while (text.size() + pattern.size() <= size) text += pattern;
  text.back() = '.';
  return text;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST_F(HostileInput, OneMebibyteThroughBothExportsAndBothCommands) {
  double perByte[4][2] = {};
  const char* names[4] = {"DES standard encrypt", "DES standard decrypt", "Encryption", "Decryption"};
  // The first round warms the components up and is not counted.
  const std::size_t sizes[3] = {1024, 1024, kMiB};
  for (int round = 0; round < 3; ++round) {
    const int s = round == 0 ? 0 : round - 1;
    // Commas would cut the command's text: the commands get it without.
    std::string text = LargeGbkText(sizes[round]);
    std::string commandText = text;
    std::replace(commandText.begin(), commandText.end(), ',', ';');
    auto start = std::chrono::steady_clock::now();
    std::string cipher = plugin_.Encrypt(text, kKey);
    double encrypt = SecondsSince(start);
    start = std::chrono::steady_clock::now();
    std::string back = plugin_.Decrypt(cipher, kKey);
    double decrypt = SecondsSince(start);
    ASSERT_TRUE(back == text) << "direct exports, " << text.size() << " bytes";

    std::string parameters = commandText + "," + kKey;
    CallResult encrypted = Encryption(parameters);
    double encryption = encrypted.seconds;
    ASSERT_TRUE(encrypted.returnedBuffer);
    ASSERT_TRUE(encrypted.nothingPastNul) << "the buffer held what Encryption wrote";
    ASSERT_TRUE(hostile::IsEscapedBase64(encrypted.delivered));
    std::string decryptionParameters = hostile::Unescape(encrypted.delivered) + "," + kKey;
    CallResult decrypted = Decryption(decryptionParameters);
    double decryption = decrypted.seconds;
    ASSERT_TRUE(decrypted.delivered == commandText) << "commands, " << text.size() << " bytes";

    double seconds[4] = {encrypt, decrypt, encryption, decryption};
    for (int i = 0; i < 4 && round > 0; ++i) {
      perByte[i][s] = seconds[i] / static_cast<double>(text.size());
      std::printf("%s, %zu bytes: %.3f s, %.2f us a byte\n", names[i], text.size(), seconds[i],
                  perByte[i][s] * 1e6);
    }
  }
  for (int i = 0; i < 4; ++i)
    std::printf("%s: 1 MiB costs %.2f times the 1 KiB cost a byte\n", names[i],
                perByte[i][1] / perByte[i][0]);
}

}  // namespace
