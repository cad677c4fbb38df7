/*
 * Pairs each exit code with its meaning in one static table, and folds the library's statuses into
 * a few of those codes. The table is handed out as a view, so callers copy nothing and may keep it
 * for the whole run. The usage and input/output codes never come from a status: the code that
 * meets such a problem picks them itself, as ReadKey does.
 */
#include "kestu_cipher/cli/exit_codes.h"

namespace kestu_cipher::cli {

namespace {

constexpr ExitCodeEntry kExitCodes[] = {
    {ExitCode::kSuccess, "success"},
    {ExitCode::kUsage, "usage error, or a --key-env variable that is not set"},
    {ExitCode::kInvalidInput,
     "invalid text or key: not valid in the encoding, a character GBK cannot hold, or a zero byte"},
    {ExitCode::kNotDecipherable,
     "wrong key or damaged cipher text: not a cipher text of the form, or not under this key; with "
     "--lines also a deciphered text that holds a line break (LF or CR)"},
    {ExitCode::kInputOutput,
     "the input, the key file or the output cannot be read or written (the message gives the "
     "system's reason), or the key file is longer than 64 KiB"},
    {ExitCode::kInternal, "out of memory, or --lines cannot start its threads (then nothing is written)"},
};

}  // namespace

std::span<const ExitCodeEntry> ExitCodes() { return kExitCodes; }

ExitCode ExitCodeOf(kestu_cipher_status status) {
  switch (status) {
    case KESTU_CIPHER_OK:
      return ExitCode::kSuccess;
    case KESTU_CIPHER_ERROR_INVALID_ENCODING:
    case KESTU_CIPHER_ERROR_NOT_IN_GBK:
    case KESTU_CIPHER_ERROR_ZERO_BYTE:
      return ExitCode::kInvalidInput;
    case KESTU_CIPHER_ERROR_NOT_CIPHER_TEXT:
    case KESTU_CIPHER_ERROR_UNDECODABLE:
      return ExitCode::kNotDecipherable;
    // Out of memory lands here, and so does a status with no case above, which then exits as 6.
    default:
      return ExitCode::kInternal;
  }
}

}  // namespace kestu_cipher::cli
