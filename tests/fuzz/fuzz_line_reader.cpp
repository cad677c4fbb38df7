// kestu-cipher's line reader over any input and any block size: the lines it
// gives are the input split at each LF, less a CR before it, with a last
// line without LF counted and nothing after a final LF.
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

// Input: a byte giving the reader's block size (1 to 256), then the stream.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t blockSize = std::size_t{data[0]} + 1;
  const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::FILE* stream = input.empty() ? std::fopen("/dev/null", "rb")
                                    : fmemopen(const_cast<char*>(input.data()), input.size(), "rb");
  Require(stream != nullptr);
  kestu_cipher::cli::LineReader reader(stream, blockSize);
  std::vector<std::string> lines;
  for (std::string line; reader.Next(line);) lines.push_back(line);
  Require(!reader.Failed());
  std::fclose(stream);
  Require(lines == Expected(input));

  std::string whole(input);
  kestu_cipher::cli::DropFinalLineEnd(whole);
  const bool hadEnd = !input.empty() && input.back() == '\n';
  Require(whole.size() ==
          input.size() - (hadEnd ? 1 + (input.size() >= 2 && input[input.size() - 2] == '\r') : 0));
  return 0;
}
