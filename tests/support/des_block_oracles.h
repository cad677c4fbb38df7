#pragma once
// What the server side's DES engines are checked against, block for block:
// the plugin's own engine (on every build), and the published known answers
// laid end to end.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "cipher/des_engine.h"

namespace des_block_oracles {

using Bytes = std::vector<std::uint8_t>;

// Every whole block of data through the plugin's engine under the 8-byte key.
inline Bytes PluginEngine(const Bytes& key, const Bytes& data, bool encipher) {
  DesEnginePtr engine = DesEngine::Create();
  engine->BuildRoundKeys(key);
  return engine->ProcessBlocks(data, encipher ? 0 : 1);
}

// `count` copies of one block.
inline Bytes Repeated(const Bytes& block, std::size_t count) {
  Bytes data;
  for (std::size_t i = 0; i < count; ++i) data.insert(data.end(), block.begin(), block.end());
  return data;
}

}  // namespace des_block_oracles
