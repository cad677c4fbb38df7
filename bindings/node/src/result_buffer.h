#pragma once
// Room for a result of the library, sized by its bound: on the stack when
// that is small (every ordinary text), else on the heap.

#include <cstddef>
#include <memory>
#include <new>

namespace kestu_node {

class ResultBuffer {
 public:
  explicit ResultBuffer(std::size_t capacity) : capacity_(capacity) {
    if (capacity > sizeof(inline_)) heap_.reset(new (std::nothrow) char[capacity]);
  }
  ResultBuffer(const ResultBuffer&) = delete;
  ResultBuffer& operator=(const ResultBuffer&) = delete;

  // False when the heap had no room for it.
  bool Allocated() const { return capacity_ <= sizeof(inline_) || heap_ != nullptr; }
  char* Data() { return heap_ ? heap_.get() : inline_; }
  std::size_t Capacity() const { return capacity_; }

 private:
  std::size_t capacity_;
  std::unique_ptr<char[]> heap_;
  char inline_[4096];
};

}  // namespace kestu_node
