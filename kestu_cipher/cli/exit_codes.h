#pragma once
// The tool's exit codes and what each means: main returns them, --help and
// the manual page list them from this one table.

#include <span>
#include <string_view>

#include "kestu_cipher/kestu_cipher.h"

namespace kestu_cipher::cli {

enum class ExitCode : int {
  kSuccess = 0,
  kUsage = 2,
  kInvalidInput = 3,
  kNotDecipherable = 4,
  kInputOutput = 5,
  kInternal = 6,
};

struct ExitCodeEntry {
  ExitCode code;
  std::string_view meaning;
};

std::span<const ExitCodeEntry> ExitCodes();

// The exit code of a library status.
ExitCode ExitCodeOf(kestu_cipher_status status);

}  // namespace kestu_cipher::cli
