#pragma once
// The plugin's one way of stopping on an error it cannot continue from:
// a stop box captioned "错误", then the process ends with exit code -1.

#include <cstddef>

// Builds the report text into out (always NUL-terminated, cut to fit) and
// returns its length. Kept apart from the box so it can be checked alone.
std::size_t BuildFatalReport(int code, const char* message, char* out, std::size_t capacity);

[[noreturn]] void ReportFatalError(int code, const char* message);

// Whether the process is ending through ReportFatalError: the unload that
// the process end brings then leaves the module's memory alone.
bool FatalExitStarted();

// Index below the first element of one of the plugin's arrays (code 4).
[[noreturn]] void ReportIndexBelowFirst();
// Index beyond the last element (code 1).
[[noreturn]] void ReportIndexBeyondLast();
// A failed allocation of the given number of bytes (code 0).
[[noreturn]] void ReportAllocationFailure(std::size_t bytes);

// Checks a 1-based index against an element count.
inline void CheckOneBasedIndex(long long index, long long count) {
  // One unsigned comparison covers both ends on the path taken every time.
  if (static_cast<unsigned long long>(index - 1) >= static_cast<unsigned long long>(count)) [[unlikely]] {
    if (index < 1) ReportIndexBelowFirst();
    ReportIndexBeyondLast();
  }
}

// Checks a 0-based index against an element count.
inline void CheckZeroBasedIndex(long long index, long long count) { CheckOneBasedIndex(index + 1, count); }
