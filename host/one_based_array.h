#pragma once
// A fixed-size array addressed from 1, as the cipher's tables are written.
// Every index is checked; one outside 1..N ends in the fatal-error report.

#include <array>
#include <cstdint>

#include "host/fatal_error.h"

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
