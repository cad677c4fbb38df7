// Encryption when the stream component loses the text: run only where every
// conversion comes back empty (the component disabled, not registered, or
// the stand-in told to refuse "Read"). A text that is not empty must not
// turn into the cipher text of the empty text: the call delivers the empty
// text and returns 0, silently. An empty text (",key") is enciphered as
// before.
#include <gtest/gtest.h>

#include <string>

#include "host/messages.h"
#include "tests/support/escaped_base64.h"
#include "tests/win32/crypto_commands_fixture.h"
#include "tests/win32/plugin_call.h"

namespace {

using plugin_under_test::CallResult;
using plugin_under_test::Plugin;

// "你好", "中文密钥"
const std::string kNihao = "\xC4\xE3\xBA\xC3";
const std::string kChineseKey = "\xD6\xD0\xCE\xC4\xC3\xDC\xD4\xBF";

using LostText = CryptoCommandsFixture;

// The empty text and its NUL, 0 returned, nothing else written or shown.
void ExpectFailureReported(const CallResult& call) {
  EXPECT_EQ(call.delivered, "");
  EXPECT_FALSE(call.untouched) << "the NUL of the empty text was not written";
  EXPECT_TRUE(call.nothingPastNul) << "bytes written after the NUL";
  EXPECT_FALSE(call.returnedBuffer);
  EXPECT_FALSE(call.returnedOther);
  EXPECT_TRUE(call.boxes.empty()) << "a box was shown";
}

TEST_F(LostText, EncryptionOfALostTextDeliversTheEmptyTextAndReturnsZero) {
  std::string longText;
  for (int i = 0; i < 500; ++i) longText += kNihao + "text ";
  const std::string cases[] = {
      "hello,key",
      kNihao + "," + kChineseKey,  // GBK text and key
      " ,key",                     // a space is a text too
      "text,,x",                   // the empty key
      "a,b,c",                     // pieces after the second do not matter
      longText + ",key",
  };
  for (const auto& parameters : cases) {
    SCOPED_TRACE(parameters.substr(0, 40));
    ExpectFailureReported(Encrypt(parameters));
  }
}

TEST_F(LostText, EncryptionOfTheEmptyTextStillDeliversItsCipherText) {
  for (const std::string& key : {std::string("key"), kChineseKey}) {
    SCOPED_TRACE(key);
    CallResult call = Encrypt("," + key);
    EXPECT_TRUE(call.returnedBuffer);
    EXPECT_TRUE(call.boxes.empty());
    EXPECT_TRUE(call.nothingPastNul);
    // The conversion gave nothing, so the empty text was enciphered.
    EXPECT_EQ(escaped_base64::Unescape(call.delivered), DirectEncrypt("", key));
    EXPECT_EQ(call.delivered.size(), 16u) << call.delivered;  // 12 Base64 characters, "==" escaped
  }
}

TEST_F(LostText, DecryptionOfALostTextAlsoReturnsZero) {
  std::string cipherText = DirectEncrypt(std::string("\xEF\xBB\xBF") + "abc", "key");
  for (const std::string& parameters : {cipherText + ",key", std::string("x,y")}) {
    SCOPED_TRACE(parameters);
    ExpectFailureReported(Decrypt(parameters));
  }
}

TEST_F(LostText, TooFewPiecesStillShowTheNotice) {
  for (const CommandRecord* command : {encryption_, decryption_}) {
    SCOPED_TRACE(command->CommandName);
    CallResult call = plugin_under_test::Call(command->Handler, "hello");
    EXPECT_TRUE(call.returnedBuffer);
    EXPECT_TRUE(call.untouched);
    ASSERT_EQ(call.boxes.size(), 1u);
    EXPECT_EQ(call.boxes[0].text, messages::kParameterNotice);
  }
}

}  // namespace
