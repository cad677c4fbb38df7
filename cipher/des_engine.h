#pragma once
// DES (FIPS 46) in ECB mode with PKCS #5 padding and a lenient unpadding.
// The engine works on bits held one per integer, addressed from 1, and
// drives every permutation and substitution straight from the standard's
// tables, of which each engine holds its own copies.

#include <memory>
#include <string_view>

#include "core/one_based_array.h"
#include "core/values.h"

class DesEngine;

// Releases an engine through its Destroy operation.
struct DesEngineRelease {
  void operator()(DesEngine* engine) const;
};
using DesEnginePtr = std::unique_ptr<DesEngine, DesEngineRelease>;

class DesEngine final {
 public:
  // A new engine with its tables loaded and its round keys all zero.
  static DesEnginePtr Create();

  // Releases the engine and its arrays.
  virtual void Destroy();
  // A new engine holding copies of all nine arrays.
  virtual DesEnginePtr Copy() const;
  // Pads and enciphers the data under the first 8 bytes of the key text.
  virtual ByteArray Encrypt(const ByteArray& data, std::string_view key);
  // Deciphers the whole blocks of the data and removes the padding.
  virtual ByteArray Decrypt(const ByteArray& data, std::string_view key);
  // Adds n bytes of value n (1..8) so the length becomes a multiple of 8.
  virtual ByteArray Pad(const ByteArray& data) const;
  // The key text's first 8 bytes, zero-filled up to 8.
  virtual ByteArray NormaliseKey(std::string_view key) const;
  // Drops as many trailing bytes as the last byte says (read as signed).
  virtual ByteArray Unpad(const ByteArray& data) const;
  // The 16 round keys of the 8-byte key, into RoundKeys.
  virtual void BuildRoundKeys(const ByteArray& key);
  // Every whole 8-byte block, enciphered (direction 0) or deciphered (1).
  virtual ByteArray ProcessBlocks(const ByteArray& data, int direction) const;
  virtual void EncryptRounds(BitArray<64>& block) const;
  virtual void DecryptRounds(BitArray<64>& block) const;
  // One round with round key roundNumber (1..16); the halves are exchanged
  // afterwards when swap is set.
  virtual void Round(BitArray<64>& block, int roundNumber, bool swap) const;

  OneBasedArray<56> Pc1;
  OneBasedArray<16> Shifts;
  OneBasedArray<48> Pc2;
  OneBasedArray<64> Ip;
  OneBasedArray<64> IpInverse;
  OneBasedArray<48> Expansion;
  OneBasedArray<512> SBoxes;
  OneBasedArray<32> PBox;
  BitArray<768> RoundKeys;

 private:
  DesEngine() = default;  // every array zero-filled
  DesEngine(const DesEngine&) = default;
  ~DesEngine() = default;
  void LoadTables();
};
