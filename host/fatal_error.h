#pragma once
// The plugin's one way of stopping on an error it cannot continue from:
// a stop box captioned "错误", then the process ends with exit code -1.

#include <cstddef>

#include "core/one_based_array.h"

// Builds the report text into out (always NUL-terminated, cut to fit) and
// returns its length. Kept apart from the box so it can be checked alone.
std::size_t BuildFatalReport(int code, const char* message, char* out, std::size_t capacity);

[[noreturn]] void ReportFatalError(int code, const char* message);

// Whether the process is ending through ReportFatalError: the unload that
// the process end brings then leaves the module's memory alone.
bool FatalExitStarted();

// The plugin's answer to an index outside one of its arrays (see
// core/one_based_array.h): code 4 below the first element, code 1 beyond
// the last. The library entry sets it as the index failure handler at load.
[[noreturn]] void ReportIndexFailure(IndexFailure failure);
// A failed allocation of the given number of bytes (code 0).
[[noreturn]] void ReportAllocationFailure(std::size_t bytes);
