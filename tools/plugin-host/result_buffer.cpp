/*
 * Gives a handler whole pages to write into and works out from the fill pattern what it changed.
 * The constructor reserves one page more than it commits, and that last page stays inaccessible.
 * The scanning methods read from start_, so Usable must be checked first.
 */
#include "tools/plugin-host/result_buffer.h"

#include <windows.h>

#include <cstring>

namespace {

constexpr unsigned char kFill = 0xCD;

std::size_t PageSize() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwPageSize;
}

}  // namespace

std::size_t ResultCapacityFor(std::size_t parameterBytes) { return 64 * 1024 + 4 * parameterBytes; }

ResultBuffer::ResultBuffer(std::size_t capacity) {
  std::size_t page = PageSize();
  // Rounds up: 65,576 bytes in 4,096-byte pages take 17 pages, or 69,632 bytes.
  std::size_t pages = (capacity + page - 1) / page;
  if (pages == 0) pages = 1;
  std::size_t usable = pages * page;
  reservation_ = static_cast<char*>(VirtualAlloc(nullptr, usable + page, MEM_RESERVE, PAGE_NOACCESS));
  if (!reservation_) return;
  // A failed commit leaves start_ null, which Usable reports, while the destructor still releases
  // the reservation.
  if (!VirtualAlloc(reservation_, usable, MEM_COMMIT, PAGE_READWRITE)) return;
  start_ = reservation_;
  capacity_ = usable;
  std::memset(start_, kFill, capacity_);
}

ResultBuffer::~ResultBuffer() {
  if (reservation_) VirtualFree(reservation_, 0, MEM_RELEASE);
}

bool ResultBuffer::Untouched() const {
  for (std::size_t i = 0; i < capacity_; ++i)
    if (static_cast<unsigned char>(start_[i]) != kFill) return false;
  return true;
}

bool ResultBuffer::HoldsNul() const { return std::memchr(start_, '\0', capacity_) != nullptr; }

std::string ResultBuffer::DeliveredText() const {
  const void* end = std::memchr(start_, '\0', capacity_);
  return end ? std::string(start_, static_cast<std::size_t>(static_cast<const char*>(end) - start_))
             : std::string();
}

std::size_t ResultBuffer::BytesTouchedBeyondText() const {
  if (!HoldsNul()) return 0;
  std::size_t first = DeliveredText().size() + 1;
  std::size_t touched = 0;
  for (std::size_t i = first; i < capacity_; ++i)
    if (static_cast<unsigned char>(start_[i]) != kFill) ++touched;
  return touched;
}
