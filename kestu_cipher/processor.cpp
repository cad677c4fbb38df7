#include "kestu_cipher/processor.h"

#include <atomic>

namespace kestu_cipher::processor {
namespace {

InstructionSet Probe() {
#if defined(__i386__) || defined(__x86_64__)
  __builtin_cpu_init();  // may run before the runtime's own start-up does it
  // The compiler's test for AVX2 also asks whether the system saves the
  // AVX registers.
  if (__builtin_cpu_supports("avx2")) return InstructionSet::kAvx2;
  if (__builtin_cpu_supports("sse2")) return InstructionSet::kSse2;
#endif
  return InstructionSet::kBaseline;
}

InstructionSet Probed() {
  static const InstructionSet probed = Probe();
  return probed;
}

// Constant-initialised, so a kernel chosen during another file's start-up
// already sees them. `widest` keeps the answer of Widest(), asked for every
// text, as one load; kUnknown until it is first asked or the limit changes.
constinit std::atomic<InstructionSet> limit{InstructionSet::kAvx2};
constexpr int kUnknown = -1;
constinit std::atomic<int> widest{kUnknown};

}  // namespace

bool Has(InstructionSet set) { return set <= Probed(); }

InstructionSet Widest() {
  const int known = widest.load(std::memory_order_relaxed);
  if (known != kUnknown) return static_cast<InstructionSet>(known);
  const InstructionSet limited = limit.load(std::memory_order_relaxed);
  const InstructionSet answer = limited < Probed() ? limited : Probed();
  widest.store(static_cast<int>(answer), std::memory_order_relaxed);
  return answer;
}

void Limit(InstructionSet set) {
  limit.store(set, std::memory_order_relaxed);
  widest.store(kUnknown, std::memory_order_relaxed);
}

const char* Name(InstructionSet set) {
  switch (set) {
    case InstructionSet::kSse2:
      return "sse2";
    case InstructionSet::kAvx2:
      return "avx2";
    case InstructionSet::kBaseline:
      break;
  }
  return "baseline";
}

}  // namespace kestu_cipher::processor
