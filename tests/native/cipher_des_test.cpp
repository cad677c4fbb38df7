// DesEngine: the published known-answer tables, OpenSSL as an oracle for
// random keys and data, padding and the lenient unpadding, Copy, and the
// fatal report for an index outside one of its arrays.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "cipher/des_engine.h"
#include "cipher_test_support.h"
#include "host/fatal_error.h"
#include "host/messages.h"
#include "tests/support/des_known_answers.h"

namespace {

// Copies every byte, zeros included, so a key from the tables can go to Encrypt, which takes its
// key as text.
std::string KeyText(const ByteArray& key) { return std::string(key.begin(), key.end()); }

TEST(DesEngine, AgreesWithEveryKnownAnswerInBothDirections) {
  const std::vector<des_known_answers::Row> rows = des_known_answers::Read(KESTU_DES_KNOWN_ANSWERS);
  std::set<std::string> tables;
  for (const auto& row : rows) tables.insert(row.table);
  // The file was read and holds all five tables.
  ASSERT_EQ(tables, (std::set<std::string>{"variable-plaintext", "inverse-permutation", "variable-key",
                                           "permutation-operation", "substitution-table"}));

  DesEnginePtr engine = DesEngine::Create();
  for (const auto& row : rows) {
    const std::string what = row.Name();
    ASSERT_EQ(row.key.size(), 8u) << what;
    // ProcessBlocks takes no key and works with the round keys built last, so they must be rebuilt
    // for each row before the two calls below; 0 enciphers and 1 deciphers.
    engine->BuildRoundKeys(row.key);
    EXPECT_EQ(ToHex(engine->ProcessBlocks(row.plain, 0)), ToHex(row.cipher)) << what;
    EXPECT_EQ(ToHex(engine->ProcessBlocks(row.cipher, 1)), ToHex(row.plain)) << what;
    // Through Encrypt the block comes first, followed by the padding block.
    const ByteArray enciphered = engine->Encrypt(row.plain, KeyText(row.key));
    // Eight bytes of data are already a whole block, so padding adds a second one: 8 + 8 = 16.
    ASSERT_EQ(enciphered.size(), 16u);
    EXPECT_EQ(ToHex(ByteArray(enciphered.begin(), enciphered.begin() + 8)), ToHex(row.cipher)) << what;
  }
}

// Key texts as the engine sees them: any bytes but zero, of any length.
std::string RandomKeyText(std::mt19937& random) {
  // Lengths 0 to 12 give empty keys, keys that need zero filling and keys longer than the eight
  // bytes that count.
  std::uniform_int_distribution<int> length(0, 12), byte(1, 255);
  std::string key(static_cast<std::size_t>(length(random)), '\0');
  for (auto& c : key) c = static_cast<char>(byte(random));
  return key;
}

// Builds the eight key bytes for OpenSSL independently of the engine's NormaliseKey: "key" becomes
// 6b 65 79 and five zeros, and bytes after the eighth are dropped.
ByteArray OracleKey(const std::string& keyText) {
  ByteArray key(8, 0);
  for (std::size_t i = 0; i < keyText.size() && i < 8; ++i) key[i] = static_cast<std::uint8_t>(keyText[i]);
  return key;
}

TEST(DesEngine, MatchesOpenSslForRandomKeysAndData) {
  std::mt19937 random(20261222);
  std::uniform_int_distribution<int> length(0, 80);
  // One engine serves all trials, so round keys left over from an earlier key would show up as a
  // mismatch.
  DesEnginePtr engine = DesEngine::Create();
  for (int trial = 0; trial < 300; ++trial) {
    const std::string key = RandomKeyText(random);
    // The first ten trials use 4096 to 4105 bytes, which covers every remainder modulo 8 on long
    // data; the others use 0 to 80 bytes.
    const ByteArray data =
        RandomBytes(random, static_cast<std::size_t>(trial < 10 ? 4096 + trial : length(random)));
    const ByteArray expected = OpenSslDesEcb(OracleKey(key), Pkcs5Pad(data), true);
    const ByteArray enciphered = engine->Encrypt(data, key);
    ASSERT_EQ(ToHex(enciphered), ToHex(expected)) << "length " << data.size();
    EXPECT_EQ(engine->Decrypt(enciphered, key), data);
    // Raw blocks both ways, independent of padding.
    EXPECT_EQ(engine->ProcessBlocks(expected, 1), OpenSslDesEcb(OracleKey(key), expected, false));
  }
}

TEST(DesEngine, CopyHoldsItsOwnTablesAndRoundKeys) {
  std::mt19937 random(7);
  const ByteArray data = RandomBytes(random, 40);
  DesEnginePtr original = DesEngine::Create();
  // The round keys must exist before Copy, because the copy is then used without building any of
  // its own.
  original->BuildRoundKeys(FromHex("133457799bbcdff1"));
  DesEnginePtr copy = original->Copy();

  // Rekeying the original leaves the copy's round keys as they were.
  original->Encrypt(data, "other key");
  // Forty bytes are five whole blocks, so the raw output can be compared with OpenSSL without
  // padding.
  EXPECT_EQ(copy->ProcessBlocks(data, 0), OpenSslDesEcb(FromHex("133457799bbcdff1"), data, true));
  EXPECT_NE(original->ProcessBlocks(data, 0), copy->ProcessBlocks(data, 0));

  // Changing a table of the copy leaves the original working.
  for (int i = 1; i <= 512; ++i) copy->SBoxes[i] = 0;
  // Encrypt builds the round keys from its key text again, so with the same text on both engines
  // only the zeroed S-boxes can make the results differ.
  EXPECT_EQ(original->Encrypt(data, "abcdefgh"), OpenSslDesEcb(OracleKey("abcdefgh"), Pkcs5Pad(data), true));
  EXPECT_NE(copy->Encrypt(data, "abcdefgh"), original->Encrypt(data, "abcdefgh"));
}

TEST(DesEngine, PadsToWholeBlocks) {
  DesEnginePtr engine = DesEngine::Create();
  struct Case {
    std::string data, padded;
  } cases[] = {
      {"", "0808080808080808"},
      {"61", "6107070707070707"},
      {"61626364656667", "6162636465666701"},
      {"6162636465666768", "61626364656667680808080808080808"},
      {"616263646566676869", "61626364656667686907070707070707"},
  };
  // The padding is n bytes of value n with n = 8 - length % 8: nine bytes get seven of 07, and a
  // full block gets eight of 08.
  for (const auto& c : cases) EXPECT_EQ(ToHex(engine->Pad(FromHex(c.data))), c.padded) << c.data;
}

// The last byte, read as signed, is the count to remove. In 6162636465090903 it is 3, so 09 09 03
// go and five bytes stay. The length need not be a multiple of eight.
TEST(DesEngine, UnpadRemovesWhatTheLastByteSaysWithinTheLength) {
  DesEnginePtr engine = DesEngine::Create();
  struct Case {
    std::string data, unpadded;
  } cases[] = {
      {"", ""},
      {"00", "00"},  // 0 removes nothing
      {"616200", "616200"},
      {"616280", "616280"},  // 128..255 read as negative: nothing removed
      {"6162ff", "6162ff"},
      {"01", ""},
      {"616201", "6162"},
      {"6162636465090903", "6162636465"},  // the removed bytes are not compared
      {"6162636465666708", ""},
      {"616209", ""},  // more than the length: everything
      {"7f", ""},
      {"61626364656667680808080808080808", "6162636465666768"},
  };
  for (const auto& c : cases) EXPECT_EQ(ToHex(engine->Unpad(FromHex(c.data))), c.unpadded) << c.data;
}

TEST(DesEngine, KeyTextGivesItsFirstEightBytesZeroFilled) {
  DesEnginePtr engine = DesEngine::Create();
  EXPECT_EQ(ToHex(engine->NormaliseKey("")), "0000000000000000");
  EXPECT_EQ(ToHex(engine->NormaliseKey("abc")), "6162630000000000");
  EXPECT_EQ(ToHex(engine->NormaliseKey("abcdefghij")), "6162636465666768");

  const ByteArray data = AsBytes("sixteen bytes!!!");
  EXPECT_EQ(engine->Encrypt(data, ""), OpenSslDesEcb(ByteArray(8, 0), Pkcs5Pad(data), true));
  EXPECT_EQ(engine->Encrypt(data, "abcdefgh"), engine->Encrypt(data, "abcdefghXYZ"));
  // Permuted choice 1 never reads the lowest bit of a key byte.
  EXPECT_EQ(engine->Encrypt(data, "abcdefgh"), engine->Encrypt(data, "`cbedgfi"));
  // 'h' is 68 and 'j' is 6a, which differ in the second lowest bit; that one is part of the key,
  // so the result changes.
  EXPECT_NE(engine->Encrypt(data, "abcdefgh"), engine->Encrypt(data, "abcdefgj"));
}

TEST(DesEngine, BlocksStandAloneAndPartialBlocksAreIgnored) {
  DesEnginePtr engine = DesEngine::Create();
  const std::string key = "key";
  // ByteArray(8, 8) is eight bytes of value 8, the padding block that empty data turns into.
  EXPECT_EQ(engine->Encrypt({}, key), OpenSslDesEcb(OracleKey(key), ByteArray(8, 8), true));
  EXPECT_EQ(engine->Encrypt(ByteArray(7, 1), key).size(), 8u);
  EXPECT_EQ(engine->Encrypt(ByteArray(8, 1), key).size(), 16u);

  // Two equal blocks; without chaining between blocks they must encipher to the same eight bytes.
  const ByteArray twice = AsBytes("samesamesamesame");
  const ByteArray enciphered = engine->Encrypt(twice, key);
  EXPECT_EQ(ByteArray(enciphered.begin(), enciphered.begin() + 8),
            ByteArray(enciphered.begin() + 8, enciphered.begin() + 16));

  // Zero bytes survive the round trip.
  const ByteArray zeros = {0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
  // Ten bytes get six of 06, so Unpad removes exactly those and the zeros at the end of the data
  // stay.
  EXPECT_EQ(engine->Decrypt(engine->Encrypt(zeros, key), key), zeros);

  // Seven bytes hold no whole block, so nothing is deciphered and nothing is left to unpad.
  EXPECT_TRUE(engine->Decrypt(ByteArray(7, 0x33), key).empty());
  ByteArray twenty = engine->Encrypt(AsBytes("fifteen bytes!!"), key);  // 16 bytes
  twenty.insert(twenty.end(), {1, 2, 3, 4});
  EXPECT_EQ(engine->ProcessBlocks(twenty, 1).size(), 16u);
  // The four extra bytes are left out before unpadding, so the last byte Unpad reads is the 01
  // that completes the second block.
  EXPECT_EQ(engine->Decrypt(twenty, key), AsBytes("fifteen bytes!!"));
}

using DesEngineDeathTest = ::testing::Test;

TEST(DesEngineDeathTest, IndexOutsideAnArrayEndsInTheFatalReport) {
  // Each EXPECT_EXIT body runs in a child process, so the handler must be set before them, and a
  // table spoiled in one body is intact again in the next.
  SetIndexFailureHandler(ReportIndexFailure);  // as the plugin does at load
  const std::string beyondLast = std::string(messages::kErrorCodeLabel) + "1\r\n";
  const std::string belowFirst = std::string(messages::kErrorCodeLabel) + "4\r\n";
  DesEnginePtr engine = DesEngine::Create();
  const ByteArray block(8, 0x5A);
  // Storing 33 is allowed, since only the index is checked; the report comes when Encrypt uses
  // that value as an index.
  EXPECT_EXIT(
      {
        engine->Expansion[1] = 33;  // the right half has 32 elements
        engine->Encrypt(block, "key");
      },
      ::testing::ExitedWithCode(255), ::testing::HasSubstr(beyondLast));
  // Arrays count from 1, so a table entry of 0 points below the first element and gives code 4
  // instead of 1.
  EXPECT_EXIT(
      {
        engine->Pc1[5] = 0;
        engine->Encrypt(block, "key");
      },
      ::testing::ExitedWithCode(255), ::testing::HasSubstr(belowFirst));
  // Here the index itself is out of range, one past the 512 entries, so the assignment alone ends
  // the process.
  EXPECT_EXIT({ engine->SBoxes[513] = 0; }, ::testing::ExitedWithCode(255), ::testing::HasSubstr(beyondLast));
}

}  // namespace
