// The Encryption and Decryption commands through the plugin's registry, with
// the stand-in stream component doing the re-encoding (and, in the
// WithoutStream cases, with no usable component at all).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/messages.h"
#include "tests/support/escaped_base64.h"
#include "tests/win32/charset_converter_recorder.h"
#include "tests/win32/code_pages.h"
#include "tests/win32/crypto_commands_fixture.h"
#include "tests/win32/plugin_call.h"

namespace {

using code_pages::GbkToUtf8;
using escaped_base64::IsEscapedBase64;
using escaped_base64::Unescape;
using plugin_under_test::CallResult;
using plugin_under_test::Plugin;

// The UTF-8 byte-order mark, expected in front of the converted text before it is enciphered.
const std::string kMark = "\xEF\xBB\xBF";
// "你好", "中文密钥", "中"
const std::string kNihao = "\xC4\xE3\xBA\xC3";
const std::string kChineseKey = "\xD6\xD0\xCE\xC4\xC3\xDC\xD4\xBF";
const std::string kZhong = "\xD6\xD0";
const std::string kFullWidthSpace = "\xA1\xA1";

// Padding adds 1 to 8 bytes, so a whole block is added when the text already fills its blocks;
// Base64 then turns each started group of 3 bytes into 4 characters. "hello" with its mark is 8
// bytes, which gives 16 enciphered bytes and 24 characters.
std::size_t CipherTextLength(std::size_t plainBytes) {
  std::size_t cipherBytes = 8 * (plainBytes / 8 + 1);
  return 4 * ((cipherBytes + 2) / 3);
}

class CryptoCommands : public CryptoCommandsFixture {
 protected:
  // The unescaping matters because Decryption does not undo escapes itself. The text must hold no
  // separating comma and must not end in a lone lead byte, which would take the comma added here.
  std::string EncryptedText(const std::string& text, const std::string& key) {
    return Unescape(Encrypt(text + "," + key).delivered);
  }
};

void ExpectPlainDelivery(const CallResult& call) {
  EXPECT_TRUE(call.boxes.empty());
  EXPECT_TRUE(call.nothingPastNul) << "bytes written after the result's NUL";
}

TEST_F(CryptoCommands, RegistryListsBothCommandsFirst) {
  // The fixture fetches the records by index, so this also ties each index to the command the
  // other tests expect there.
  EXPECT_STREQ(encryption_->CommandName, "Encryption");
  EXPECT_STREQ(encryption_->CommandPrototype, "Encryption(a,b)");
  EXPECT_EQ(encryption_->ParameterCount, 2);
  EXPECT_STREQ(decryption_->CommandName, "Decryption");
  EXPECT_STREQ(decryption_->CommandPrototype, "Decryption(a,b)");
  EXPECT_EQ(decryption_->ParameterCount, 2);
}

TEST_F(CryptoCommands, FewerThanTwoPiecesShowTheNoticeOnceAndLeaveTheBuffer) {
  // "," is one empty piece; in "abc\xD6," the lead byte takes the comma.
  const char* texts[] = {nullptr, "", "abc", "abc,", "text,", "\xD6\xD0", ",", "abc\xD6,"};
  for (const auto* command : {encryption_, decryption_}) {
    for (const char* text : texts) {
      SCOPED_TRACE(std::string(command->CommandName) + " of " +
                   (text ? '"' + std::string(text) + '"' : "null"));
      CallResult call = Call(command, text);
      EXPECT_TRUE(call.returnedBuffer);
      // The handler returns the buffer's address here although it wrote nothing into it, so the
      // return value alone does not show that a result was delivered.
      EXPECT_TRUE(call.untouched);
      ASSERT_EQ(call.boxes.size(), 1u);
      EXPECT_EQ(call.boxes[0].caption, messages::kNoticeCaption);
      EXPECT_EQ(call.boxes[0].text, messages::kParameterNotice);
    }
  }
}

TEST_F(CryptoCommands, EncryptionDeliversEscapedCipherTextOfTheMarkedUtf8Text) {
  std::string longText;
  for (int i = 0; i < 200; ++i) longText += kNihao + " text ";
  const struct {
    std::string text, key;
  } cases[] = {
      {"hello", "key"},
      {kNihao, "key"},
      {"hello", kChineseKey},
      {kNihao + "," + "key", ""},  // piece 1 is kNihao, the key "key"
      {"", "key"},
      {"  spaced  ", "k"},
      {kFullWidthSpace + kZhong + kFullWidthSpace, "k"},
      {longText, kChineseKey},
  };
  for (const auto& c : cases) {
    // An empty key in the table means that the text field is already the whole parameter text; the
    // two lines below then supply the pieces expected from it.
    std::string parameters = c.text + (c.key.empty() ? "" : "," + c.key);
    SCOPED_TRACE(parameters.substr(0, 40));
    std::string text = c.key.empty() ? kNihao : c.text;
    std::string key = c.key.empty() ? "key" : c.key;
    CallResult call = Encrypt(parameters);
    ExpectPlainDelivery(call);
    EXPECT_TRUE(call.returnedBuffer);
    EXPECT_TRUE(IsEscapedBase64(call.delivered)) << call.delivered;
    std::string base64 = Unescape(call.delivered);
    // The expected text keeps its outer spaces, plain and full-width: Encryption does not trim.
    // The key goes into the cipher as its GBK bytes, without conversion.
    std::string utf8 = kMark + GbkToUtf8(text);
    EXPECT_EQ(base64.size(), CipherTextLength(utf8.size()));
    EXPECT_EQ(base64, DirectEncrypt(utf8, key));
  }
}

TEST_F(CryptoCommands, PiecesAfterTheSecondAreIgnored) {
  EXPECT_EQ(Encrypt("a,b,c").delivered, Encrypt("a,b").delivered);
  std::string cipherText = EncryptedText("plain", "b");
  EXPECT_EQ(Decrypt(cipherText + ",b,c").delivered, "plain");
}

TEST_F(CryptoCommands, AnEmptyKeyComesThroughAThirdPiece) {
  // The third piece is needed because "text," counts as one piece and would show the notice; with
  // "x" behind it, the empty second piece is kept as the key.
  CallResult call = Encrypt("text,,x");
  EXPECT_EQ(Unescape(call.delivered), DirectEncrypt(kMark + "text", ""));
  // Guards against the empty piece being skipped, which would make "x" the key.
  EXPECT_NE(call.delivered, Encrypt("text,x").delivered);
  EXPECT_EQ(Decrypt(Unescape(call.delivered) + ",,y").delivered, "text");
}

TEST_F(CryptoCommands, DecryptionGivesTheTextBackTrimmed) {
  std::string longText;
  for (int i = 0; i < 300; ++i) longText += kZhong + "a1";
  // Plain and full-width spaces are trimmed from both ends, while tabs and inner spaces stay. The
  // expected texts have no byte-order mark, although the enciphered ones start with it.
  const struct {
    std::string text, key, expected;
  } cases[] = {
      {"hello", "key", "hello"},
      {kNihao, "key", kNihao},
      {kNihao, kChineseKey, kNihao},
      {"  two words  ", "k", "two words"},
      {kFullWidthSpace + kZhong + " " + kFullWidthSpace, kChineseKey, kZhong},
      {"\ttab\t", "k", "\ttab\t"},
      {"12345678", "k", "12345678"},
      {longText, "key", longText},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    // No key in the table is empty, since a parameter text ending in the comma would be a single
    // piece and show the notice.
    CallResult call = Decrypt(EncryptedText(c.text, c.key) + "," + c.key);
    ExpectPlainDelivery(call);
    EXPECT_EQ(call.delivered, c.expected);
    EXPECT_TRUE(call.returnedBuffer);
  }
}

// 0x80 is the euro sign of code page 936, a character by itself: it takes
// neither the comma nor a space after it.
TEST_F(CryptoCommands, TheEuroSignIsACharacterOfItsOwn) {
  const std::string kEuro = "\x80";
  const std::string kPrice = "\xBC\xDB\xB8\xF1";  // "价格"
  // If 0x80 were taken as a lead byte, it would swallow the comma, leaving one piece and a notice
  // box, which the next check would catch.
  CallResult price = Encrypt(kPrice + kEuro + ",key");
  ExpectPlainDelivery(price);
  EXPECT_TRUE(price.returnedBuffer);
  EXPECT_EQ(Unescape(price.delivered), DirectEncrypt(kMark + GbkToUtf8(kPrice + kEuro), "key"));
  EXPECT_EQ(GbkToUtf8(kEuro), "\xE2\x82\xAC") << "the platform's code page 936 maps 0x80 to U+20AC";

  // The cipher text of "a€" under "k", as a server would send it.
  CallResult fromServer = Decrypt("9QzSpJc/HIw=,k");
  ExpectPlainDelivery(fromServer);
  EXPECT_EQ(fromServer.delivered, "a" + kEuro);
  EXPECT_TRUE(fromServer.returnedBuffer);

  // These catch a trim that pairs 0x80 with its neighbour. In 80 A1 A1, pairing 80 with the first
  // A1 would leave a lone A1, and the full-width space would not be recognised.
  const struct {
    std::string text, delivered;
  } cases[] = {
      {kEuro, kEuro},
      {kEuro + " ", kEuro},
      {" " + kEuro, kEuro},
      {kEuro + kFullWidthSpace, kEuro},
      {kEuro + kEuro + kEuro, kEuro + kEuro + kEuro},
      {kEuro + kZhong, kEuro + kZhong},
      {kPrice + kEuro, kPrice + kEuro},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    CallResult call = Decrypt(EncryptedText(c.text, "k") + ",k");
    ExpectPlainDelivery(call);
    EXPECT_EQ(call.delivered, c.delivered);
    EXPECT_TRUE(call.returnedBuffer);
  }
}

TEST_F(CryptoCommands, SpacesOnlyAndEmptyPlainTexts) {
  // A text that becomes empty by trimming is still delivered in the buffer, unlike the empty plain
  // text below.
  CallResult spaces = Decrypt(EncryptedText("   ", "k") + ",k");
  EXPECT_EQ(spaces.delivered, "");
  EXPECT_TRUE(spaces.returnedBuffer);

  // An empty first piece counts when another follows it, so this is a valid call, and padding and
  // mark make its cipher text non-empty.
  CallResult encryptedEmpty = Encrypt(",key");
  EXPECT_TRUE(encryptedEmpty.returnedBuffer);
  EXPECT_FALSE(encryptedEmpty.delivered.empty());
  CallResult empty = Decrypt(Unescape(encryptedEmpty.delivered) + ",key");
  ExpectPlainDelivery(empty);
  EXPECT_EQ(empty.delivered, "");
  // Neither the buffer nor any other address came back, so the handler returned null.
  EXPECT_FALSE(empty.returnedBuffer);
  EXPECT_FALSE(empty.returnedOther);
}

TEST_F(CryptoCommands, QuestionMarksAnywhereInTheCipherTextChangeNothing) {
  std::string cipherText = EncryptedText(kNihao + " and more text", "key");
  // Thai "ก" in UTF-8 (E0 B8 81) has no GBK form: it becomes "?" too. Not
  // at the end: its last byte would join the comma into one character.
  const std::string kThai = "\xE0\xB8\x81";
  // The cipher text is 32 characters: 3 bytes of mark, 6 for the two Chinese characters and 14 for
  // the rest make 23, padded to 24. Offsets 5 and 7 fall inside a Base64 group of four, 8 and 16
  // between groups.
  std::string withMarks[] = {
      "?" + cipherText,
      cipherText + "?",
      cipherText.substr(0, 5) + "?" + cipherText.substr(5),
      cipherText.substr(0, 7) + "???" + cipherText.substr(7, 9) + "?" + cipherText.substr(16) + "??",
      kThai + cipherText,
      cipherText.substr(0, 8) + kThai + cipherText.substr(8),
  };
  for (const auto& text : withMarks) {
    SCOPED_TRACE(text);
    CallResult call = Decrypt(text + ",key");
    EXPECT_EQ(call.delivered, kNihao + " and more text");
    EXPECT_TRUE(call.returnedBuffer);
  }
}

TEST_F(CryptoCommands, DecryptionReadsAPercentLiterally) {
  // 20 bytes to encipher give 24, so 32 Base64 characters and no "=". Find a
  // key whose cipher text holds an escape and one whose does not.
  std::string escaped, plainOnly;
  // Tries the keys k0, k1 and so on until both kinds have turned up; the assertions after the loop
  // fail if 200 keys were not enough.
  for (int i = 0; i < 200 && (escaped.empty() || plainOnly.empty()); ++i) {
    std::string key = "k";
    key += std::to_string(i);  // not "k" + ...: GCC 12 warns falsely on that insert here
    std::string delivered = Encrypt("percent test text," + key).delivered;
    std::string& slot = delivered.find('%') == std::string::npos ? plainOnly : escaped;
    // Keeps the first find of its kind as a complete parameter text, key included, ready to be
    // passed to Decrypt.
    if (slot.empty()) slot = delivered + "," + key;
  }
  ASSERT_FALSE(escaped.empty());
  ASSERT_FALSE(plainOnly.empty());
  EXPECT_EQ(Decrypt(plainOnly).delivered, "percent test text");
  EXPECT_NE(Decrypt(escaped).delivered, "percent test text");
  EXPECT_EQ(Decrypt(Unescape(escaped)).delivered, "percent test text");
}

TEST_F(CryptoCommands, AChineseKeyIsTheSameKeyForBothCommands) {
  std::string cipherText = EncryptedText("secret", kChineseKey);
  EXPECT_EQ(Decrypt(cipherText + "," + kChineseKey).delivered, "secret");
  // The same characters as UTF-8 bytes form another key, so the key must arrive in the encoding
  // used for encryption.
  EXPECT_NE(Decrypt(cipherText + "," + GbkToUtf8(kChineseKey)).delivered, "secret");
}

// The character set names each conversion gives the stream, in call order,
// as a recording stream object in this process sees them.
TEST_F(CryptoCommands, EachConversionNamesItsCharsetsExactly) {
  // Each call gets a fresh script, so the log holds one command's conversions. The script is
  // declared before the registration that refers to it and so outlives it. The prefix "put Charset
  // " has 12 characters, which substr(12) cuts off.
  const auto charsets = [this](const std::string& command, const std::string& parameters) {
    stream_recorder::Script script;
    stream_recorder::Registration registration(script);
    EXPECT_TRUE(registration.Registered());
    Call(command == "E" ? encryption_ : decryption_, parameters);
    std::vector<std::string> names;
    for (const std::string& entry : script.log)
      if (entry.rfind("put Charset ", 0) == 0) names.push_back(entry.substr(12));
    return names;
  };
  // The bracketed numbers are UTF-16 units in hexadecimal: GBK, utf-8 and gbk. Upper and lower
  // case are told apart.
  const std::string kGbk = "BSTR [0047 0042 004B]", kUtf8 = "BSTR [0075 0074 0066 002D 0038]",
                    kLowerGbk = "BSTR [0067 0062 006B]";
  // The source charset is named before the target. Encryption converts once; Decryption converts
  // the cipher text first, then the deciphered text, and does both even for "abc".
  EXPECT_EQ(charsets("E", "abc,key"), (std::vector<std::string>{kGbk, kUtf8}));
  EXPECT_EQ(charsets("D", "abc,key"), (std::vector<std::string>{kUtf8, kGbk, kUtf8, kLowerGbk}));
}

// Run with no usable stream component: every conversion is empty (what
// Encryption then does: encryption_lost_text_test.cpp).
TEST_F(CryptoCommands, WithoutStreamDecryptionDeliversTheEmptyText) {
  // Made through the direct export because Encryption itself depends on the conversion that is
  // absent here. Nothing in this body disables the component, so the run has to provide that
  // condition.
  std::string cipherText = DirectEncrypt(kMark + "abc", "key");
  // A good cipher text, the cipher text of an empty text and a piece that is no cipher text must
  // all end in the same null return.
  for (const std::string& parameters :
       {cipherText + ",key", DirectEncrypt("", "key") + ",key", std::string("x,y")}) {
    CallResult call = Decrypt(parameters);
    ExpectPlainDelivery(call);
    EXPECT_EQ(call.delivered, "");
    EXPECT_FALSE(call.returnedBuffer);
    EXPECT_FALSE(call.returnedOther);
  }
}

}  // namespace
