#include "kestu_cipher/cli/line_reader.h"

#include <cstring>

namespace kestu_cipher::cli {

LineReader::LineReader(std::FILE* stream, std::size_t readBlock)
    : stream_(stream), readBlock_(readBlock > 0 ? readBlock : 1) {}

bool LineReader::ReadBlock(std::string& input) {
  const std::size_t had = input.size();
  input.resize(had + readBlock_);
  const std::size_t count = std::fread(input.data() + had, 1, readBlock_, stream_);
  input.resize(had + count);
  if (count == 0) {
    atEnd_ = true;
    failed_ = std::ferror(stream_) != 0;
  }
  return count > 0;
}

bool LineReader::Next(std::string& input, std::vector<Line>& lines, std::size_t maxBytes,
                      std::size_t maxLines) {
  lines.clear();
  input.swap(carry_);
  carry_.clear();
  if (maxLines == 0) maxLines = 1;
  // start: where the next line begins; scanned: how far LFs were looked for.
  std::size_t start = 0, scanned = 0;
  for (;;) {
    const char* data = input.data();
    while (lines.size() < maxLines && start < maxBytes) {
      const auto* feed = static_cast<const char*>(std::memchr(data + scanned, '\n', input.size() - scanned));
      if (!feed) break;
      const std::size_t end = static_cast<std::size_t>(feed - data);
      const bool crLf = end > start && data[end - 1] == '\r';
      lines.push_back({start, end - start - (crLf ? 1 : 0)});
      start = scanned = end + 1;
    }
    if (lines.size() >= maxLines || (start >= maxBytes && !lines.empty())) break;
    scanned = input.size();
    if (atEnd_ || !ReadBlock(input)) {
      if (start < input.size()) lines.push_back({start, input.size() - start});
      start = input.size();
      break;
    }
  }
  carry_.assign(input, start, std::string::npos);
  input.resize(start);
  return !lines.empty();
}

bool ReadAll(std::FILE* stream, std::string& text) {
  text.clear();
  std::vector<char> block(LineReader::kReadBlock);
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
