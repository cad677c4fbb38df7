// kestu-cipher: the plugin's cipher on the command line (see --help).
#include <cstdio>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

#include "kestu_cipher/cli/line_pipeline.h"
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

unsigned Processors() {
  const unsigned count = std::thread::hardware_concurrency();
  return count > 0 ? count : 1;
}

int RunLines(const Options& options) {
  kestu_cipher_key* key = nullptr;
  kestu_cipher_status keyStatus =
      kestu_cipher_key_new(options.encoding, options.key.data(), options.key.size(), &key, nullptr);
  if (keyStatus != KESTU_CIPHER_OK)
    return Fail(ExitCodeOf(keyStatus), std::string("the key: ") + kestu_cipher_status_text(keyStatus));
  kestu_cipher::cli::LineJob job;
  job.key = key;
  job.encrypt = options.action == Action::kEncrypt;
  job.form = options.form;
  job.threads = options.threads != 0 ? options.threads : Processors();
  job.keepGoing = options.keepGoing;
  job.perText = options.perText;
  ExitCode first = kExitSuccess;
  auto report = [&](const kestu_cipher::cli::LineFailure& failure) {
    std::string where = "line " + std::to_string(failure.line) + ": ";
    // A line feed in a result would split it over two output lines.
    const ExitCode code = failure.holdsLineFeed ? kExitNotDecipherable : ExitCodeOf(failure.status);
    Fail(code,
         where + (failure.holdsLineFeed ? "the deciphered text holds a line feed, which --lines cannot carry"
                                        : kestu_cipher_status_text(failure.status)));
    if (first == kExitSuccess) first = code;
  };
  kestu_cipher::cli::LinesEnd end = kestu_cipher::cli::RunLines(job, stdin, stdout, report);
  kestu_cipher_key_free(key);
  switch (end) {
    case kestu_cipher::cli::LinesEnd::kWriteFailed:
      return Fail(kExitInputOutput, "cannot write the output");
    case kestu_cipher::cli::LinesEnd::kReadFailed:
      FinishOutput();
      return Fail(kExitInputOutput, "cannot read the standard input");
    case kestu_cipher::cli::LinesEnd::kStopped:
      FinishOutput();
      return first;
    case kestu_cipher::cli::LinesEnd::kDone:
      break;
  }
  const int finished = FinishOutput();
  return finished != kExitSuccess ? finished : first;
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

  return options.lines ? RunLines(options) : RunOne(options, cipher);
}
