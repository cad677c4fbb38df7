#pragma once
// Where a call's results go: one after another into the caller's buffer,
// or nowhere while a call only measures them (the caller's buffer is left
// alone then). Each result is written into Room(n) and kept with Keep: room
// in the buffer itself when n bytes fit there, else a scratch area whose
// kept bytes are copied into the buffer.

#include <cstddef>
#include <cstring>
#include <memory>

namespace kestu_cipher::path {

class Output {
 public:
  // Results into `buffer` (of `capacity` bytes); a null buffer measures.
  // When writing, the caller knows that the kept bytes fit.
  Output(char* buffer, std::size_t capacity) : buffer_(buffer), capacity_(buffer ? capacity : 0) {}

  // Where up to n bytes may be written past the results so far.
  char* Room(std::size_t n) {
    if (buffer_ != nullptr && capacity_ - length_ >= n) return buffer_ + length_;
    if (n > scratchSize_) {
      scratch_ = std::make_unique_for_overwrite<char[]>(n);
      scratchSize_ = n;
    }
    return scratch_.get();
  }

  // Keeps n bytes written at `at`, a pointer Room gave (or into it).
  void Keep(const char* at, std::size_t n) {
    if (buffer_ != nullptr && at != buffer_ + length_ && n > 0) std::memmove(buffer_ + length_, at, n);
    length_ += n;
  }

  std::size_t Length() const { return length_; }

 private:
  char* buffer_;
  std::size_t capacity_;
  std::size_t length_ = 0;
  std::unique_ptr<char[]> scratch_;
  std::size_t scratchSize_ = 0;
};

}  // namespace kestu_cipher::path
