// The engine choice: at every processor limit, every block count around
// the places where the plan changes (the crossover to a padded pass, whole
// passes) gives OpenSSL's bytes in both directions, in place too; and the
// limit narrows every kernel choice. Built natively and for Windows (run
// under Wine, against the plugin's engine instead of OpenSSL), where the
// crossovers differ.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "kestu_cipher/bitslice/des_bitslice.h"
#include "kestu_cipher/des_blocks.h"
#include "kestu_cipher/processor.h"
#include "tests/support/des_block_oracles.h"
#include "tests/support/processor_limits.h"
#include "tests/support/random_bytes.h"

#ifdef KESTU_TEST_OPENSSL
#include "cipher_test_support.h"
#endif

namespace {

namespace processor = kestu_cipher::processor;
using Bytes = std::vector<std::uint8_t>;

#ifdef KESTU_TEST_OPENSSL
const auto Expected = OpenSslDesEcb;
#else
const auto Expected = des_block_oracles::PluginEngine;
#endif

using DesBlocksTest = processor_limits::LimitedTest;

TEST_P(DesBlocksTest, TheLimitNarrowsTheChoice) {
  EXPECT_EQ(processor::Widest(), GetParam());
  EXPECT_EQ(kestu_cipher::bitslice::InstructionSetOf(kestu_cipher::bitslice::BestPath()), GetParam());
  EXPECT_EQ(kestu_cipher::PlanDesBlocks(1000).path, kestu_cipher::bitslice::BestPath());
}

// Counts next to every count whose plan differs from the one before it,
// and next to every whole number of passes.
std::set<std::size_t> CountsAroundPlanChanges(std::size_t most) {
  std::set<std::size_t> counts = {0, 1};
  const std::size_t perPass = kestu_cipher::bitslice::BlocksPerPass(kestu_cipher::bitslice::BestPath());
  for (std::size_t n = perPass; n <= most; n += perPass) counts.insert({n - 1, n, n + 1});
  kestu_cipher::DesBlocksPlan before = kestu_cipher::PlanDesBlocks(0);
  for (std::size_t n = 1; n <= most; ++n) {
    const kestu_cipher::DesBlocksPlan plan = kestu_cipher::PlanDesBlocks(n);
    if ((plan.lookup == 0) != (before.lookup == 0) || plan.bitsliced != before.bitsliced)
      counts.insert({n - 1, n, n + 1});
    before = plan;
  }
  return counts;
}

TEST_P(DesBlocksTest, PlansCoverEveryBlockOnce) {
  for (std::size_t n = 0; n <= 1100; ++n) {
    const kestu_cipher::DesBlocksPlan plan = kestu_cipher::PlanDesBlocks(n);
    EXPECT_EQ(plan.bitsliced + plan.lookup, n) << n << " blocks";
    // Only the last pass may be padded, and then nothing is left for the lookup engine.
    if (plan.lookup > 0) {
      EXPECT_EQ(plan.bitsliced % kestu_cipher::bitslice::BlocksPerPass(plan.path), 0u) << n << " blocks";
    }
  }
}

TEST_P(DesBlocksTest, AgreesWithTheOracleAroundEveryPlanChange) {
  std::mt19937 random(4242 + static_cast<unsigned>(GetParam()));
  for (std::size_t n : CountsAroundPlanChanges(3 * 256 + 64)) {
    const Bytes key = RandomBytes(random, 8), data = RandomBytes(random, 8 * n);
    kestu_cipher::DesSchedules schedules;
    kestu_cipher::ScheduleDes(key.data(), schedules);
    for (const bool encipher : {true, false}) {
      const auto blocks = encipher ? kestu_cipher::EncipherBlocks : kestu_cipher::DecipherBlocks;
      Bytes out(data.size() + 8, 0xA5);
      blocks(schedules, data.data(), out.data(), n);
      const Bytes expected = Expected(key, data, encipher);
      EXPECT_EQ(Bytes(out.begin(), out.end() - 8), expected) << (encipher ? "encipher " : "decipher ") << n;
      EXPECT_EQ(Bytes(out.end() - 8, out.end()), Bytes(8, 0xA5)) << "written past " << n << " blocks";
      Bytes inPlace = data;
      blocks(schedules, inPlace.data(), inPlace.data(), n);
      EXPECT_EQ(inPlace, expected) << (encipher ? "encipher " : "decipher ") << n << " in place";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Limits, DesBlocksTest, processor_limits::EveryLimit(), processor_limits::LimitName);

}  // namespace
