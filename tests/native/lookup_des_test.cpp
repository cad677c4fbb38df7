// The table-driven DES engine: the published known answers at every number
// of blocks in flight, every block count from 0 to 300 in both directions
// against the plugin's engine (and natively OpenSSL), nothing written past
// the last block, in place and at odd addresses. Built natively and for
// Windows (run under Wine, without OpenSSL).
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "kestu_cipher/lookup_des/des_lookup.h"
#include "tests/support/des_block_oracles.h"
#include "tests/support/des_known_answers.h"
#include "tests/support/random_bytes.h"

#ifdef KESTU_TEST_OPENSSL
#include "cipher_test_support.h"
#endif

namespace {

namespace lookup_des = kestu_cipher::lookup_des;
using Bytes = std::vector<std::uint8_t>;
using des_block_oracles::Repeated;

using Blocks = void (*)(const lookup_des::KeySchedule&, const std::uint8_t*, std::uint8_t*, std::size_t);

Bytes RunBlocks(Blocks blocks, const Bytes& key, const Bytes& data) {
  lookup_des::KeySchedule schedule;
  lookup_des::ScheduleKey(key.data(), schedule);
  Bytes out(data.size());
  blocks(schedule, data.data(), out.data(), data.size() / 8);
  return out;
}

// 1, 2 and 3 blocks take the narrower side-by-side runs, 4 the full one,
// 5 and 7 a full one and a narrower one.
TEST(LookupDes, AgreesWithEveryKnownAnswerAtEveryWidth) {
  const std::vector<des_known_answers::Row> rows = des_known_answers::Read(KESTU_DES_KNOWN_ANSWERS);
  ASSERT_EQ(rows.size(), 235u) << "read from " << KESTU_DES_KNOWN_ANSWERS;
  for (const auto& row : rows) {
    ASSERT_EQ(row.key.size(), 8u) << row.Name();
    for (std::size_t count : {1, 2, 3, 4, 5, 7}) {
      EXPECT_EQ(RunBlocks(lookup_des::EncryptBlocks, row.key, Repeated(row.plain, count)),
                Repeated(row.cipher, count))
          << row.Name() << ", " << count << " blocks";
      EXPECT_EQ(RunBlocks(lookup_des::DecryptBlocks, row.key, Repeated(row.cipher, count)),
                Repeated(row.plain, count))
          << row.Name() << ", " << count << " blocks";
    }
  }
}

struct Oracle {
  const char* name;
  Bytes (*blocks)(const Bytes& key, const Bytes& data, bool encipher);
};
const Oracle kOracles[] = {
    {"the plugin's engine", des_block_oracles::PluginEngine},
#ifdef KESTU_TEST_OPENSSL
    {"OpenSSL", OpenSslDesEcb},
#endif
};

// The first n blocks of 300 random ones, for every n: as the oracle gives
// them (blocks do not depend on each other, so the oracle runs once), and
// the block after them left as it was.
TEST(LookupDes, AgreesWithTheOraclesAtEveryBlockCount) {
  constexpr std::size_t kMostBlocks = 300;
  std::mt19937 random(20250101);
  for (const Oracle& oracle : kOracles) {
    for (int round = 0; round < 2; ++round) {
      const Bytes key = RandomBytes(random, 8), data = RandomBytes(random, 8 * kMostBlocks);
      lookup_des::KeySchedule schedule;
      lookup_des::ScheduleKey(key.data(), schedule);
      for (const bool encipher : {true, false}) {
        const Bytes expected = oracle.blocks(key, data, encipher);
        for (std::size_t n = 0; n <= kMostBlocks; ++n) {
          Bytes out(8 * (n + 1), 0xA5);
          (encipher ? lookup_des::EncryptBlocks : lookup_des::DecryptBlocks)(schedule, data.data(),
                                                                             out.data(), n);
          ASSERT_EQ(Bytes(out.begin(), out.begin() + 8 * n),
                    Bytes(expected.begin(), expected.begin() + 8 * n))
              << oracle.name << (encipher ? ", encipher " : ", decipher ") << n << " blocks";
          ASSERT_EQ(Bytes(out.end() - 8, out.end()), Bytes(8, 0xA5)) << "written past " << n << " blocks";
        }
      }
    }
  }
}

// Buffers at odd addresses, and the output written over the input.
TEST(LookupDes, TakesUnalignedBuffersAndWorksInPlace) {
  std::mt19937 random(99);
  const Bytes key = RandomBytes(random, 8);
  lookup_des::KeySchedule schedule;
  lookup_des::ScheduleKey(key.data(), schedule);
  for (std::size_t count : {std::size_t{3}, std::size_t{33}}) {
    const Bytes data = RandomBytes(random, 8 * count);
    const Bytes expected = des_block_oracles::PluginEngine(key, data, true);
    Bytes buffer(8 * count + 1);
    std::copy(data.begin(), data.end(), buffer.begin() + 1);
    lookup_des::EncryptBlocks(schedule, buffer.data() + 1, buffer.data() + 1, count);
    EXPECT_EQ(Bytes(buffer.begin() + 1, buffer.end()), expected) << count << " blocks";
    lookup_des::DecryptBlocks(schedule, buffer.data() + 1, buffer.data() + 1, count);
    EXPECT_EQ(Bytes(buffer.begin() + 1, buffer.end()), data) << count << " blocks";
  }
}

}  // namespace
