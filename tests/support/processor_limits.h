#pragma once
// Tests run once under each processor limit: the kernels that limit allows
// take the work, and a limit the processor does not reach is skipped.
#include <gtest/gtest.h>

#include <string>

#include "kestu_cipher/processor.h"

namespace processor_limits {

using kestu_cipher::processor::InstructionSet;

// Each test under the limit it is given, lifted again when the test ends.
class LimitedTest : public testing::TestWithParam<InstructionSet> {
 protected:
  void SetUp() override {
    if (!kestu_cipher::processor::Has(GetParam()))
      GTEST_SKIP() << "this processor has no " << kestu_cipher::processor::Name(GetParam());
    kestu_cipher::processor::Limit(GetParam());
  }
  void TearDown() override { kestu_cipher::processor::Limit(InstructionSet::kAvx2); }
};

inline auto EveryLimit() {
  return testing::Values(InstructionSet::kBaseline, InstructionSet::kSse2, InstructionSet::kAvx2);
}

inline std::string LimitName(const testing::TestParamInfo<InstructionSet>& param) {
  return kestu_cipher::processor::Name(param.param);
}

}  // namespace processor_limits
