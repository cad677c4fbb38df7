#pragma once
// DES-ECB over the blocks of one call on the engine that does them fastest:
// the table-driven engine for few blocks, the bitsliced passes for many
// (the widest path processor::Widest() allows). The one place where the
// server side picks a DES engine.

#include <cstddef>
#include <cstdint>
#include <mutex>

#include "kestu_cipher/bitslice/des_bitslice.h"
#include "kestu_cipher/lookup_des/des_lookup.h"

namespace kestu_cipher {

// Both engines' round keys of one key, made once per key and then only read,
// so one may serve any number of threads at once. The bitsliced layout
// (12 KiB to write, most of a key's making) is made the first time a call
// has blocks enough for a pass: a key that only ever sees short texts never
// pays for it. Wiped when it goes.
class DesSchedules {
 public:
  DesSchedules() = default;
  DesSchedules(const DesSchedules&) = delete;
  DesSchedules& operator=(const DesSchedules&) = delete;
  ~DesSchedules();

  const lookup_des::KeySchedule& Lookup() const { return lookup_; }
  const bitslice::KeySchedule& Bitsliced() const;

 private:
  friend void ScheduleDes(const std::uint8_t key[8], DesSchedules& schedules);

  std::uint8_t key_[8] = {};
  lookup_des::KeySchedule lookup_{};
  mutable std::once_flag bitslicedMade_;
  mutable bitslice::KeySchedule bitsliced_;
};

// The schedules of the 8-byte DES key (into a DesSchedules not used before).
void ScheduleDes(const std::uint8_t key[8], DesSchedules& schedules);

// DES-ECB of `blocks` 8-byte blocks from `in` to `out` (the standard's bit
// order, as the engines). `in` and `out` may be the same buffer but must not
// overlap otherwise.
void EncipherBlocks(const DesSchedules& schedules, const std::uint8_t* in, std::uint8_t* out,
                    std::size_t blocks);
void DecipherBlocks(const DesSchedules& schedules, const std::uint8_t* in, std::uint8_t* out,
                    std::size_t blocks);

// How a call splits its blocks: the first `bitsliced` in passes of `path`
// (the last of them padded when it is short), the remaining `lookup` on the
// table-driven engine. For tests and benchmarks; the calls above follow it.
struct DesBlocksPlan {
  bitslice::Path path;
  std::size_t bitsliced;
  std::size_t lookup;
};
DesBlocksPlan PlanDesBlocks(std::size_t blocks);

}  // namespace kestu_cipher
