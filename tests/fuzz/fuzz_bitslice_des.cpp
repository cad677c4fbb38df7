// The bitsliced engine, along every path this processor has, enciphers as
// the plugin's engine does and deciphers that back to the input (so it
// deciphers as the plugin's engine too, which costs a second slow run).
// Input: the 8-byte key, then the blocks (a trailing partial block is
// ignored).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "cipher/des_engine.h"
#include "kestu_cipher/bitslice/des_bitslice.h"

namespace bitslice = kestu_cipher::bitslice;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return 0;
  const ByteArray key(data, data + 8);
  const std::size_t blocks = (size - 8) / 8;
  const ByteArray input(data + 8, data + 8 + 8 * blocks);

  DesEnginePtr engine = DesEngine::Create();
  engine->BuildRoundKeys(key);
  const ByteArray expected = engine->ProcessBlocks(input, 0);

  bitslice::KeySchedule schedule;
  bitslice::ScheduleKey(key.data(), schedule);
  for (bitslice::Path path : {bitslice::Path::kWords64, bitslice::Path::kSse2, bitslice::Path::kAvx2}) {
    if (!bitslice::PathSupported(path)) continue;
    ByteArray output(input.size());
    bitslice::EncryptBlocks(schedule, input.data(), output.data(), blocks, path);
    if (output != expected) std::abort();
    bitslice::DecryptBlocks(schedule, expected.data(), output.data(), blocks, path);
    if (output != input) std::abort();
  }
  return 0;
}
