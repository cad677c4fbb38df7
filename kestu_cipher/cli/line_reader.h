#pragma once
// Reads a source a block at a time and finds its lines in place, so memory
// is bounded by the longest line and the batch size, not by the input.

#include <cstddef>
#include <vector>

#include "kestu_cipher/cli/byte_buffer.h"
#include "kestu_cipher/cli/byte_source.h"

namespace kestu_cipher::cli {

class LineReader {
 public:
  static constexpr std::size_t kReadBlock = 64 * 1024;

  // A line in the bytes read: without its line end (LF, or CR LF).
  struct Line {
    std::size_t start, length;
  };

  explicit LineReader(ByteSource& source, std::size_t readBlock = kReadBlock);

  // Replaces `input` with the next whole lines of the source (their line
  // ends included) and `lines` with where each one is: up to maxLines
  // lines, and no more once the lines hold maxBytes (a longer line comes
  // whole). It returns the whole lines it has rather than wait for more
  // input, so a writer that waits for the answer to its line gets it. A
  // last line without LF counts. False when no line is left, at the end of
  // the input or on a read error.
  bool Next(ByteBuffer& input, std::vector<Line>& lines, std::size_t maxBytes, std::size_t maxLines);

  bool Failed() const { return error_ != 0; }
  int Error() const { return error_; }  // the system's error number of the failed read

 private:
  bool ReadBlock(ByteBuffer& input);

  ByteSource& source_;
  std::size_t readBlock_;
  ByteBuffer carry_;  // the start of a line whose end is not read yet
  bool atEnd_ = false;
  int error_ = 0;
};

// The length of the text without one line end (LF, or CR LF) at its end.
std::size_t LengthWithoutFinalLineEnd(const char* text, std::size_t length);

}  // namespace kestu_cipher::cli
