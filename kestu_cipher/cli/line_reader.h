#pragma once
// Reads a stream a block at a time and finds its lines in place, so memory
// is bounded by the longest line and the batch size, not by the stream.

#include <cstdio>
#include <string>
#include <vector>

namespace kestu_cipher::cli {

class LineReader {
 public:
  static constexpr std::size_t kReadBlock = 64 * 1024;

  // A line in the bytes read: without its line end (LF, or CR LF).
  struct Line {
    std::size_t start, length;
  };

  explicit LineReader(std::FILE* stream, std::size_t readBlock = kReadBlock);

  // Replaces `input` with the next whole lines of the stream (their line
  // ends included) and `lines` with where each one is: up to maxLines lines,
  // and no more once the lines hold maxBytes (a longer line comes whole). A
  // last line without LF counts. False when no line is left, at the end of
  // the stream or on a read error.
  bool Next(std::string& input, std::vector<Line>& lines, std::size_t maxBytes, std::size_t maxLines);

  bool Failed() const { return failed_; }

 private:
  bool ReadBlock(std::string& input);

  std::FILE* stream_;
  std::size_t readBlock_;
  std::string carry_;  // the start of a line whose end is not read yet
  bool atEnd_ = false, failed_ = false;
};

// The whole rest of the stream; false on a read error.
bool ReadAll(std::FILE* stream, std::string& text);

// Removes one line end (LF, or CR LF) from the end of the text, if it has one.
void DropFinalLineEnd(std::string& text);

}  // namespace kestu_cipher::cli
