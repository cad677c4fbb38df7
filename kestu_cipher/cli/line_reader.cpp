#include "kestu_cipher/cli/line_reader.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kestu_cipher::cli {

namespace {

// A carry buffer that once held a long line is given back rather than kept.
constexpr std::size_t kCarryKept = 1024 * 1024;

// The LFs among the n (at most 64) bytes at p, one bit each: lines are
// found a window of 64 bytes at a time, a block of 16 at a time within it.
inline std::uint64_t LineFeeds(const char* p, std::size_t n) {
  std::uint64_t feeds = 0;
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i feed = _mm_set1_epi8('\n');
  for (; n - i >= 16; i += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    feeds |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, feed))))
             << i;
  }
#endif
  for (; i < n; ++i) feeds |= static_cast<std::uint64_t>(p[i] == '\n') << i;
  return feeds;
}

}  // namespace

LineReader::LineReader(ByteSource& source, std::size_t readBlock)
    : source_(source), readBlock_(readBlock > 0 ? readBlock : 1) {}

bool LineReader::ReadBlock(ByteBuffer& input) {
  input.ReserveMore(readBlock_);
  const ByteSource::Read read = source_.ReadSome(input.data() + input.size(), readBlock_);
  input.Resize(input.size() + read.count);
  if (read.count == 0) {
    atEnd_ = true;
    error_ = read.error;
  }
  return read.count > 0;
}

bool LineReader::Next(ByteBuffer& input, std::vector<Line>& lines, std::size_t maxBytes,
                      std::size_t maxLines) {
  lines.clear();
  input.Swap(carry_);
  carry_.Clear();
  if (maxLines == 0) maxLines = 1;
  // start: where the next line begins; scanned: how far LFs were looked for.
  std::size_t start = 0, scanned = 0;
  for (;;) {
    const char* data = input.data();
    while (lines.size() < maxLines && start < maxBytes && scanned < input.size()) {
      const std::size_t window = input.size() - scanned < 64 ? input.size() - scanned : 64;
      const std::size_t at = scanned;
      scanned += window;
      for (std::uint64_t feeds = LineFeeds(data + at, window); feeds != 0; feeds &= feeds - 1) {
        const std::size_t end = at + static_cast<std::size_t>(__builtin_ctzll(feeds));
        const bool crLf = end > start && data[end - 1] == '\r';
        lines.push_back({start, end - start - (crLf ? 1 : 0)});
        start = end + 1;
        // Enough: the LFs after this one are looked for again next time.
        if (lines.size() >= maxLines || start >= maxBytes) {
          scanned = start;
          break;
        }
      }
    }
    if (lines.size() >= maxLines || (start >= maxBytes && !lines.empty())) break;
    scanned = input.size();
    // Whole lines in hand are given before waiting for a writer.
    if (!atEnd_ && !lines.empty() && !source_.Ready()) break;
    if (atEnd_ || !ReadBlock(input)) {
      // A last line without LF counts, unless a failed read cut it short.
      if (start < input.size() && error_ == 0) lines.push_back({start, input.size() - start});
      start = input.size();
      break;
    }
  }
  if (carry_.capacity() > kCarryKept) carry_.Release();
  carry_.Assign(input.data() + start, input.size() - start);
  input.Resize(start);
  return !lines.empty();
}

std::size_t LengthWithoutFinalLineEnd(const char* text, std::size_t length) {
  if (length == 0 || text[length - 1] != '\n') return length;
  --length;
  if (length > 0 && text[length - 1] == '\r') --length;
  return length;
}

}  // namespace kestu_cipher::cli
