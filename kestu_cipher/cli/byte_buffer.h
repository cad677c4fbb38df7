#pragma once
// A growable run of bytes that is never zero-filled: room is made with
// realloc, so a large buffer costs only the pages that are written, and
// growing one moves its pages rather than copying them where the system
// allows. A failed request goes to the new-handler, as operator new does.

#include <cstddef>

namespace kestu_cipher::cli {

class ByteBuffer {
 public:
  ByteBuffer() = default;
  ByteBuffer(const ByteBuffer&) = delete;
  ByteBuffer& operator=(const ByteBuffer&) = delete;
  ByteBuffer(ByteBuffer&& other) noexcept { Swap(other); }
  ByteBuffer& operator=(ByteBuffer&& other) noexcept {
    Swap(other);
    return *this;
  }
  ~ByteBuffer();

  char* data() { return data_; }
  const char* data() const { return data_; }
  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }
  bool empty() const { return size_ == 0; }

  // Room for at least `capacity` bytes; the bytes held stay.
  void Reserve(std::size_t capacity);
  // The same, but false (and the buffer as it was) when the system refuses.
  bool TryReserve(std::size_t capacity);
  // Room for `extra` bytes after the ones held, growing geometrically.
  void ReserveMore(std::size_t extra);
  // The size after bytes were written into the room past it (at most the capacity).
  void Resize(std::size_t size) { size_ = size; }
  void Clear() { size_ = 0; }
  // Gives the memory back.
  void Release();
  // Replaces the bytes held with [from, from + length).
  void Assign(const char* from, std::size_t length);
  void Swap(ByteBuffer& other) noexcept;

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0, capacity_ = 0;
};

}  // namespace kestu_cipher::cli
