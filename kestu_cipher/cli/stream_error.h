#pragma once
// The reason a stream call failed: its errno, which a short write may leave unset.

#include <cerrno>

namespace kestu_cipher::cli {

inline int StreamError() { return errno != 0 ? errno : EIO; }

}  // namespace kestu_cipher::cli
