#pragma once
// Reads a stream in blocks and hands it out line by line, so memory is
// bounded by the longest line, not by the stream.

#include <cstdio>
#include <string>
#include <vector>

namespace kestu_cipher::cli {

class LineReader {
 public:
  explicit LineReader(std::FILE* stream);

  // The next line without its LF (a CR before the LF stays); false at the
  // end of the stream or on a read error. A last line without LF counts.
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

}  // namespace kestu_cipher::cli
