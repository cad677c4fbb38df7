// The server side's DES engines against the plugin's: the table-driven
// engine, every bitsliced path this processor has and the engine choice by
// block count all encipher as the plugin's engine does, and decipher that
// back to the input (so they decipher as the plugin's engine too, which
// spares a second slow run).
// Input: the 8-byte key, then the blocks (a trailing partial block is
// ignored).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <cstdlib>

#include "cipher/des_engine.h"
#include "kestu_cipher/bitslice/des_bitslice.h"
#include "kestu_cipher/des_blocks.h"
#include "kestu_cipher/lookup_des/des_lookup.h"

namespace bitslice = kestu_cipher::bitslice;
namespace lookup_des = kestu_cipher::lookup_des;

namespace {

// One engine's two directions over the whole input, checked.
template <class Encipher, class Decipher>
void Check(const ByteArray& input, const ByteArray& expected, Encipher encipher, Decipher decipher) {
  ByteArray output(input.size());
  encipher(input.data(), output.data());
  if (output != expected) std::abort();
  decipher(expected.data(), output.data());
  if (output != input) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return 0;
  const ByteArray key(data, data + 8);
  const std::size_t blocks = (size - 8) / 8;
  const ByteArray input(data + 8, data + 8 + 8 * blocks);

  DesEnginePtr engine = DesEngine::Create();
  engine->BuildRoundKeys(key);
  const ByteArray expected = engine->ProcessBlocks(input, 0);

  // 12 KiB: not on the stack; made anew for each key.
  auto made = std::make_unique<kestu_cipher::DesSchedules>();
  kestu_cipher::DesSchedules& schedules = *made;
  kestu_cipher::ScheduleDes(key.data(), schedules);
  Check(
      input, expected,
      [&](const std::uint8_t* in, std::uint8_t* out) {
        lookup_des::EncryptBlocks(schedules.Lookup(), in, out, blocks);
      },
      [&](const std::uint8_t* in, std::uint8_t* out) {
        lookup_des::DecryptBlocks(schedules.Lookup(), in, out, blocks);
      });
  for (bitslice::Path path : {bitslice::Path::kWords64, bitslice::Path::kSse2, bitslice::Path::kAvx2}) {
    if (!bitslice::PathSupported(path)) continue;
    Check(
        input, expected,
        [&](const std::uint8_t* in, std::uint8_t* out) {
          bitslice::EncryptBlocks(schedules.Bitsliced(), in, out, blocks, path);
        },
        [&](const std::uint8_t* in, std::uint8_t* out) {
          bitslice::DecryptBlocks(schedules.Bitsliced(), in, out, blocks, path);
        });
  }
  Check(
      input, expected,
      [&](const std::uint8_t* in, std::uint8_t* out) {
        kestu_cipher::EncipherBlocks(schedules, in, out, blocks);
      },
      [&](const std::uint8_t* in, std::uint8_t* out) {
        kestu_cipher::DecipherBlocks(schedules, in, out, blocks);
      });
  return 0;
}
