#include "kestu_cipher/cli/line_reader.h"

#include <cstring>

namespace kestu_cipher::cli {

LineReader::LineReader(std::FILE* stream, std::size_t blockSize)
    : stream_(stream), block_(blockSize > 0 ? blockSize : 1) {}

bool LineReader::Fill() {
  if (atEnd_) return false;
  std::size_t count = std::fread(block_.data(), 1, block_.size(), stream_);
  start_ = 0;
  end_ = count;
  if (count == 0) {
    atEnd_ = true;
    failed_ = std::ferror(stream_) != 0;
  }
  return count > 0;
}

bool LineReader::Next(std::string& line) {
  line.clear();
  bool any = false;
  for (;;) {
    if (start_ == end_ && !Fill()) return any && !failed_;
    any = true;
    const char* from = block_.data() + start_;
    auto* feed = static_cast<const char*>(std::memchr(from, '\n', end_ - start_));
    if (feed) {
      line.append(from, static_cast<std::size_t>(feed - from));
      start_ += static_cast<std::size_t>(feed - from) + 1;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
    line.append(from, end_ - start_);
    start_ = end_;
  }
}

bool ReadAll(std::FILE* stream, std::string& text) {
  text.clear();
  std::vector<char> block(LineReader::kBlockSize);
  for (;;) {
    std::size_t count = std::fread(block.data(), 1, block.size(), stream);
    text.append(block.data(), count);
    if (count < block.size()) return std::ferror(stream) == 0;
  }
}

void DropFinalLineEnd(std::string& text) {
  if (text.empty() || text.back() != '\n') return;
  text.pop_back();
  if (!text.empty() && text.back() == '\r') text.pop_back();
}

}  // namespace kestu_cipher::cli
