#pragma once
// The host's ResultBuffer, guarded: every byte starts as a fill pattern and
// an inaccessible page follows the last one, so a handler that writes more
// than its text and NUL is caught (by the pattern) or stopped (by the page).

#include <cstddef>
#include <string>

class ResultBuffer {
 public:
  // Room for at least the given number of bytes.
  explicit ResultBuffer(std::size_t capacity);
  ResultBuffer(const ResultBuffer&) = delete;
  ResultBuffer& operator=(const ResultBuffer&) = delete;
  ~ResultBuffer();

  char* Address() const { return start_; }
  std::size_t Capacity() const { return capacity_; }
  bool Usable() const { return start_ != nullptr; }

  // Whether the handler left every byte as it was.
  bool Untouched() const;
  // Whether a NUL ends a text somewhere in the buffer.
  bool HoldsNul() const;
  // The text before the first NUL (empty without one).
  std::string DeliveredText() const;
  // How many bytes after the text's NUL no longer hold the fill pattern.
  std::size_t BytesTouchedBeyondText() const;

 private:
  char* reservation_ = nullptr;
  char* start_ = nullptr;
  std::size_t capacity_ = 0;
};

// The capacity a call gets: results can be far larger than their input.
std::size_t ResultCapacityFor(std::size_t parameterBytes);
