#pragma once
// Reads a stream in blocks and hands it out line by line, so memory is
// bounded by the longest line, not by the stream.

#include <cstdio>
#include <string>
#include <vector>

namespace kestu_cipher::cli {

class LineReader {
 public:
  static constexpr std::size_t kBlockSize = 1 << 16;

  explicit LineReader(std::FILE* stream, std::size_t blockSize = kBlockSize);

  // The next line without its line end (LF, or CR LF); false at the end of
  // the stream or on a read error. A last line without LF counts.
  bool Next(std::string& line);

  bool Failed() const { return failed_; }

 private:
  bool Fill();

  std::FILE* stream_;
  std::vector<char> block_;
  std::size_t start_ = 0, end_ = 0;
  bool atEnd_ = false, failed_ = false;
};

// The whole rest of the stream; false on a read error.
bool ReadAll(std::FILE* stream, std::string& text);

// Removes one line end (LF, or CR LF) from the end of the text, if it has one.
void DropFinalLineEnd(std::string& text);

}  // namespace kestu_cipher::cli
