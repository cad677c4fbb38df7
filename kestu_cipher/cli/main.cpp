// kestu-cipher: the plugin's cipher on the command line (see --help).
#include <cstdio>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

#include "kestu_cipher/cli/line_reader.h"
#include "kestu_cipher/cli/options.h"
#include "kestu_cipher/kestu_cipher.h"

namespace {

using kestu_cipher::cli::Action;
using kestu_cipher::cli::Options;

enum ExitCode {
  kExitSuccess = 0,
  kExitUsage = 2,
  kExitInvalidInput = 3,
  kExitNotDecipherable = 4,
  kExitInputOutput = 5,
  kExitInternal = 6,
};

ExitCode ExitCodeOf(kestu_cipher_status status) {
  switch (status) {
    case KESTU_CIPHER_OK:
      return kExitSuccess;
    case KESTU_CIPHER_ERROR_INVALID_ENCODING:
    case KESTU_CIPHER_ERROR_NOT_IN_GBK:
    case KESTU_CIPHER_ERROR_ZERO_BYTE:
      return kExitInvalidInput;
    case KESTU_CIPHER_ERROR_NOT_CIPHER_TEXT:
    case KESTU_CIPHER_ERROR_UNDECODABLE:
      return kExitNotDecipherable;
    default:
      return kExitInternal;
  }
}

[[noreturn]] void OutOfMemory() {
  std::fputs("kestu-cipher: out of memory\n", stderr);
  std::exit(kExitInternal);
}

std::optional<kestu_cipher_encoding> SystemEncoding() {
#ifdef _WIN32
  // Command-line texts arrive in the ANSI code page.
  switch (GetACP()) {
    case 936:
      return KESTU_CIPHER_ENCODING_GBK;
    case CP_UTF8:
      return KESTU_CIPHER_ENCODING_UTF8;
    default:
      return std::nullopt;
  }
#else
  return KESTU_CIPHER_ENCODING_UTF8;
#endif
}

// Runs the action on one text; the result lands in `result`, reused between calls.
class Cipher {
 public:
  explicit Cipher(const Options& options) : options_(options), buffer_(4096) {}

  kestu_cipher_status Run(std::string_view text, std::string_view& result) {
    auto call = options_.action == Action::kEncrypt ? kestu_cipher_encrypt : kestu_cipher_decrypt;
    for (;;) {
      std::size_t length = 0;
      kestu_cipher_status status =
          call(options_.form, options_.encoding, text.data(), text.size(), options_.key.data(),
               options_.key.size(), buffer_.data(), buffer_.size(), &length);
      if (status == KESTU_CIPHER_ERROR_OUTPUT_TOO_SMALL) {
        buffer_.resize(length + 1);
        continue;
      }
      result = std::string_view(buffer_.data(), status == KESTU_CIPHER_OK ? length : 0);
      return status;
    }
  }

 private:
  const Options& options_;
  std::vector<char> buffer_;
};

bool WriteLine(std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fputc('\n', stdout) != EOF;
}

int Fail(ExitCode code, const std::string& message) {
  std::fprintf(stderr, "kestu-cipher: %s\n", message.c_str());
  return code;
}

int FinishOutput() {
  if (std::fflush(stdout) != 0 || std::ferror(stdout))
    return Fail(kExitInputOutput, "cannot write the output");
  return kExitSuccess;
}

void DropLineEnd(std::string& text) {
  if (!text.empty() && text.back() == '\n') text.pop_back();
  if (!text.empty() && text.back() == '\r') text.pop_back();
}

int RunLines(const Options& options, Cipher& cipher) {
  kestu_cipher::cli::LineReader reader(stdin);
  std::string line;
  std::string_view result;
  for (unsigned long long number = 1; reader.Next(line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    kestu_cipher_status status = cipher.Run(line, result);
    std::string where = "line " + std::to_string(number) + ": ";
    if (status != KESTU_CIPHER_OK) return Fail(ExitCodeOf(status), where + kestu_cipher_status_text(status));
    // A line feed in a result would split it over two output lines.
    if (options.action == Action::kDecrypt && result.find('\n') != std::string_view::npos)
      return Fail(kExitNotDecipherable,
                  where + "the deciphered text holds a line feed, which --lines cannot carry");
    if (!WriteLine(result)) return Fail(kExitInputOutput, "cannot write the output");
  }
  if (reader.Failed()) return Fail(kExitInputOutput, "cannot read the standard input");
  return FinishOutput();
}

int RunOne(const Options& options, Cipher& cipher) {
  std::string input;
  if (options.text) {
    input = *options.text;
  } else {
    if (!kestu_cipher::cli::ReadAll(stdin, input))
      return Fail(kExitInputOutput, "cannot read the standard input");
    DropLineEnd(input);
  }
  std::string_view result;
  kestu_cipher_status status = cipher.Run(input, result);
  if (status != KESTU_CIPHER_OK) return Fail(ExitCodeOf(status), kestu_cipher_status_text(status));
  if (!WriteLine(result)) return Fail(kExitInputOutput, "cannot write the output");
  return FinishOutput();
}

}  // namespace

int main(int argc, char** argv) {
  std::set_new_handler(OutOfMemory);
#ifdef _WIN32
  // Bytes in and out exactly as they are: no CR LF translation.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  kestu_cipher::cli::ParsedOptions parsed = kestu_cipher::cli::ParseOptions(argc, argv, SystemEncoding());
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "kestu-cipher: %s\nTry 'kestu-cipher --help'.\n", parsed.error.c_str());
    return kExitUsage;
  }
  const Options& options = parsed.options;
  if (options.action == Action::kHelp) {
    std::fputs(kestu_cipher::cli::kHelpText, stdout);
    return FinishOutput();
  }

  // The key is checked once, before any input is read.
  Cipher cipher(options);
  std::size_t length = 0;
  kestu_cipher_status keyStatus = kestu_cipher_encrypt(
      options.form, options.encoding, "", 0, options.key.data(), options.key.size(), nullptr, 0, &length);
  if (keyStatus != KESTU_CIPHER_OK && keyStatus != KESTU_CIPHER_ERROR_OUTPUT_TOO_SMALL)
    return Fail(ExitCodeOf(keyStatus), std::string("the key: ") + kestu_cipher_status_text(keyStatus));

  return options.lines ? RunLines(options, cipher) : RunOne(options, cipher);
}
