#pragma once
// Where the tool's input comes from: a file descriptor read as it is, with
// no stream buffer in between, so the line reader can tell whether more
// bytes are waiting or whether reading on would mean waiting for a writer.

#include <cstddef>
#include <optional>

#include "kestu_cipher/cli/byte_buffer.h"

namespace kestu_cipher::cli {

class ByteSource {
 public:
  struct Read {
    std::size_t count = 0;  // 0 with error 0: the end of the input
    int error = 0;          // the system's error number when the read failed
  };

  virtual ~ByteSource() = default;
  // Reads up to `size` bytes, waiting until at least one is there.
  virtual Read ReadSome(char* into, std::size_t size) = 0;
  // True when a read would not wait: bytes are waiting, or the input ended.
  virtual bool Ready() = 0;
  // How many bytes are left, when the source knows (a regular file).
  virtual std::optional<std::size_t> Remaining() { return std::nullopt; }
};

class DescriptorSource final : public ByteSource {
 public:
  explicit DescriptorSource(int descriptor) : descriptor_(descriptor) {}
  Read ReadSome(char* into, std::size_t size) override;
  bool Ready() override;
  std::optional<std::size_t> Remaining() override;

 private:
  int descriptor_;
};

struct ReadAllEnd {
  enum Kind { kDone, kTooLong, kFailed } kind = kDone;
  int error = 0;  // kFailed: the system's error number
};

// Appends the rest of the source to `into`; stops with kTooLong once it
// holds more than `limit` bytes.
ReadAllEnd ReadAll(ByteSource& source, ByteBuffer& into, std::size_t limit);

}  // namespace kestu_cipher::cli
