// Hostile and large input for the portable code: huge parameter texts, texts
// of nothing but separators, lone GBK lead bytes, bytes that are not GBK,
// cipher texts of nothing but "?", and a 16 MiB text through the cipher.
// Expected results follow the rules of each routine; OpenSSL serves as an
// independent oracle where DES is involved.
#include <gtest/gtest.h>
// The low-level DES and MD5 calls are deprecated in OpenSSL 3 but need no
// provider; they serve as the oracle only.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/des.h>
#include <openssl/md5.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "cipher/base64.h"
#include "cipher/text_cipher.h"
#include "commands/parameter_text.h"
#include "commands/percent_escape.h"
#include "host/handler_helpers.h"

namespace {

constexpr std::size_t kMiB = 1 << 20;

using Pieces = std::vector<TextValue>;

// DES-ECB decipherment of every whole block with OpenSSL, under the derived
// key: the first 8 hexadecimal digits of the key text's MD5, as bytes.
ByteArray OracleDecipher(const ByteArray& data, const std::string& keyText) {
  unsigned char digest[MD5_DIGEST_LENGTH];
  MD5(reinterpret_cast<const unsigned char*>(keyText.data()), keyText.size(), digest);
  char hex[9];
  std::snprintf(hex, sizeof hex, "%02x%02x%02x%02x", digest[0], digest[1], digest[2], digest[3]);
  DES_cblock key;
  std::memcpy(key, hex, 8);
  DES_key_schedule schedule;
  DES_set_key_unchecked(&key, &schedule);
  ByteArray out(data.size() / 8 * 8);
  for (std::size_t i = 0; i < out.size(); i += 8)
    DES_ecb_encrypt(reinterpret_cast<const_DES_cblock*>(const_cast<std::uint8_t*>(&data[i])),
                    reinterpret_cast<DES_cblock*>(&out[i]), &schedule, DES_DECRYPT);
  return out;
}

// The lenient unpadding (the last byte read as signed says how many go),
// then the text up to the first zero byte.
TextValue UnpadAndCut(ByteArray bytes) {
  int count = bytes.empty() ? 0 : static_cast<std::int8_t>(bytes.back());
  if (count > 0)
    bytes.resize(bytes.size() - std::min<std::size_t>(static_cast<std::size_t>(count), bytes.size()));
  return AsText(bytes);
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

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

TEST(HostileParameterText, LoneLeadByteTakesTheNextByteWithItAtEveryPosition) {
  // A lead byte joins the byte after it, so a comma right after one is no
  // separator; at the very end it stays in the last piece.
  struct Case {
    const char* text;
    Pieces expected;
  } cases[] = {
      {"\x81"
       "ab,cd,e",
       {"\x81"
        "ab",
        "cd", "e"}},
      {"a\x81"
       "b,cd,e",
       {"a\x81"
        "b",
        "cd", "e"}},
      {"ab\x81,cd,e", {"ab\x81,cd", "e"}},
      {"ab,\x81"
       "cd,e",
       {"ab",
        "\x81"
        "cd",
        "e"}},
      {"ab,c\x81"
       "d,e",
       {"ab",
        "c\x81"
        "d",
        "e"}},
      {"ab,cd\x81,e", {"ab", "cd\x81,e"}},
      {"ab,cd,\x81"
       "e",
       {"ab", "cd",
        "\x81"
        "e"}},
      {"ab,cd,e\x81", {"ab", "cd", "e\x81"}},
      {"\x81,,", {"\x81,"}},
      {",\x81,", {"", "\x81,"}},
      {",,\x81", {"", "", "\x81"}},
  };
  for (const auto& c : cases) EXPECT_TRUE(SplitParameterText(c.text) == c.expected) << c.text;
}

TEST(HostileParameterText, LoneLeadByteInSpacesIsTrimmedByWholeCharacters) {
  // A lead byte takes the space after it into a character that is no space;
  // left last with nothing after it, it is dropped alone and the spaces
  // before it stay.
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"\x81  ", "\x81 "}, {" \x81 ", "\x81 "}, {"  \x81", ""},       {"\xA1  ", "\xA1 "},
      {" \xA1 ", "\xA1 "}, {"  \xA1", ""},      {"\xA1\xA1\xA1", ""}, {"a\xA1\xA1\xA1", "a\xA1\xA1"},
  };
  for (const auto& c : cases) EXPECT_EQ(TrimSpaces(c.text), c.expected) << c.text;
}

TEST(HostileCipherText, LoneLeadByteAtEveryPositionNeverFaults) {
  const std::string plain = "hostile input";
  const TextValue cipher = EncryptText(plain, "key");
  for (std::size_t at = 0; at <= cipher.size(); ++at) {
    std::string text = cipher;
    text.insert(at, "\x81");
    TextValue result = DecryptText(text, "key");
    EXPECT_EQ(result.find('\0'), TextValue::npos);
    // A lead byte left last is dropped before decoding.
    if (at == cipher.size()) {
      EXPECT_EQ(result, plain);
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

TEST(HostileBytes, HighBytesAreEscapedAndSwallowTheCommaAfterThem) {
  std::string high, expected;
  for (int b = 0x80; b < 256; ++b) {
    high += static_cast<char>(b);
    char escape[4];
    std::snprintf(escape, sizeof escape, "%%%02X", b);
    expected += escape;
  }
  EXPECT_EQ(PercentEscape(high), expected);
  EXPECT_TRUE(SplitParameterText("\xFF,\x80,") == Pieces{"\xFF,\x80,"});
  EXPECT_TRUE(SplitParameterText(",\xFF,\x80") == (Pieces{"", "\xFF,\x80"}));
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
      EXPECT_EQ(DecryptText(text, key), UnpadAndCut(OracleDecipher(decoded, key))) << count << " " << key;
  }
}

TEST(LargeText, SixteenMebibytesRoundTripThroughTheTextCipher) {
  std::mt19937 random(20240605);
  std::uniform_int_distribution<int> nonZero(1, 255);
  auto randomText = [&](std::size_t size) {
    std::string text(size, '\0');
    for (auto& c : text) c = static_cast<char>(nonZero(random));
    return text;
  };
  double perByte[2] = {};
  const std::size_t sizes[2] = {1024, 16 * kMiB};
  for (int i = 0; i < 2; ++i) {
    const std::string text = randomText(sizes[i]);
    const std::string key = randomText(16);
    auto start = std::chrono::steady_clock::now();
    TextValue cipher = EncryptText(text, key);
    double encrypt = SecondsSince(start);
    start = std::chrono::steady_clock::now();
    TextValue back = DecryptText(cipher, key);
    double decrypt = SecondsSince(start);
    ASSERT_EQ(cipher.size(), (8 * (text.size() / 8 + 1) + 2) / 3 * 4);
    ASSERT_TRUE(back == text) << "round trip of " << text.size() << " bytes";
    perByte[i] = (encrypt + decrypt) / static_cast<double>(text.size());
    std::printf("text cipher, %zu bytes: encrypt %.3f s, decrypt %.3f s, %.1f ns a byte both ways\n",
                text.size(), encrypt, decrypt, perByte[i] * 1e9);

    if (i == 1) {
      // The same cipher text broken into lines of 76 decodes alike.
      std::string lines;
      for (std::size_t at = 0; at < cipher.size(); at += 76) lines += cipher.substr(at, 76) + "\r\n";
      EXPECT_TRUE(Base64Decode(lines) == Base64Decode(cipher));
    }
  }
  std::printf("16 MiB costs %.2f times the 1 KiB cost a byte\n", perByte[1] / perByte[0]);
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
