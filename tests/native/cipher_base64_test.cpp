// Base64Encode / Base64Decode: the RFC 4648 vectors, round trips with
// spaces and line breaks put anywhere, and the lenient decoding rules.
#include <gtest/gtest.h>

#include <string>

#include "cipher/base64.h"
#include "cipher_test_support.h"

namespace {

TEST(Base64, GivesTheRfc4648VectorsBothWays) {
  struct Case {
    std::string bytes, text;
  } cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Base64Encode(AsBytes(c.bytes)), c.text);
    EXPECT_EQ(Base64Decode(c.text), AsBytes(c.bytes)) << c.text;
  }
}

TEST(Base64, EncodesOnOneLineAndRoundTripsEveryByte) {
  ByteArray all(256);
  for (int i = 0; i < 256; ++i) all[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  EXPECT_EQ(Base64Decode(Base64Encode(all)), all);
  const TextValue hundred = Base64Encode(ByteArray(100, 0xFB));
  EXPECT_EQ(hundred.size(), 136u);
  std::string expected;
  for (int i = 0; i < 33; ++i) expected += "+/v7";  // FB FB FB
  EXPECT_EQ(hundred, expected + "+w==");
}

TEST(Base64, DecodesThroughSpacesFullWidthSpacesAndLineBreaksAnywhere) {
  std::mt19937 random(4648);
  const std::string kFillers[] = {" ", "\xA1\xA1" /* full-width space */, "\r\n", "  \r\n\xA1\xA1"};
  for (int trial = 0; trial < 200; ++trial) {
    const ByteArray data = RandomBytes(random, static_cast<std::size_t>(trial % 40));
    const std::string encoded = Base64Encode(data);
    // Fillers before any character of the encoding and at its end.
    std::uniform_int_distribution<int> pick(0, 7);
    std::string text;
    for (std::size_t i = 0; i <= encoded.size(); ++i) {
      const int choice = pick(random);
      if (choice < 4) text += kFillers[choice];
      if (i < encoded.size()) text += encoded[i];
    }
    ASSERT_EQ(Base64Decode(text), data) << text;
  }
}

// Expected bytes worked out by hand: each group gives V1*4|V2/16, V2*16|V3/4,
// V3*64|V4 (low 8 bits); a byte outside the alphabet stops its group with its
// own value, later positions keep the previous group's values, and the last
// group's stop position s < 5 trims 5 - s bytes. "QUJD" is "ABC" (16 20 9 3).
TEST(Base64, DecodesMalformedTextByTheLenientRules) {
  struct Case {
    const char* rule;
    std::string text;
    std::string bytes;  // hexadecimal
  } cases[] = {
      {"empty", "", ""},
      {"only spaces and breaks", "  \r\n \xA1\xA1\r\n", ""},
      {"space between CR and LF goes first", "QU\r \nJD", "414243"},
      {"lone LF stays and stops its group", "QU\nJD",
       "41428"
       "00c0000"},
      {"two characters unpadded", "QUJDRB", "414243441000"},
      {"three characters unpadded", "QUJDREV", "414243444540"},
      {"trailing '=' costs the last byte", "QUJD=", "4142"},
      {"trailing LF likewise", "QUJD\n", "4142"},
      {"trailing tab likewise", "QUJD\t", "4142"},
      {"stray byte in the first group: later positions 0", "*UJDQUJD", "a80000414243"},
      {"a lone '=' trims more than its group gave", "=", ""},
      {"stray byte at position 1 mid-text", "QUJD*UJDQUJD", "414243a94243414243"},
      {"stray byte at position 3 mid-text", "QUJDQU*DQUJD",
       "4142434"
       "14a83414243"},
      {"'=' in the middle: two encodings joined", "QQ==QUI=", "410f404142"},
      {"high byte last is dropped", "QUJD\xB0", "414243"},
      {"high byte last after an odd group", "QQ\xB0", "410000"},
      {"high byte alone", "\xB0", ""},
      {"high byte with its partner at the end", "QUJD\xB0\xA1", "4142"},
      {"high byte mid-text", "QUJD\xB0UJDQUJD", "414243c14243414243"},
      {"high byte takes a space as its partner", "Zm9v\x81 YmFy", "666f6f066f6f172000"},
      {"high byte takes a CR: the LF stays", "QUJD\x81\r\nQUJD",
       "41424305424350"
       "90c0"},
      {"full-width space only where a character begins", "QUJD\xD6\xA1\xA1QUJD",
       "414243594243"
       "5090c0"},
      {"0xFF last is dropped like any lead byte", "QUJD\xFF", "414243"},
      // 0x80, the euro sign, is a character by itself: never dropped, never
      // paired, a byte outside the alphabet wherever it stands.
      {"euro sign last stops its group", "QUJD\x80", "4142"},
      {"euro sign alone", "\x80", ""},
      {"euro sign takes no CR: the CR LF goes", "QUJD\x80\r\nQUJD", "4142430142430c0000"},
      {"euro sign takes no A1: the full-width space goes", "QUJD\x80\xA1\xA1QUJD", "4142430142430c0000"},
  };
  for (const auto& c : cases) EXPECT_EQ(ToHex(Base64Decode(c.text)), c.bytes) << c.rule;
}

}  // namespace
