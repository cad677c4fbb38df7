#pragma once
// The host executable's path, split at its last backslash.

#include <string_view>

#include "core/values.h"

struct HostPath {
  TextValue directory;  // never ends in a backslash; empty without one
  TextValue fileName;
};

// Splits at the last backslash, walking whole GBK characters so that the
// second byte of a double-byte character (which may be 0x5C) never counts.
HostPath SplitHostPath(std::string_view path);

// The directory, one backslash, the file name.
TextValue JoinHostPath(const HostPath& path);
