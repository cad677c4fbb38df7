#pragma once
// Reading a whole file into memory in one piece.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

namespace platform {

// A file's bytes in a block of their own. The block comes from malloc, not
// operator new: a file too large for memory is a failed read, not a fatal one.
class FileBytes {
 public:
  FileBytes() = default;
  FileBytes(std::uint8_t* block, std::size_t size) : block_(block), size_(size) {}
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;
  FileBytes(FileBytes&& other) noexcept
      : block_(std::exchange(other.block_, nullptr)), size_(std::exchange(other.size_, 0)) {}
  FileBytes& operator=(FileBytes&& other) noexcept {
    if (this != &other) {
      std::free(block_);
      block_ = std::exchange(other.block_, nullptr);
      size_ = std::exchange(other.size_, 0);
    }
    return *this;
  }
  ~FileBytes() { std::free(block_); }

  const std::uint8_t* data() const { return block_; }
  std::size_t size() const { return size_; }
  // Keeps only the first `size` bytes (a read that delivered fewer).
  void Shorten(std::size_t size) {
    if (size < size_) size_ = size;
  }

 private:
  std::uint8_t* block_ = nullptr;
  std::size_t size_ = 0;
};

// The whole content of the file at `path` (ANSI code page, any length). The file is
// opened for reading only, sharing read access but not write access, so the
// open fails while someone else has it open for writing. Its length is taken
// at the open and read in one request; if fewer bytes arrive, those are the
// content. An empty file is an empty content. Nothing for an empty path, a
// file that cannot be opened, a block that cannot be had or a read error.
std::optional<FileBytes> ReadWholeFile(const std::string& path);

}  // namespace platform
