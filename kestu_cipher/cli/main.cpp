// kestu-cipher: the plugin's cipher on the command line (see --help).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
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
using kestu_cipher::cli::KeySource;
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

int Fail(ExitCode code, const std::string& message) {
  std::fprintf(stderr, "kestu-cipher: %s\n", message.c_str());
  return code;
}

// What a status means for the person reading the message.
const char* Meaning(kestu_cipher_status status, kestu_cipher_encoding encoding) {
  switch (status) {
    case KESTU_CIPHER_ERROR_INVALID_ENCODING:
      return encoding == KESTU_CIPHER_ENCODING_GBK ? "not valid GBK" : "not valid UTF-8";
    case KESTU_CIPHER_ERROR_NOT_IN_GBK:
      return "a character that GBK cannot hold";
    case KESTU_CIPHER_ERROR_ZERO_BYTE:
      return "a zero byte";
    case KESTU_CIPHER_ERROR_NOT_CIPHER_TEXT:
      return "not a cipher text: a character outside ASCII";
    default:
      return kestu_cipher_status_text(status);
  }
}

// What went wrong, and where: "the key: not valid UTF-8 at byte 3".
std::string Describe(kestu_cipher_status status, const kestu_cipher_detail& detail,
                     kestu_cipher_encoding encoding) {
  std::string message;
  if (detail.input != KESTU_CIPHER_INPUT_NONE)
    message.append(detail.input == KESTU_CIPHER_INPUT_KEY ? "the key: " : "the text: ");
  message.append(Meaning(status, encoding));
  if (detail.input != KESTU_CIPHER_INPUT_NONE && detail.offset != KESTU_CIPHER_NO_OFFSET)
    message.append(" at byte ").append(std::to_string(detail.offset));
  return message;
}

// The key's bytes as the options give them; an error message when they cannot be had.
std::optional<std::string> KeyBytes(const Options& options, std::string& key) {
  switch (options.keySource) {
    case KeySource::kArgument:
      key = options.key;
      return std::nullopt;
    case KeySource::kEnvironment: {
      const char* value = std::getenv(options.key.c_str());
      if (!value) return "the environment variable " + options.key + " is not set";
      key = value;
      return std::nullopt;
    }
    case KeySource::kFile: {
      std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(options.key.c_str(), "rb"),
                                                           std::fclose);
      if (!file || !kestu_cipher::cli::ReadAll(file.get(), key))
        return "cannot read the key file " + options.key + ": " + std::strerror(errno);
      kestu_cipher::cli::DropFinalLineEnd(key);
      return std::nullopt;
    }
  }
  return "no key";
}

bool WriteLine(std::string_view text) {
  if (!text.empty() && std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) return false;
  return std::fputc('\n', stdout) != EOF;
}

int FinishOutput() {
  if (std::fflush(stdout) != 0 || std::ferror(stdout))
    return Fail(kExitInputOutput, "cannot write the output");
  return kExitSuccess;
}

kestu_cipher_flags FlagsOf(const Options& options) {
  return (options.noEscape ? KESTU_CIPHER_FLAG_NO_ESCAPE : 0u) |
         (options.lenient ? KESTU_CIPHER_FLAG_LENIENT : 0u) | (options.trim ? KESTU_CIPHER_FLAG_TRIM : 0u);
}

unsigned Processors() {
  const unsigned count = std::thread::hardware_concurrency();
  return count > 0 ? count : 1;
}

// --lines: each line a text, each result a line, through the threaded pipeline.
int RunLines(const kestu_cipher_key* key, const Options& options) {
  kestu_cipher::cli::LineJob job;
  job.key = key;
  job.encrypt = options.action == Action::kEncrypt;
  job.form = options.form;
  job.flags = FlagsOf(options);
  job.threads = options.threads != 0 ? options.threads : Processors();
  job.keepGoing = options.keepGoing;
  job.perText = options.perText;
  ExitCode first = kExitSuccess;
  auto report = [&](const kestu_cipher::cli::LineFailure& failure) {
    // A line feed in a result would split it over two output lines.
    const ExitCode code = failure.holdsLineFeed ? kExitNotDecipherable : ExitCodeOf(failure.status);
    const std::string problem = failure.holdsLineFeed
                                    ? "the deciphered text holds a line feed, which --lines cannot carry"
                                    : Describe(failure.status, failure.detail, options.encoding);
    Fail(code, "line " + std::to_string(failure.line) + ": " + problem);
    if (first == kExitSuccess) first = code;
  };
  switch (kestu_cipher::cli::RunLines(job, stdin, stdout, report)) {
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

int RunOne(const kestu_cipher_key* key, const Options& options) {
  std::string input;
  if (options.text) {
    input = *options.text;
  } else {
    if (!kestu_cipher::cli::ReadAll(stdin, input))
      return Fail(kExitInputOutput, "cannot read the standard input");
    kestu_cipher::cli::DropFinalLineEnd(input);
  }
  auto call = options.action == Action::kEncrypt ? kestu_cipher_key_encrypt : kestu_cipher_key_decrypt;
  std::vector<char> result(4096);
  std::size_t length = 0;
  kestu_cipher_detail detail{};
  kestu_cipher_status status;
  while ((status = call(key, options.form, FlagsOf(options), input.data(), input.size(), result.data(),
                        result.size(), &length, &detail)) == KESTU_CIPHER_ERROR_OUTPUT_TOO_SMALL)
    result.resize(length + 1);
  if (status != KESTU_CIPHER_OK) return Fail(ExitCodeOf(status), Describe(status, detail, options.encoding));
  if (!WriteLine({result.data(), length})) return Fail(kExitInputOutput, "cannot write the output");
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

  // The key is read and checked once, before any input is read.
  std::string keyBytes;
  if (std::optional<std::string> problem = KeyBytes(options, keyBytes)) {
    const bool unreadable = options.keySource == KeySource::kFile;
    return Fail(unreadable ? kExitInputOutput : kExitUsage, *problem);
  }
  kestu_cipher_key* made = nullptr;
  kestu_cipher_detail detail{};
  kestu_cipher_status status =
      kestu_cipher_key_new(options.encoding, keyBytes.data(), keyBytes.size(), &made, &detail);
  if (status != KESTU_CIPHER_OK) return Fail(ExitCodeOf(status), Describe(status, detail, options.encoding));
  std::unique_ptr<kestu_cipher_key, void (*)(kestu_cipher_key*)> key(made, kestu_cipher_key_free);

  return options.lines ? RunLines(key.get(), options) : RunOne(key.get(), options);
}
