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

// What went wrong, and where: "the key: not valid UTF-8 at byte 3".
std::string Describe(kestu_cipher_status status, const kestu_cipher_detail& detail,
                     kestu_cipher_encoding encoding) {
  std::string what;
  switch (status) {
    case KESTU_CIPHER_ERROR_INVALID_ENCODING:
      what = encoding == KESTU_CIPHER_ENCODING_GBK ? "not valid GBK" : "not valid UTF-8";
      break;
    case KESTU_CIPHER_ERROR_NOT_IN_GBK:
      what = "a character that GBK cannot hold";
      break;
    case KESTU_CIPHER_ERROR_ZERO_BYTE:
      what = "a zero byte";
      break;
    case KESTU_CIPHER_ERROR_NOT_CIPHER_TEXT:
      what = "not a cipher text: a character outside ASCII";
      break;
    default:
      what = kestu_cipher_status_text(status);
  }
  if (detail.input == KESTU_CIPHER_INPUT_NONE) return what;
  if (detail.offset != KESTU_CIPHER_NO_OFFSET) what += " at byte " + std::to_string(detail.offset);
  return (detail.input == KESTU_CIPHER_INPUT_KEY ? "the key: " : "the text: ") + what;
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
      std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(options.key.c_str(), "rb"), std::fclose);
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

// Texts gathered for one batch call, and its results. Memory stays bounded:
// a batch closes after kMaxTexts texts or kMaxBytes bytes of them.
class Batch {
 public:
  static constexpr std::size_t kMaxTexts = 4096;
  static constexpr std::size_t kMaxBytes = 1 << 20;

  Batch(const kestu_cipher_key* key, const Options& options)
      : key_(key),
        options_(options),
        flags_((options.noEscape ? KESTU_CIPHER_FLAG_NO_ESCAPE : 0u) |
               (options.lenient ? KESTU_CIPHER_FLAG_LENIENT : 0u)) {}

  void Add(std::string_view text) {
    ends_.push_back(texts_.size() + text.size());
    texts_ += text;
  }
  bool Full() const { return ends_.size() >= kMaxTexts || texts_.size() >= kMaxBytes; }
  std::size_t Count() const { return ends_.size(); }

  // Runs every text; false only when the library fails as a whole.
  bool Run(kestu_cipher_status& failure) {
    spans_.clear();
    for (std::size_t i = 0, start = 0; i < ends_.size(); start = ends_[i++])
      spans_.push_back({texts_.data() + start, ends_[i] - start});
    results_.resize(spans_.size());
    auto call = options_.action == Action::kEncrypt ? kestu_cipher_key_encrypt_batch : kestu_cipher_key_decrypt_batch;
    for (;;) {
      std::size_t length = 0;
      failure = call(key_, options_.form, flags_, spans_.data(), spans_.size(), out_.data(), out_.size(), &length,
                     results_.data());
      if (failure != KESTU_CIPHER_ERROR_OUTPUT_TOO_SMALL) return failure == KESTU_CIPHER_OK;
      out_.resize(length);
    }
  }

  const kestu_cipher_result& Result(std::size_t i) const { return results_[i]; }
  std::string_view Output(std::size_t i) const { return {out_.data() + results_[i].offset, results_[i].length}; }

  void Clear() {
    texts_.clear();
    ends_.clear();
  }

 private:
  const kestu_cipher_key* key_;
  const Options& options_;
  kestu_cipher_flags flags_;
  std::string texts_;
  std::vector<std::size_t> ends_;
  std::vector<kestu_cipher_span> spans_;
  std::vector<kestu_cipher_result> results_;
  std::vector<char> out_;
};

// --lines: each line a text, each result a line, in batches.
class LineRun {
 public:
  LineRun(const kestu_cipher_key* key, const Options& options) : options_(options), batch_(key, options) {}

  int Run() {
    kestu_cipher::cli::LineReader reader(stdin);
    std::string line;
    while (reader.Next(line)) {
      batch_.Add(line);
      if (batch_.Full() && !Flush()) return exitCode_;
    }
    if (!Flush()) return exitCode_;
    if (reader.Failed()) return Fail(kExitInputOutput, "cannot read the standard input");
    const int finished = FinishOutput();
    return finished != kExitSuccess ? finished : exitCode_;
  }

 private:
  // Writes the batch's results; false when the run stops.
  bool Flush() {
    if (batch_.Count() == 0) return true;
    kestu_cipher_status failure;
    if (!batch_.Run(failure)) {
      exitCode_ = Fail(ExitCodeOf(failure), kestu_cipher_status_text(failure));
      return false;
    }
    for (std::size_t i = 0; i < batch_.Count(); ++i, ++lineNumber_) {
      const kestu_cipher_result& result = batch_.Result(i);
      std::string_view output = batch_.Output(i);
      std::string problem;
      ExitCode code = kExitSuccess;
      if (result.status != KESTU_CIPHER_OK) {
        problem = Describe(result.status, result.detail, options_.encoding);
        code = ExitCodeOf(result.status);
      } else if (options_.action == Action::kDecrypt && output.find('\n') != std::string_view::npos) {
        // A line feed in a result would split it over two output lines.
        problem = "the deciphered text holds a line feed, which --lines cannot carry";
        code = kExitNotDecipherable;
      }
      if (code != kExitSuccess) {
        Fail(code, "line " + std::to_string(lineNumber_) + ": " + problem);
        if (exitCode_ == kExitSuccess) exitCode_ = code;
        if (!options_.keepGoing) return false;
        output = {};
      }
      if (!WriteLine(output)) {
        exitCode_ = Fail(kExitInputOutput, "cannot write the output");
        return false;
      }
    }
    batch_.Clear();
    return true;
  }

  const Options& options_;
  Batch batch_;
  unsigned long long lineNumber_ = 1;
  int exitCode_ = kExitSuccess;
};

int RunOne(const kestu_cipher_key* key, const Options& options) {
  std::string input;
  if (options.text) {
    input = *options.text;
  } else {
    if (!kestu_cipher::cli::ReadAll(stdin, input)) return Fail(kExitInputOutput, "cannot read the standard input");
    kestu_cipher::cli::DropFinalLineEnd(input);
  }
  Batch one(key, options);
  one.Add(input);
  kestu_cipher_status failure;
  if (!one.Run(failure)) return Fail(ExitCodeOf(failure), kestu_cipher_status_text(failure));
  const kestu_cipher_result& result = one.Result(0);
  if (result.status != KESTU_CIPHER_OK)
    return Fail(ExitCodeOf(result.status), Describe(result.status, result.detail, options.encoding));
  if (!WriteLine(one.Output(0))) return Fail(kExitInputOutput, "cannot write the output");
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
  kestu_cipher_status status = kestu_cipher_key_new(options.encoding, keyBytes.data(), keyBytes.size(), &made, &detail);
  if (status != KESTU_CIPHER_OK) return Fail(ExitCodeOf(status), Describe(status, detail, options.encoding));
  std::unique_ptr<kestu_cipher_key, void (*)(kestu_cipher_key*)> key(made, kestu_cipher_key_free);

  return options.lines ? LineRun(key.get(), options).Run() : RunOne(key.get(), options);
}
