#pragma once
// What the library's kernels may use of this processor: probed once, and
// narrowed by tests and benchmarks that want a slower kernel. Every kernel
// choice of the library asks here.

namespace kestu_cipher::processor {

// Instruction sets the kernels are written for, each one including the one
// before: any x86 processor, SSE2, AVX2.
enum class InstructionSet { kBaseline, kSse2, kAvx2 };

// Whether this processor, and the system (which must save the wider
// registers), run the set; probed on first use, safe from any thread.
bool Has(InstructionSet set);

// The widest set the kernels may use: the widest this processor has, or the
// limit when that is narrower.
InstructionSet Widest();

// For tests and benchmarks: kernels chosen from now on use no set wider than
// `limit`; InstructionSet::kAvx2 lifts the limit. Set it while no other
// thread is calling the library, so that every call of a run sees the same.
void Limit(InstructionSet limit);

// "baseline", "sse2" or "avx2".
const char* Name(InstructionSet set);

}  // namespace kestu_cipher::processor
