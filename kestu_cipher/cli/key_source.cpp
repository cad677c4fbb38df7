/*
 * Puts the key's bytes in the caller's buffer, or returns a problem with its exit code and
 * finished message. The buffer is emptied first, so an earlier key does not mix with the new one.
 * Argument and environment keys are taken as they stand; only a file's bytes are trimmed, of a
 * final line end and a UTF-8 mark.
 */
#include "kestu_cipher/cli/key_source.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "kestu_cipher/cli/byte_source.h"
#include "kestu_cipher/cli/line_reader.h"

namespace kestu_cipher::cli {

namespace {

constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";

std::optional<KeyProblem> ReadKeyFile(const Options& options, ByteBuffer& key) {
  const std::string unreadable = "cannot read the key file " + options.key + ": ";
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(options.key.c_str(), "rb"), std::fclose);
  if (!file) return KeyProblem{ExitCode::kInputOutput, unreadable + std::strerror(errno)};
  DescriptorSource source(fileno(file.get()));
  // The limit counts the bytes before trimming: 65536 pass, but 65535 key bytes with a two-byte
  // line end do not.
  const ReadAllEnd end = ReadAll(source, key, kMaxKeyFileBytes);
  if (end.kind == ReadAllEnd::kFailed)
    return KeyProblem{ExitCode::kInputOutput, unreadable + std::strerror(end.error)};
  if (end.kind == ReadAllEnd::kTooLong)
    return KeyProblem{ExitCode::kInputOutput, unreadable + "longer than 64 KiB, too long for a key"};
  key.Resize(LengthWithoutFinalLineEnd(key.data(), key.size()));
  // Editors that save UTF-8 with a byte-order mark put it first; it is not
  // part of the key. In GBK those bytes are characters and stay.
  const std::size_t mark = sizeof kUtf8Mark - 1;
  if (options.encoding == KESTU_CIPHER_ENCODING_UTF8 && key.size() >= mark &&
      std::memcmp(key.data(), kUtf8Mark, mark) == 0)
    key.Assign(key.data() + mark, key.size() - mark);
  return std::nullopt;
}

}  // namespace

std::optional<KeyProblem> ReadKey(const Options& options, ByteBuffer& key) {
  key.Clear();
  switch (options.keySource) {
    case KeySource::kArgument:
      key.Assign(options.key.data(), options.key.size());
      return std::nullopt;
    case KeySource::kEnvironment: {
      const char* value = std::getenv(options.key.c_str());
      // Only an unset variable is a problem; one set to nothing gives a key of no bytes.
      if (!value)
        return KeyProblem{ExitCode::kUsage, "the environment variable " + options.key + " is not set"};
      key.Assign(value, std::strlen(value));
      return std::nullopt;
    }
    case KeySource::kFile:
      return ReadKeyFile(options, key);
  }
  return KeyProblem{ExitCode::kUsage, "no key"};
}

}  // namespace kestu_cipher::cli
