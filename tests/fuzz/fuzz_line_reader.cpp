// kestu-cipher's line reader over any input, read block size, batch limits
// and pauses of the writer: the lines of all its batches together are the
// input split at each LF, less a CR before it, with a last line without LF
// counted and nothing after a final LF; each batch holds whole lines within
// its limits; and when the writer pauses (nothing more to read until it is
// answered), every whole line written before the pause has been given out.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "kestu_cipher/cli/byte_source.h"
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

// The input as a writer that stops every `pause` bytes until the lines it
// wrote are answered; `given` is how far the reader's batches have reached.
class PausingWriter final : public kestu_cipher::cli::ByteSource {
 public:
  PausingWriter(std::string_view input, std::size_t pause, const std::size_t& given)
      : input_(input), pause_(pause), given_(given) {}

  Read ReadSome(char* into, std::size_t size) override {
    if (AtPause()) {
      // Reading on now would wait for a writer that waits for its answers.
      const std::size_t lastFeed = input_.rfind('\n', at_ - 1);
      Require(lastFeed == std::string_view::npos || given_ > lastFeed);
      pausedAt_ = at_;
    }
    std::size_t count = input_.size() - at_;
    if (count > size) count = size;
    if (pause_ > 0 && count > pause_ - at_ % pause_) count = pause_ - at_ % pause_;
    std::memcpy(into, input_.data() + at_, count);
    at_ += count;
    return {count, 0};
  }

  bool Ready() override { return !AtPause(); }

 private:
  bool AtPause() const {
    return pause_ > 0 && at_ > 0 && at_ % pause_ == 0 && at_ < input_.size() && pausedAt_ != at_;
  }

  std::string_view input_;
  std::size_t pause_, at_ = 0, pausedAt_ = 0;
  const std::size_t& given_;
};

}  // namespace

// Input: four bytes of settings (read block 1..64, batch bytes 1..64,
// batch lines 1..16, writer's pause every 0..31 bytes, 0: none), then the input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const std::size_t readBlock = data[0] % 64 + 1, maxBytes = data[1] % 64 + 1, maxLines = data[2] % 16 + 1;
  const std::size_t pause = data[3] % 32;
  const std::string input(reinterpret_cast<const char*>(data) + 4, size - 4);
  std::size_t consumed = 0;
  PausingWriter writer(input, pause, consumed);
  kestu_cipher::cli::LineReader reader(writer, readBlock);
  std::vector<std::string> lines;
  kestu_cipher::cli::ByteBuffer batch;
  std::vector<kestu_cipher::cli::LineReader::Line> found;
  while (reader.Next(batch, found, maxBytes, maxLines)) {
    Require(!found.empty() && found.size() <= maxLines);
    // The batch is the next stretch of the input, ending at a line's end.
    Require(input.compare(consumed, batch.size(), std::string_view(batch.data(), batch.size())) == 0);
    consumed += batch.size();
    for (std::size_t i = 0; i < found.size(); ++i) {
      Require(found[i].start + found[i].length <= batch.size());
      // Past the byte limit only by the line that crossed it.
      if (i > 0) Require(found[i - 1].start < maxBytes);
      lines.emplace_back(batch.data() + found[i].start, found[i].length);
    }
  }
  Require(!reader.Failed());
  Require(consumed == input.size());
  Require(lines == Expected(input));
  return 0;
}
