#pragma once
// The key's bytes from where the options say: the command line, the
// environment, or a file.

#include <optional>
#include <string>

#include "kestu_cipher/cli/byte_buffer.h"
#include "kestu_cipher/cli/exit_codes.h"
#include "kestu_cipher/cli/options.h"

namespace kestu_cipher::cli {

// A key file is a key, not a document: anything longer is refused.
inline constexpr std::size_t kMaxKeyFileBytes = 64 * 1024;

struct KeyProblem {
  ExitCode code;
  std::string message;
};

// Fills `key`; a problem when the key cannot be had.
std::optional<KeyProblem> ReadKey(const Options& options, ByteBuffer& key);

}  // namespace kestu_cipher::cli
