// The bitsliced DES engine, each code path forced in turn: the published
// known answers in every lane of a pass, random keys and blocks against the
// plugin's engine (and natively against OpenSSL) for block counts around the
// pass sizes, and each generated S-box circuit against its table. Built
// natively and for Windows (run under Wine, without OpenSSL).
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "cipher/des_tables.h"
#include "kestu_cipher/bitslice/des_bitslice.h"
#include "kestu_cipher/bitslice/des_sbox_circuits.h"
#include "tests/support/des_block_oracles.h"
#include "tests/support/des_known_answers.h"
#include "tests/support/random_bytes.h"

#ifdef KESTU_TEST_OPENSSL
#include "cipher_test_support.h"
#endif

namespace {

using kestu_cipher::bitslice::Path;
namespace bitslice = kestu_cipher::bitslice;
using Bytes = std::vector<std::uint8_t>;
using des_block_oracles::PluginEngine;
using des_block_oracles::Repeated;

// Counts below, at and above the passes of every path.
const std::size_t kBlockCounts[] = {1, 63, 64, 65, 127, 128, 129, 255, 256, 257, 1000};

// One direction of the engine, on a path given.
using BlocksOnPath = void (*)(const bitslice::KeySchedule&, const std::uint8_t*, std::uint8_t*, std::size_t,
                              Path);

// Every whole block of data through one direction of the engine on one path.
Bytes Run(BlocksOnPath blocks, const Bytes& key, const Bytes& data, Path path) {
  bitslice::KeySchedule schedule;
  bitslice::ScheduleKey(key.data(), schedule);
  Bytes out(data.size());
  blocks(schedule, data.data(), out.data(), data.size() / 8, path);
  return out;
}

Bytes Encrypt(const Bytes& key, const Bytes& data, Path path) {
  return Run(bitslice::EncryptBlocks, key, data, path);
}
Bytes Decrypt(const Bytes& key, const Bytes& data, Path path) {
  return Run(bitslice::DecryptBlocks, key, data, path);
}

class BitsliceTest : public testing::TestWithParam<Path> {
 protected:
  void SetUp() override {
    if (!bitslice::PathSupported(GetParam()))
      GTEST_SKIP() << "this processor has no " << bitslice::PathName(GetParam());
  }
  Path path() const { return GetParam(); }
};

// Each row fills a pass and one block more, so its block goes through every
// lane of a full pass and through a short last pass.
TEST_P(BitsliceTest, AgreesWithEveryKnownAnswerInEveryLane) {
  const std::vector<des_known_answers::Row> rows = des_known_answers::Read(KESTU_DES_KNOWN_ANSWERS);
  ASSERT_EQ(rows.size(), 235u) << "read from " << KESTU_DES_KNOWN_ANSWERS;
  const std::size_t count = bitslice::BlocksPerPass(path()) + 1;
  for (const auto& row : rows) {
    ASSERT_EQ(row.key.size(), 8u) << row.Name();
    EXPECT_EQ(Encrypt(row.key, Repeated(row.plain, count), path()), Repeated(row.cipher, count))
        << row.Name();
    EXPECT_EQ(Decrypt(row.key, Repeated(row.cipher, count), path()), Repeated(row.plain, count))
        << row.Name();
  }
}

TEST_P(BitsliceTest, AgreesWithThePluginEngineOnRandomKeysAndBlocks) {
  std::mt19937 random(20240612 + static_cast<unsigned>(path()));
  for (std::size_t count : kBlockCounts) {
    const Bytes key = RandomBytes(random, 8), data = RandomBytes(random, 8 * count);
    const Bytes enciphered = Encrypt(key, data, path());
    EXPECT_EQ(enciphered, PluginEngine(key, data, true)) << count << " blocks";
    EXPECT_EQ(Decrypt(key, data, path()), PluginEngine(key, data, false)) << count << " blocks";
    EXPECT_EQ(Decrypt(key, enciphered, path()), data) << count << " blocks";
  }
}

// Buffers at odd addresses, and the output written over the input.
TEST_P(BitsliceTest, TakesUnalignedBuffersAndWorksInPlace) {
  std::mt19937 random(99);
  const Bytes key = RandomBytes(random, 8);
  bitslice::KeySchedule schedule;
  bitslice::ScheduleKey(key.data(), schedule);
  for (std::size_t count : {std::size_t{65}, bitslice::BlocksPerPass(path()) * 2 + 3}) {
    const Bytes data = RandomBytes(random, 8 * count);
    const Bytes expected = PluginEngine(key, data, true);
    Bytes buffer(8 * count + 1);
    std::copy(data.begin(), data.end(), buffer.begin() + 1);
    bitslice::EncryptBlocks(schedule, buffer.data() + 1, buffer.data() + 1, count, path());
    EXPECT_EQ(Bytes(buffer.begin() + 1, buffer.end()), expected) << count << " blocks";
    bitslice::DecryptBlocks(schedule, buffer.data() + 1, buffer.data() + 1, count, path());
    EXPECT_EQ(Bytes(buffer.begin() + 1, buffer.end()), data) << count << " blocks";
  }
}

// Nothing is written past the last block, however short the last pass.
TEST_P(BitsliceTest, WritesOnlyTheGivenBlocks) {
  std::mt19937 random(5);
  const Bytes key = RandomBytes(random, 8), data = RandomBytes(random, 8 * 3);
  bitslice::KeySchedule schedule;
  bitslice::ScheduleKey(key.data(), schedule);
  Bytes out(8 * 4, 0xA5);
  bitslice::EncryptBlocks(schedule, data.data(), out.data(), 3, path());
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 24), PluginEngine(key, data, true));
  EXPECT_EQ(Bytes(out.begin() + 24, out.end()), Bytes(8, 0xA5));
  bitslice::EncryptBlocks(schedule, data.data(), out.data(), 0, path());
  EXPECT_EQ(Bytes(out.begin() + 24, out.end()), Bytes(8, 0xA5));
}

#ifdef KESTU_TEST_OPENSSL
TEST_P(BitsliceTest, MatchesOpenSslOnRandomKeysAndBlocks) {
  std::mt19937 random(777 + static_cast<unsigned>(path()));
  for (int round = 0; round < 4; ++round) {
    for (std::size_t count : kBlockCounts) {
      const Bytes key = RandomBytes(random, 8), data = RandomBytes(random, 8 * count);
      EXPECT_EQ(Encrypt(key, data, path()), OpenSslDesEcb(key, data, true)) << count << " blocks";
      EXPECT_EQ(Decrypt(key, data, path()), OpenSslDesEcb(key, data, false)) << count << " blocks";
    }
  }
}
#endif

INSTANTIATE_TEST_SUITE_P(Paths, BitsliceTest, testing::Values(Path::kWords64, Path::kSse2, Path::kAvx2),
                         [](const testing::TestParamInfo<Path>& param) {
                           return std::string(bitslice::PathName(param.param));
                         });

// A slice whose 64 lanes are the 64 inputs of a box: input a_i is the truth
// table of bit i of the lane number, so one evaluation gives a circuit's
// whole truth table. Where kComplemented says so, the circuit gives the
// complement of the box's bit (the engine's round keys make up for it).
struct TruthTable {
  std::uint64_t v;
};
TruthTable operator&(TruthTable a, TruthTable b) { return {a.v & b.v}; }
TruthTable operator|(TruthTable a, TruthTable b) { return {a.v | b.v}; }
TruthTable operator^(TruthTable a, TruthTable b) { return {a.v ^ b.v}; }
TruthTable AndNot(TruthTable a, TruthTable b) { return {a.v & ~b.v}; }

TEST(BitsliceCircuits, EachCircuitGivesItsBoxOnAllInputs) {
  using Circuit = void (*)(TruthTable, TruthTable, TruthTable, TruthTable, TruthTable, TruthTable,
                           TruthTable&, TruthTable&, TruthTable&, TruthTable&);
  namespace circuits = kestu_cipher::bitslice::circuits;
  const Circuit boxes[8] = {circuits::S1<TruthTable>, circuits::S2<TruthTable>, circuits::S3<TruthTable>,
                            circuits::S4<TruthTable>, circuits::S5<TruthTable>, circuits::S6<TruthTable>,
                            circuits::S7<TruthTable>, circuits::S8<TruthTable>};
  // Lane v is the box input a1..a6 = the bits of v, a1 the top one.
  TruthTable a[6];
  for (int i = 0; i < 6; ++i) {
    a[i].v = 0;
    for (int v = 0; v < 64; ++v) a[i].v |= std::uint64_t{(v >> (5 - i)) & 1u} << v;
  }
  for (int b = 0; b < 8; ++b) {
    // Start from ones, to see that each output is added rather than stored.
    TruthTable o[4] = {{~0ull}, {~0ull}, {~0ull}, {~0ull}};
    boxes[b](a[0], a[1], a[2], a[3], a[4], a[5], o[0], o[1], o[2], o[3]);
    for (int v = 0; v < 64; ++v) {
      const int row = ((v >> 5) << 1) | (v & 1), column = (v >> 1) & 15;
      const int value = des_tables::kSBoxes[b * 64 + row * 16 + column];
      for (int bit = 0; bit < 4; ++bit) {
        const unsigned expected = ((value >> (3 - bit)) & 1) ^ circuits::kComplemented[4 * b + bit];
        EXPECT_EQ((o[bit].v >> v) & 1, 1 - expected)
            << "S" << b + 1 << " input " << v << " output bit " << bit;
      }
    }
  }
}

}  // namespace
