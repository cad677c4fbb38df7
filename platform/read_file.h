#pragma once
// Reading a whole file into memory in one piece.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/unique_any.h"

namespace platform {

// A block from malloc and how many of its bytes are in use.
struct MallocBlock {
  std::uint8_t* bytes = nullptr;
  std::size_t size = 0;
};

struct MallocBlockTraits {
  using Value = MallocBlock;
  static MallocBlock Empty() { return MallocBlock(); }
  static bool IsEmpty(const MallocBlock& block) { return block.bytes == nullptr; }
  static void Close(const MallocBlock& block) { std::free(block.bytes); }
};

// A file's bytes in a block of their own. The block comes from malloc, not
// operator new: a file too large for memory is a failed read, not a fatal one.
class FileBytes {
 public:
  FileBytes() = default;
  // Takes over a block from malloc holding `size` bytes.
  FileBytes(std::uint8_t* block, std::size_t size) : block_(MallocBlock{block, size}) {}

  const std::uint8_t* data() const { return block_.Get().bytes; }
  std::size_t size() const { return block_.Get().size; }
  // Keeps only the first `size` bytes (a read that delivered fewer).
  void Shorten(std::size_t size) {
    if (size < block_.Get().size) block_.Address()->size = size;
  }

 private:
  UniqueAny<MallocBlockTraits> block_;
};

// The whole content of the file at `path` (ANSI code page, any length). The file is
// opened for reading only, sharing read access but not write access, so the
// open fails while someone else has it open for writing. Its length is taken
// at the open and read in one request; if fewer bytes arrive, those are the
// content. An empty file is an empty content. Nothing for an empty path, a
// file that cannot be opened, a block that cannot be had or a read error.
std::optional<FileBytes> ReadWholeFile(const std::string& path);

}  // namespace platform
