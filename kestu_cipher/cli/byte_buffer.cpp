/*
 * Owns one block from realloc. TryReserve alone grows it; Reserve repeats that until it succeeds,
 * and ReserveMore and Assign go through Reserve.
 */
#include "kestu_cipher/cli/byte_buffer.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace kestu_cipher::cli {

ByteBuffer::~ByteBuffer() { std::free(data_); }

bool ByteBuffer::TryReserve(std::size_t capacity) {
  if (capacity <= capacity_) return true;
  void* grown = std::realloc(data_, capacity);
  // A failed realloc leaves the old block valid, so data_ must not be overwritten before this
  // test.
  if (!grown) return false;
  data_ = static_cast<char*>(grown);
  capacity_ = capacity;
  return true;
}

void ByteBuffer::Reserve(std::size_t capacity) {
  while (!TryReserve(capacity)) {
    // As operator new: the handler frees memory or ends the program.
    std::new_handler handler = std::get_new_handler();
    if (!handler) std::abort();
    handler();
  }
}

void ByteBuffer::ReserveMore(std::size_t extra) {
  const std::size_t needed = size_ + extra;
  if (needed <= capacity_) return;
  // With capacity 100 and 90 bytes held, 20 more gives 200, while 500 more gives exactly 590.
  Reserve(needed > 2 * capacity_ ? needed : 2 * capacity_);
}

void ByteBuffer::Release() {
  std::free(data_);
  data_ = nullptr;
  size_ = capacity_ = 0;
}

void ByteBuffer::Assign(const char* from, std::size_t length) {
  Reserve(length);
  // An empty buffer may have a null data_, which memmove must not be given.
  if (length > 0) std::memmove(data_, from, length);
  size_ = length;
}

void ByteBuffer::Swap(ByteBuffer& other) noexcept {
  std::swap(data_, other.data_);
  std::swap(size_, other.size_);
  std::swap(capacity_, other.capacity_);
}

}  // namespace kestu_cipher::cli
