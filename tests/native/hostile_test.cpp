// Hostile and large input for the portable code: huge parameter texts, texts
// of nothing but separators, lone GBK lead bytes, bytes that are not GBK,
// cipher texts of nothing but "?", and a 16 MiB text through the cipher.
// Expected results follow the rules of each routine; OpenSSL serves as an
// independent oracle where DES is involved. (The GBK rows of splitting and
// trimming are in the tables of commands_text_test.cpp and
// host_helpers_test.cpp.)
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "cipher/base64.h"
#include "cipher/text_cipher.h"
#include "commands/parameter_text.h"
#include "commands/percent_escape.h"
#include "host/handler_helpers.h"
#include "tests/support/oracle/openssl_oracle.h"

namespace {

constexpr std::size_t kMiB = 1 << 20;

using Pieces = std::vector<TextValue>;

std::string AsString(const ByteArray& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(HostileParameterText, SixteenMebibytesSplitWithNothingLost) {
  const std::string big(16 * kMiB, 'a');
  // "\x81," pairs: every comma is the second byte of a character.
  std::string pairs;
  for (std::size_t i = 0; i < 8 * kMiB; ++i) pairs += "\x81,";
  struct Case {
    const char* name;
    std::string text;
    Pieces expected;
  } cases[] = {
      {"long text, short key", big + ",key", {big, "key"}},
      {"short text, long key", "abc," + big, {"abc", big}},
      {"comma at the very end", big + ",", {big}},
      {"commas hidden in GBK pairs", pairs, {pairs}},
  };
  for (const auto& c : cases) {
    TextValue read = ReadParameterText(c.text.c_str());
    ASSERT_EQ(read.size(), c.text.size()) << c.name;
    EXPECT_TRUE(SplitParameterText(read) == c.expected) << c.name;
  }
}

TEST(HostileParameterText, OnlyCommasGiveThatManyEmptyPieces) {
  for (std::size_t count : {std::size_t{1}, std::size_t{2}, std::size_t{3}, kMiB}) {
    Pieces pieces = SplitParameterText(std::string(count, ','));
    ASSERT_EQ(pieces.size(), count);
    for (const auto& piece : pieces) ASSERT_TRUE(piece.empty());
  }
}

TEST(HostileCipherText, LoneLeadByteAtEveryPositionDeciphersAsTheOracleSays) {
  const std::string kPlain = "hostile input";
  const TextValue cipher = EncryptText(kPlain, "key");
  for (std::size_t at = 0; at <= cipher.size(); ++at) {
    std::string text = cipher;
    text.insert(at, "\x81");
    // Whatever the decoder makes of the broken text, OpenSSL deciphers it
    // to what DecryptText gives: unpadded, up to the first zero byte.
    EXPECT_EQ(DecryptText(text, "key"), oracle::DecipherText(AsString(Base64Decode(text)), "key")) << at;
    // A lead byte left last is dropped before decoding.
    if (at == cipher.size()) {
      EXPECT_EQ(DecryptText(text, "key"), kPlain);
    }
  }
}

TEST(HostileBytes, BytesThatAreNotGbkGoThroughTheTextCipherUnchanged) {
  std::string everyByte;
  for (int b = 1; b < 256; ++b) everyByte += static_cast<char>(b);
  // Also texts that decipher to invalid UTF-8: the bare cipher never looks.
  const char* texts[] = {"\x80",
                         "\xFF",
                         "\xFF\xFF",
                         "\x81\x7F",
                         "\xA1",
                         "\xC3\x28",
                         "\xED\xA0\x80",
                         "ok\xF0\x9F"
                         "ok",
                         "\xEF\xBB\xBF\xFE"};
  std::vector<std::string> cases(std::begin(texts), std::end(texts));
  cases.push_back(everyByte);
  for (const auto& text : cases) {
    for (const std::string& key : {std::string(), std::string("\xFF\x80"), everyByte}) {
      EXPECT_EQ(DecryptText(EncryptText(text, key), key), text);
    }
  }
}

TEST(HostileBytes, HighBytesAreEscapedEachAlone) {
  std::string high, expected;
  for (int b = 0x80; b < 256; ++b) {
    high += static_cast<char>(b);
    char escape[4];
    std::snprintf(escape, sizeof escape, "%%%02X", b);
    expected += escape;
  }
  EXPECT_EQ(PercentEscape(high), expected);
}

TEST(HostileCipherText, OnlyQuestionMarksDecipherAsTheRulesSay) {
  // Every group starts with "?" (value 63, outside the alphabet): it stops
  // at once with V1 = 63 and V2..V4 still 0, giving FC 00 00; the last group
  // stopped at 1, so the last 4 bytes go.
  for (std::size_t count : {1, 3, 4, 5, 8, 44, 4095, 4096}) {
    const std::string text(count, '?');
    const std::size_t groups = (count + 3) / 4;
    ByteArray decoded;
    for (std::size_t g = 0; g < groups; ++g) decoded.insert(decoded.end(), {0xFC, 0x00, 0x00});
    decoded.resize(decoded.size() >= 4 ? decoded.size() - 4 : 0);
    ASSERT_EQ(Base64Decode(text), decoded) << count;
    for (const char* key : {"", "key", "?"})
      EXPECT_EQ(DecryptText(text, key), oracle::DecipherText(AsString(decoded), key)) << count << " " << key;
  }
}

TEST(LargeText, SixteenMebibytesRoundTripThroughTheTextCipher) {
  // Its speed beside OpenSSL's, 8 B to 16 MiB: bench/cipher_bench.cpp.
  std::mt19937 random(20240605);
  std::uniform_int_distribution<int> nonZero(1, 255);
  auto randomText = [&](std::size_t size) {
    std::string text(size, '\0');
    for (auto& c : text) c = static_cast<char>(nonZero(random));
    return text;
  };
  for (std::size_t size : {std::size_t{1024}, 16 * kMiB}) {
    const std::string text = randomText(size);
    const std::string key = randomText(16);
    TextValue cipher = EncryptText(text, key);
    ASSERT_EQ(cipher.size(), (8 * (text.size() / 8 + 1) + 2) / 3 * 4);
    ASSERT_TRUE(DecryptText(cipher, key) == text) << "round trip of " << text.size() << " bytes";

    if (size > 1024) {
      // The same cipher text broken into lines of 76 decodes alike.
      std::string lines;
      for (std::size_t at = 0; at < cipher.size(); at += 76) lines += cipher.substr(at, 76) + "\r\n";
      EXPECT_TRUE(Base64Decode(lines) == Base64Decode(cipher));
    }
  }
}

TEST(LargeText, SixteenMebibytesOfSpacesDeliverOnlyTheNul) {
  std::string spaces;
  for (std::size_t i = 0; i < 8 * kMiB; ++i) spaces += i % 2 ? " " : "\xA1\xA1";
  std::vector<char> buffer(spaces.size() + 64, '\x5A');
  EXPECT_EQ(DeliverResult(spaces, buffer.data(), Trimming::kTrimSpaces), buffer.data());
  EXPECT_EQ(buffer[0], '\0');
  EXPECT_EQ(buffer[1], '\x5A');

  const std::string big(16 * kMiB, 'x');
  std::vector<char> exact(big.size() + 1 + 64, '\x5A');
  EXPECT_EQ(DeliverResult(big, exact.data(), Trimming::kKeepSpaces), exact.data());
  EXPECT_EQ(std::string(exact.data()), big);
  EXPECT_EQ(exact[big.size() + 1], '\x5A');
}

}  // namespace
