// The text cipher against OpenSSL (MD5, DES-ECB, Base64 from libcrypto),
// its lengths and round trips, and the direct exports' result slots.
#include <gtest/gtest.h>

#include <string>

#include "cipher/direct_exports.h"
#include "cipher/md5.h"
#include "cipher/text_cipher.h"
#include "cipher_test_support.h"
#include "tests/support/oracle/openssl_oracle.h"

namespace {

// A text of random non-zero bytes: what a NUL-terminated text can hold.
std::string RandomText(std::mt19937& random, std::size_t length) {
  std::uniform_int_distribution<int> byte(1, 255);
  std::string text(length, '\0');
  for (auto& c : text) c = static_cast<char>(byte(random));
  return text;
}

TEST(DerivedKey, IsTheFirstEightDigitsOfTheKeyTextsMd5) {
  EXPECT_EQ(DerivedKey(""), "d41d8cd9");
  EXPECT_EQ(DerivedKey("abc"), "90015098");
  EXPECT_EQ(DerivedKey("\xC3\xDC\xD4\xBF" /* 密钥 in GBK */), oracle::DerivedKey("\xC3\xDC\xD4\xBF"));
}

TEST(TextCipher, LengthsAndRoundTripsForEveryLengthUpTo64) {
  std::mt19937 random(2023);
  const std::string kFixedKeys[] = {"", "k", "\xC3\xDC\xD4\xBF" /* 密钥 */,
                                    "a much longer key text than eight"};
  for (std::size_t length = 0; length <= 64; ++length) {
    for (int k = 0; k < 6; ++k) {
      const std::string key = k < 4 ? kFixedKeys[k] : RandomText(random, length % 20);
      const std::string text = RandomText(random, length);
      const TextValue cipherText = EncryptText(text, key);
      const std::size_t blocksBytes = 8 * (length / 8 + 1);
      ASSERT_EQ(cipherText.size(), 4 * ((blocksBytes + 2) / 3)) << "length " << length;
      ASSERT_EQ(cipherText, oracle::EncryptText(text, key)) << "length " << length;
      ASSERT_EQ(DecryptText(cipherText, key), text) << "length " << length;
    }
  }
}

TEST(TextCipher, KnownLengthsAndKeysThatActAlike) {
  EXPECT_EQ(EncryptText("", "any").size(), 12u);
  EXPECT_EQ(EncryptText("", "").size(), 12u);
  EXPECT_EQ(EncryptText("1234567", "k").size(), 12u);
  EXPECT_EQ(EncryptText("12345678", "k").size(), 24u);
  EXPECT_EQ(EncryptText("1234567812345678", "k").size(), 32u);
  EXPECT_EQ(DecryptText(EncryptText("", "k"), "k"), "");

  // MD5 of both keys begins 67c9c888: only those first four bytes make the key.
  ASSERT_EQ(DerivedKey("key96339"), DerivedKey("key103901"));
  ASSERT_NE(Md5Hex("key96339"), Md5Hex("key103901"));
  EXPECT_EQ(EncryptText("same key", "key96339"), EncryptText("same key", "key103901"));
  EXPECT_EQ(DecryptText(EncryptText("same key", "key96339"), "key103901"), "same key");

  // The same character in GBK and in UTF-8 is two different keys and texts.
  const std::string kGbk = "\xD6\xD0", kUtf8 = "\xE4\xB8\xAD";  // 中
  EXPECT_NE(EncryptText("text", kGbk), EncryptText("text", kUtf8));
  EXPECT_NE(EncryptText(kGbk, "key"), EncryptText(kUtf8, "key"));
  EXPECT_EQ(DecryptText(EncryptText(kUtf8, kGbk), kGbk), kUtf8);
}

TEST(TextCipher, WrongKeyGivesTheDecipheredBytesUpToTheFirstZero) {
  std::mt19937 random(99);
  for (int trial = 0; trial < 200; ++trial) {
    const std::string text = RandomText(random, static_cast<std::size_t>(trial % 30));
    const TextValue cipherText = EncryptText(text, "right");
    const std::string wrongKey = "wrong" + std::to_string(trial);
    const TextValue result = DecryptText(cipherText, wrongKey);
    // What libcrypto deciphers, trimmed by the last byte read as signed, cut at a zero.
    ASSERT_EQ(result, oracle::DecipherText(oracle::Base64Decode(cipherText), wrongKey));
  }
}

TEST(DirectExports, NullArgumentsActAsEmptyTextsAndSlotsLiveUntilTheNextCall) {
  const char* encrypted = DesStandardEncrypt(nullptr, nullptr);
  ASSERT_NE(encrypted, nullptr);
  EXPECT_EQ(std::string(encrypted), EncryptText("", ""));
  EXPECT_EQ(DesStandardDecrypt(encrypted, nullptr), nullptr);  // the empty text

  const std::string kPlain = "\xC4\xE3\xBA\xC3, world";  // 你好
  const char* first = DesStandardEncrypt(kPlain.c_str(), "key");
  const std::string firstCopy = first;
  for (int i = 0; i < 3; ++i) {
    const char* decrypted = DesStandardDecrypt(first, "key");
    ASSERT_NE(decrypted, nullptr);
    EXPECT_EQ(std::string(decrypted), kPlain);
  }
  EXPECT_EQ(std::string(first), firstCopy);  // still readable after the decrypt calls
  EXPECT_EQ(std::string(DesStandardEncrypt("other", "key")), EncryptText("other", "key"));
  ReleaseDirectResults();
  EXPECT_EQ(std::string(DesStandardEncrypt("again", "")), EncryptText("again", ""));
  ReleaseDirectResults();
}

}  // namespace
