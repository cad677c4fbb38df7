#pragma once
// A fixed-size array addressed from 1, as the cipher's tables are written.
// Every index is checked. An index outside the array goes to the handler
// that the program using this layer sets: the plugin's is its fatal-error
// report, the server-side library's its own.

#include <array>
#include <cstddef>
#include <cstdint>

enum class IndexFailure {
  kBelowFirst,  // an index below the array's first element
  kBeyondLast,  // an index beyond its last element
};

// What happens to an index outside an array; it must not return.
using IndexFailureHandler = void (*)(IndexFailure failure);

// Sets the handler for every array of the process. Without one, or should
// it return, the process aborts.
void SetIndexFailureHandler(IndexFailureHandler handler);

// Hands the failure to the handler.
[[noreturn]] void FailIndexCheck(IndexFailure failure);

// Checks a 1-based index against an element count.
inline void CheckOneBasedIndex(long long index, long long count) {
  // One unsigned comparison covers both ends on the path taken every time.
  if (static_cast<unsigned long long>(index - 1) >= static_cast<unsigned long long>(count)) [[unlikely]]
    FailIndexCheck(index < 1 ? IndexFailure::kBelowFirst : IndexFailure::kBeyondLast);
}

// Checks a 0-based index against an element count.
inline void CheckZeroBasedIndex(long long index, long long count) { CheckOneBasedIndex(index + 1, count); }

template <int N, class T = std::int32_t>
struct OneBasedArray {
  static constexpr int kCount = N;
  std::array<T, N> items{};

  T& operator[](int index) {
    CheckOneBasedIndex(index, N);
    return items[static_cast<std::size_t>(index) - 1];
  }
  const T& operator[](int index) const {
    CheckOneBasedIndex(index, N);
    return items[static_cast<std::size_t>(index) - 1];
  }
};

// A BitArray holds one bit per element, 0 or 1.
template <int N>
using BitArray = OneBasedArray<N, std::int32_t>;
