#include "cipher/des_engine.h"

#include <algorithm>

#include "cipher/des_tables.h"

namespace {

template <int N>
void CopyTable(OneBasedArray<N>& array, const std::int32_t (&table)[N]) {
  for (int i = 1; i <= N; ++i) array[i] = table[i - 1];
}

// Byte j of an 8-byte block supplies bits 8(j-1)+1..8j, top bit first.
void SpreadBlock(const std::uint8_t* bytes, BitArray<64>& bits) {
#pragma GCC unroll 8
  for (int j = 1; j <= 8; ++j) {
    const int byte = bytes[j - 1];
#pragma GCC unroll 8
    for (int k = 1; k <= 8; ++k) bits[8 * (j - 1) + k] = (byte >> (8 - k)) & 1;
  }
}

// Checks once that every entry of a table is an index 1..Count, so that the
// loops using the entries read through AtCheckedIndex without a check per
// access. Count is a power of two, so the entries less one are all below it
// exactly when their bitwise OR is. A bad entry ends in the usual report.
template <int Count, int N>
void CheckTableEntries(const OneBasedArray<N>& table) {
  static_assert((Count & (Count - 1)) == 0);
  std::uint32_t bits = 0;
  for (int i = 0; i < N; ++i) bits |= static_cast<std::uint32_t>(table.items[i]) - 1u;
  if (bits >= static_cast<std::uint32_t>(Count)) [[unlikely]]
    for (int i = 1; i <= N; ++i) CheckOneBasedIndex(table[i], Count);
}

// An element whose index is a table entry already checked by CheckTableEntries.
template <int N>
std::int32_t AtCheckedIndex(const BitArray<N>& bits, int index) {
  return bits.items[static_cast<std::size_t>(index) - 1];
}

void GatherBlock(const BitArray<64>& bits, std::uint8_t* bytes) {
#pragma GCC unroll 8
  for (int j = 1; j <= 8; ++j) {
    int byte = 0;
#pragma GCC unroll 8
    for (int k = 1; k <= 8; ++k) byte = (byte << 1) | bits[8 * (j - 1) + k];
    bytes[j - 1] = static_cast<std::uint8_t>(byte);
  }
}

}  // namespace

void DesEngineRelease::operator()(DesEngine* engine) const { engine->Destroy(); }

DesEnginePtr DesEngine::Create() {
  DesEnginePtr engine(new DesEngine);
  engine->LoadTables();
  return engine;
}

void DesEngine::LoadTables() {
  CopyTable(Pc1, des_tables::kPc1);
  CopyTable(Shifts, des_tables::kShifts);
  CopyTable(Pc2, des_tables::kPc2);
  CopyTable(Ip, des_tables::kIp);
  CopyTable(IpInverse, des_tables::kIpInverse);
  CopyTable(Expansion, des_tables::kExpansion);
  CopyTable(SBoxes, des_tables::kSBoxes);
  CopyTable(PBox, des_tables::kPBox);
}

void DesEngine::Destroy() { delete this; }

DesEnginePtr DesEngine::Copy() const { return DesEnginePtr(new DesEngine(*this)); }

ByteArray DesEngine::Encrypt(const ByteArray& data, std::string_view key) {
  BuildRoundKeys(NormaliseKey(key));
  return ProcessBlocks(Pad(data), 0);
}

ByteArray DesEngine::Decrypt(const ByteArray& data, std::string_view key) {
  BuildRoundKeys(NormaliseKey(key));
  return Unpad(ProcessBlocks(data, 1));
}

ByteArray DesEngine::Pad(const ByteArray& data) const {
  const std::size_t n = 8 - data.size() % 8;
  ByteArray padded;
  padded.reserve(data.size() + n);
  padded.assign(data.begin(), data.end());
  padded.insert(padded.end(), n, static_cast<std::uint8_t>(n));
  return padded;
}

ByteArray DesEngine::NormaliseKey(std::string_view key) const {
  ByteArray normalised(8, 0);
  std::copy_n(key.begin(), std::min<std::size_t>(key.size(), 8), normalised.begin());
  return normalised;
}

ByteArray DesEngine::Unpad(const ByteArray& data) const {
  const int last = data.empty() ? 0 : static_cast<std::int8_t>(data.back());
  const long long length = static_cast<long long>(data.size());
  const long long kept = std::clamp(length - last, 0LL, length);
  return ByteArray(data.begin(), data.begin() + kept);
}

void DesEngine::BuildRoundKeys(const ByteArray& key) {
  // Reads exactly 8 bytes, whatever the caller passed.
  std::uint8_t keyBytes[8] = {};
  std::copy_n(key.begin(), std::min<std::size_t>(key.size(), 8), keyBytes);
  BitArray<64> keyBits;
  SpreadBlock(keyBytes, keyBits);
  // C is elements 1..28, D elements 29..56.
  BitArray<56> cd;
  CheckTableEntries<64>(Pc1);
  for (int i = 1; i <= 56; ++i) cd[i] = AtCheckedIndex(keyBits, Pc1[i]);
  // Rotating both halves left by the total shift s and then applying
  // permuted choice 2 is one index step per key bit.
  int s = 0;
  for (int n = 1; n <= 16; ++n) {
    s += Shifts[n];
    for (int j = 1; j <= 48; ++j) {
      const int c = Pc2[j];
      const int halfEnd = c <= 28 ? 28 : 56;  // the end of c's half, C or D
      int h = c + s;
      if (h > halfEnd) h -= 28;
      RoundKeys[(n - 1) * 48 + j] = cd[h];
    }
  }
}

ByteArray DesEngine::ProcessBlocks(const ByteArray& data, int direction) const {
  const std::size_t count = data.size() / 8;
  ByteArray result(8 * count);
  BitArray<64> block;
  BitArray<64> permuted;
  if (count > 0) {
    CheckTableEntries<64>(Ip);
    CheckTableEntries<64>(IpInverse);
  }
  for (std::size_t i = 0; i < count; ++i) {
    SpreadBlock(data.data() + 8 * i, block);
#pragma GCC unroll 64
    for (int k = 1; k <= 64; ++k) permuted[k] = AtCheckedIndex(block, Ip[k]);
    if (direction == 0)
      EncryptRounds(permuted);
    else
      DecryptRounds(permuted);
#pragma GCC unroll 64
    for (int k = 1; k <= 64; ++k) block[k] = AtCheckedIndex(permuted, IpInverse[k]);
    GatherBlock(block, result.data() + 8 * i);
  }
  return result;
}

void DesEngine::EncryptRounds(BitArray<64>& block) const {
  for (int i = 1; i <= 16; ++i) Round(block, i, i != 16);
}

void DesEngine::DecryptRounds(BitArray<64>& block) const {
  for (int i = 1; i <= 16; ++i) Round(block, 17 - i, i != 16);
}

void DesEngine::Round(BitArray<64>& block, int roundNumber, bool swap) const {
  BitArray<32> left;
  BitArray<32> right;
#pragma GCC unroll 32
  for (int k = 1; k <= 32; ++k) {
    left[k] = block[k];
    right[k] = block[32 + k];
  }
  const BitArray<32> savedRight = right;

  // Checking the round key's first and last index up front lets the
  // compiler see that the 46 between them are inside RoundKeys too.
  const int keyBase = (roundNumber - 1) * 48;
  CheckOneBasedIndex(keyBase + 1, RoundKeys.kCount);
  CheckOneBasedIndex(keyBase + 48, RoundKeys.kCount);
  CheckTableEntries<32>(Expansion);
  CheckTableEntries<32>(PBox);

  // Expansion, key mixing and substitution box by box, so that each box's
  // six bits are used while they are at hand.
  BitArray<48> expanded;
  OneBasedArray<8> boxOutputs;
#pragma GCC unroll 8
  for (int b = 1; b <= 8; ++b) {
    const int y = 6 * (b - 1);
#pragma GCC unroll 6
    for (int k = y + 1; k <= y + 6; ++k)
      expanded[k] = AtCheckedIndex(right, Expansion[k]) ^ RoundKeys[keyBase + k];
    const int index = 32 * expanded[y + 1] + 16 * expanded[y + 6] + 8 * expanded[y + 2] +
                      4 * expanded[y + 3] + 2 * expanded[y + 4] + expanded[y + 5];
    boxOutputs[b] = SBoxes[(b - 1) * 64 + index + 1];
  }

  BitArray<32> function;
#pragma GCC unroll 8
  for (int b = 1; b <= 8; ++b) {
#pragma GCC unroll 4
    for (int k = 1; k <= 4; ++k) function[4 * (b - 1) + k] = (boxOutputs[b] >> (4 - k)) & 1;
  }
#pragma GCC unroll 32
  for (int k = 1; k <= 32; ++k) right[k] = left[k] ^ AtCheckedIndex(function, PBox[k]);

  // Swapped: R0 goes left and R right. Unswapped: R left and R0 right.
  if (swap) {
#pragma GCC unroll 32
    for (int k = 1; k <= 32; ++k) {
      block[k] = savedRight[k];
      block[32 + k] = right[k];
    }
  } else {
#pragma GCC unroll 32
    for (int k = 1; k <= 32; ++k) {
      block[k] = right[k];
      block[32 + k] = savedRight[k];
    }
  }
}
