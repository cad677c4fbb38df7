#pragma once
// The bytes of the blocks a call enciphers or deciphers, gathered from its
// texts: in the object itself up to kInline bytes (so a short text needs no
// allocation), on the heap beyond. Room is made first, then written and
// kept, so nothing is zero-filled on the way. kSlack bytes past the room
// may always be read, so that kernels reading whole registers take a
// text's last bytes too.

#include <cstddef>
#include <cstring>
#include <memory>

namespace kestu_cipher::path {

class BlockBuffer {
 public:
  static constexpr std::size_t kInline = 3072;
  static constexpr std::size_t kSlack = 32;

  BlockBuffer() = default;
  BlockBuffer(const BlockBuffer&) = delete;
  BlockBuffer& operator=(const BlockBuffer&) = delete;

  // Room for n more bytes past the end.
  unsigned char* Room(std::size_t n) {
    if (n > capacity_ - size_) Grow(size_ + n);
    return data_ + size_;
  }
  void Keep(std::size_t n) { size_ += n; }
  void Clear() { size_ = 0; }

  unsigned char* Data() { return data_; }
  std::size_t Size() const { return size_; }
  // How many bytes may be read from `at` on: the bytes kept there and the slack.
  std::size_t ReadableFrom(std::size_t at) const { return size_ - at + kSlack; }

 private:
  void Grow(std::size_t needed) {
    std::size_t capacity = capacity_ * 2;
    if (capacity < needed) capacity = needed;
    auto grown = std::make_unique_for_overwrite<unsigned char[]>(capacity + kSlack);
    if (size_ > 0) std::memcpy(grown.get(), data_, size_);
    heap_ = std::move(grown);
    data_ = heap_.get();
    capacity_ = capacity;
  }

  unsigned char inline_[kInline + kSlack];
  std::unique_ptr<unsigned char[]> heap_;
  unsigned char* data_ = inline_;
  std::size_t capacity_ = kInline;
  std::size_t size_ = 0;
};

}  // namespace kestu_cipher::path
