#include "kestu_cipher/cli/line_reader.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kestu_cipher::cli {

namespace {

// A carry buffer that once held a long line is given back rather than kept.
constexpr std::size_t kCarryKept = 1024 * 1024;

// The first LF in data[from, size), or size. Lines are short: a block at a
// time in line, the library's memchr only for the last bytes.
inline std::size_t FindLineFeed(const char* data, std::size_t from, std::size_t size) {
#if defined(__SSE2__)
  const __m128i feed = _mm_set1_epi8('\n');
  for (; size - from >= 16; from += 16) {
    const auto found = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from)), feed)));
    if (found != 0) return from + static_cast<std::size_t>(__builtin_ctz(found));
  }
#endif
  const void* found = std::memchr(data + from, '\n', size - from);
  return found ? static_cast<std::size_t>(static_cast<const char*>(found) - data) : size;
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
      const std::size_t end = FindLineFeed(data, scanned, input.size());
      if (end == input.size()) break;
      const bool crLf = end > start && data[end - 1] == '\r';
      lines.push_back({start, end - start - (crLf ? 1 : 0)});
      start = scanned = end + 1;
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
