// kestu-cipher's line reader over any input, read block size and batch
// limits: the lines of all its batches together are the input split at each
// LF, less a CR before it, with a last line without LF counted and nothing
// after a final LF; each batch holds whole lines within its limits.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "kestu_cipher/cli/line_reader.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

std::vector<std::string> Expected(std::string_view input) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < input.size()) {
    std::size_t end = input.find('\n', start);
    if (end == std::string_view::npos) {
      lines.emplace_back(input.substr(start));
      break;
    }
    std::string line(input.substr(start, end - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

}  // namespace

// Input: three bytes of settings (read block 1..64, batch bytes 1..64,
// batch lines 1..16), then the stream.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::size_t readBlock = data[0] % 64 + 1, maxBytes = data[1] % 64 + 1, maxLines = data[2] % 16 + 1;
  const std::string input(reinterpret_cast<const char*>(data) + 3, size - 3);
  std::FILE* stream = input.empty() ? std::fopen("/dev/null", "rb")
                                    : fmemopen(const_cast<char*>(input.data()), input.size(), "rb");
  Require(stream != nullptr);
  kestu_cipher::cli::LineReader reader(stream, readBlock);
  std::vector<std::string> lines;
  std::string batch;
  std::vector<kestu_cipher::cli::LineReader::Line> found;
  std::size_t consumed = 0;
  while (reader.Next(batch, found, maxBytes, maxLines)) {
    Require(!found.empty() && found.size() <= maxLines);
    // The batch is the next stretch of the input, ending at a line's end.
    Require(input.compare(consumed, batch.size(), batch) == 0);
    consumed += batch.size();
    for (std::size_t i = 0; i < found.size(); ++i) {
      Require(found[i].start + found[i].length <= batch.size());
      // Past the byte limit only by the line that crossed it.
      if (i > 0) Require(found[i - 1].start < maxBytes);
      lines.emplace_back(batch, found[i].start, found[i].length);
    }
  }
  Require(!reader.Failed());
  std::fclose(stream);
  Require(consumed == input.size());
  Require(lines == Expected(input));
  return 0;
}
