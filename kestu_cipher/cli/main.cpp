// kestu-cipher: the plugin's cipher on the command line (see --help).
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#ifdef __GLIBC__
#include <malloc.h>
#endif
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

#include "kestu_cipher/cli/byte_buffer.h"
#include "kestu_cipher/cli/byte_source.h"
#include "kestu_cipher/cli/exit_codes.h"
#include "kestu_cipher/cli/failure_text.h"
#include "kestu_cipher/cli/help_text.h"
#include "kestu_cipher/cli/key_source.h"
#include "kestu_cipher/cli/line_pipeline.h"
#include "kestu_cipher/cli/line_reader.h"
#include "kestu_cipher/cli/options.h"
#include "kestu_cipher/cli/result_estimate.h"
#include "kestu_cipher/cli/stream_error.h"
#include "kestu_cipher/kestu_cipher.h"

namespace {

using namespace kestu_cipher::cli;

// Each batch of --lines takes and gives back the same temporaries; glibc
// would return the top of its heap after each batch and fault it in anew
// for the next. Blocks of 1 MiB or more (a batch's output, a long line)
// come from the system and go back to it; up to 16 MiB of freed heap stays
// for the next batch.
void KeepFreedMemory() {
#ifdef __GLIBC__
  mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 16 * 1024 * 1024);
#endif
}

[[noreturn]] void OutOfMemory() {
  std::fputs("kestu-cipher: out of memory\n", stderr);
  std::exit(static_cast<int>(ExitCode::kInternal));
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
  return static_cast<int>(code);
}

std::string Reason(int error) { return std::strerror(error); }

int FailReading(int error) {
  return Fail(ExitCode::kInputOutput, "cannot read the standard input: " + Reason(error));
}

int FailWriting(int error) {
  return Fail(ExitCode::kInputOutput, "cannot write the output: " + Reason(error));
}

// Writes the text and a line feed, and flushes.
int WriteResult(std::string_view text) {
  if ((!text.empty() && std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) ||
      std::fputc('\n', stdout) == EOF || std::fflush(stdout) != 0)
    return FailWriting(StreamError());
  return 0;
}

kestu_cipher_flags FlagsOf(const Options& options) {
  return (options.noEscape ? KESTU_CIPHER_FLAG_NO_ESCAPE : 0u) |
         (options.lenient ? KESTU_CIPHER_FLAG_LENIENT : 0u) | (options.trim ? KESTU_CIPHER_FLAG_TRIM : 0u);
}

unsigned Processors() {
  const unsigned count = std::thread::hardware_concurrency();
  return count > 0 ? count : 1;
}

std::string LineFailureText(const LineFailure& failure, kestu_cipher_encoding encoding) {
  if (failure.lineBreak == 0) return DescribeFailure(failure.status, failure.detail, encoding);
  return std::string("the deciphered text holds a ") +
         (failure.lineBreak == '\n' ? "line feed" : "carriage return") + ", which --lines cannot carry";
}

// --lines: each line a text, each result a line, through the threaded pipeline.
int CipherLines(const kestu_cipher_key* key, const Options& options) {
  LineJob job;
  job.key = key;
  job.encrypt = options.action == Action::kEncrypt;
  job.form = options.form;
  job.encoding = options.encoding;
  job.flags = FlagsOf(options);
  job.threads = options.threads != 0 ? options.threads : Processors();
  job.keepGoing = options.keepGoing;
  job.perText = options.perText;
  int first = 0;
  auto report = [&](const LineFailure& failure) {
    const int exit = Fail(ExitCodeOf(failure.status), "line " + std::to_string(failure.line) + ": " +
                                                          LineFailureText(failure, options.encoding));
    if (first == 0) first = exit;
  };
  DescriptorSource in(fileno(stdin));
  const LinesEnd end = RunLines(job, in, stdout, report);
  switch (end.kind) {
    case LinesEnd::kWriteFailed:
      return FailWriting(end.error);
    case LinesEnd::kReadFailed:
      return FailReading(end.error);
    case LinesEnd::kThreadsFailed:
      return Fail(ExitCode::kInternal, "cannot start thread " + std::to_string(end.threadsStarted + 1) +
                                           " of " + std::to_string(job.threads + 1) + " for --threads " +
                                           std::to_string(job.threads) + ": " + Reason(end.error) +
                                           "; nothing was written");
    case LinesEnd::kStopped:
    case LinesEnd::kDone:
      break;
  }
  return first;
}

// One text: the argument, or the whole standard input less one final line end.
int CipherOneText(const kestu_cipher_key* key, const Options& options) {
  ByteBuffer read;
  std::string_view input;
  if (options.text) {
    input = *options.text;
  } else {
    DescriptorSource in(fileno(stdin));
    const ReadAllEnd end = ReadAll(in, read, SIZE_MAX);
    if (end.kind != ReadAllEnd::kDone) return FailReading(end.error);
    input = {read.data(), LengthWithoutFinalLineEnd(read.data(), read.size())};
  }
  const bool encrypt = options.action == Action::kEncrypt;
  auto call = encrypt ? kestu_cipher_key_encrypt : kestu_cipher_key_decrypt;
  ByteBuffer result;
  // Room for the longest result the library can give (and its NUL), so that
  // it does its work once: only the pages written are ever touched. Where the
  // system does not grant that much, room for what a realistic text gives;
  // a longer result is then reported with its length and run once more.
  const std::size_t bound = encrypt
                                ? kestu_cipher_encrypt_bound(options.form, options.encoding, input.size())
                                : kestu_cipher_decrypt_bound(options.form, options.encoding, input.size());
  if (bound == SIZE_MAX || !result.TryReserve(bound + 1))
    result.Reserve(EstimateResult(encrypt, options.form, options.encoding, input.size()) + 1);
  std::size_t length = 0;
  kestu_cipher_detail detail{};
  kestu_cipher_status status = call(key, options.form, FlagsOf(options), input.data(), input.size(),
                                    result.data(), result.capacity(), &length, &detail);
  if (status == KESTU_CIPHER_ERROR_OUTPUT_TOO_SMALL) {
    result.Reserve(length + 1);
    status = call(key, options.form, FlagsOf(options), input.data(), input.size(), result.data(),
                  result.capacity(), &length, &detail);
  }
  if (status != KESTU_CIPHER_OK)
    return Fail(ExitCodeOf(status), DescribeFailure(status, detail, options.encoding));
  return WriteResult({result.data(), length});
}

}  // namespace

int main(int argc, char** argv) {
  std::set_new_handler(OutOfMemory);
  KeepFreedMemory();
#ifdef _WIN32
  // Bytes in and out exactly as they are: no CR LF translation.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  ParsedOptions parsed = ParseOptions(argc, argv, SystemEncoding());
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "kestu-cipher: %s\nTry 'kestu-cipher --help'.\n", parsed.error.c_str());
    return static_cast<int>(ExitCode::kUsage);
  }
  const Options& options = parsed.options;
  if (options.action == Action::kHelp) {
    if (std::fputs(HelpText().c_str(), stdout) == EOF || std::fflush(stdout) != 0)
      return FailWriting(StreamError());
    return 0;
  }
  if (options.action == Action::kVersion)
    return WriteResult(std::string("kestu-cipher ") + kestu_cipher_version());

  // The key is read and checked once, before any input is read.
  ByteBuffer keyBytes;
  if (std::optional<KeyProblem> problem = ReadKey(options, keyBytes))
    return Fail(problem->code, problem->message);
  kestu_cipher_key* made = nullptr;
  kestu_cipher_detail detail{};
  const kestu_cipher_status status =
      kestu_cipher_key_new(options.encoding, keyBytes.data(), keyBytes.size(), &made, &detail);
  if (status != KESTU_CIPHER_OK)
    return Fail(ExitCodeOf(status), DescribeFailure(status, detail, options.encoding));
  std::unique_ptr<kestu_cipher_key, void (*)(kestu_cipher_key*)> key(made, kestu_cipher_key_free);

  return options.lines ? CipherLines(key.get(), options) : CipherOneText(key.get(), options);
}
