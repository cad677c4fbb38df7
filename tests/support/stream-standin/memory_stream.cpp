/*
 * Keeps a stream as one byte vector with a position, and reads or writes it as raw bytes or as
 * text under the current character set. Open must come before any access to the content; both Open
 * and Close empty it. The position never exceeds the content size: SetPosition grows the content
 * to reach it, and SetEndOfStream cuts the content down to it. Write and WriteText both end in
 * StoreAtPosition, which enforces the size limit and moves the position.
 */
#include "tests/support/stream-standin/memory_stream.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace stream_standin {

namespace {

// Sizes and positions are reported as 32-bit signed numbers, so the content may not grow beyond
// what these can hold.
constexpr std::size_t kLargestStream = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
constexpr wchar_t kDefaultCharset[] = L"Unicode";

}  // namespace

// The lookup result is dereferenced unchecked, so the default name must stay in the charset table.
// "Unicode" matches its "unicode" entry.
MemoryStream::MemoryStream() : charsetName_(kDefaultCharset), charset_(*FindCharset(kDefaultCharset)) {}

AdoError MemoryStream::SetType(std::int32_t type) {
  if (type != kTypeBinary && type != kTypeText) return AdoError::kInvalidArgument;
  // The mode of an open stream may change only at position 0; the bytes already stored are kept
  // and then read in the new mode.
  if (open_ && position_ != 0) return AdoError::kIllegalOperation;
  type_ = type;
  return AdoError::kNone;
}

AdoError MemoryStream::SetCharset(std::wstring_view name) {
  auto charset = FindCharset(name);
  if (!charset) return AdoError::kInvalidArgument;
  if (open_ && position_ != 0) return AdoError::kIllegalOperation;
  // Keeps the caller's spelling, so a set "UTF-8" reads back in capitals although the table has it
  // in small letters.
  charsetName_.assign(name);
  charset_ = *charset;
  return AdoError::kNone;
}

AdoError MemoryStream::Position(std::int32_t* position) const {
  if (!open_) return AdoError::kObjectClosed;
  *position = static_cast<std::int32_t>(position_);
  return AdoError::kNone;
}

AdoError MemoryStream::SetPosition(std::int32_t position) {
  if (!open_) return AdoError::kObjectClosed;
  if (position < 0) return AdoError::kInvalidArgument;
  auto at = static_cast<std::size_t>(position);
  // With 3 bytes stored, moving to 5 appends two zero bytes and makes the size 5.
  if (at > content_.size()) content_.resize(at, 0);
  position_ = at;
  return AdoError::kNone;
}

AdoError MemoryStream::Size(std::int32_t* size) const {
  if (!open_) return AdoError::kObjectClosed;
  *size = static_cast<std::int32_t>(content_.size());
  return AdoError::kNone;
}

AdoError MemoryStream::AtEnd(bool* atEnd) const {
  if (!open_) return AdoError::kObjectClosed;
  *atEnd = position_ >= content_.size();
  return AdoError::kNone;
}

AdoError MemoryStream::Open() {
  if (open_) return AdoError::kObjectOpen;
  open_ = true;
  content_.clear();
  position_ = 0;
  return AdoError::kNone;
}

AdoError MemoryStream::Close() {
  if (!open_) return AdoError::kObjectClosed;
  open_ = false;
  content_.clear();
  // Clearing alone keeps the vector's capacity; this asks for the memory to be released as well.
  content_.shrink_to_fit();
  position_ = 0;
  return AdoError::kNone;
}

AdoError MemoryStream::SetEndOfStream() {
  if (!open_) return AdoError::kObjectClosed;
  // With 10 bytes and position 4, the first 4 remain and the stream is at its end.
  content_.resize(position_);
  return AdoError::kNone;
}

AdoError MemoryStream::StoreAtPosition(const std::uint8_t* bytes, std::size_t count) {
  // Subtracting avoids the overflow that position_ + count could have. The difference cannot go
  // below zero, since the position stays within the limit.
  if (count > kLargestStream - position_) return AdoError::kInvalidArgument;
  std::size_t end = position_ + count;
  // Only grows. Writing 2 bytes at position 1 of 5 replaces the second and third, leaves the size
  // at 5 and the position at 3.
  if (end > content_.size()) content_.resize(end);
  if (count) std::memcpy(content_.data() + position_, bytes, count);
  position_ = end;
  return AdoError::kNone;
}

AdoError MemoryStream::Write(const std::uint8_t* bytes, std::size_t count) {
  if (!open_) return AdoError::kObjectClosed;
  if (type_ != kTypeBinary) {
    // Bytes written first into a new, empty text stream make it a byte stream.
    if (!content_.empty()) return AdoError::kIllegalOperation;
    type_ = kTypeBinary;
  }
  return StoreAtPosition(bytes, count);
}

AdoError MemoryStream::Read(std::int32_t count, std::vector<std::uint8_t>* bytes) {
  if (!open_) return AdoError::kObjectClosed;
  if (type_ != kTypeBinary) return AdoError::kIllegalOperation;
  if (count < 0 && count != kReadAll) return AdoError::kInvalidArgument;
  std::size_t left = content_.size() - std::min(position_, content_.size());
  // With 10 bytes, position 7 and a count of 5, only 3 are taken.
  std::size_t taken = count == kReadAll ? left : std::min(left, static_cast<std::size_t>(count));
  auto first = content_.begin() + static_cast<std::ptrdiff_t>(position_);
  bytes->assign(first, first + static_cast<std::ptrdiff_t>(taken));
  position_ += taken;
  return AdoError::kNone;
}

AdoError MemoryStream::ReadText(std::int32_t count, std::wstring* text) {
  if (!open_) return AdoError::kObjectClosed;
  if (type_ != kTypeText) return AdoError::kIllegalOperation;
  // Must precede the check for negative counts, which would report kReadLine as an invalid
  // argument.
  if (count == kReadLine) return AdoError::kNotCapable;
  if (count < 0 && count != kReadAll) return AdoError::kInvalidArgument;
  std::size_t start = position_;
  std::vector<std::uint8_t> mark = ByteOrderMark(charset_);
  // The mark is skipped only from position 0. With EF BB BF 41 C3 A9 under UTF-8 and a count of 1,
  // start is 3, end is 4, and the text is "A".
  if (start == 0 && !mark.empty() && content_.size() >= mark.size() &&
      std::equal(mark.begin(), mark.end(), content_.begin()))
    start = mark.size();
  std::size_t end = content_.size();
  if (count != kReadAll) {
    end = start;
    for (std::int32_t i = 0; i < count && end < content_.size(); ++i)
      end += CharacterLength(charset_, content_.data() + end, content_.size() - end);
  }
  *text = end > start ? Decode(charset_, content_.data() + start, end - start) : std::wstring();
  // A count of 0 at the start of a marked stream still moves the position past the mark.
  position_ = std::max(position_, end);
  return AdoError::kNone;
}

AdoError MemoryStream::WriteText(std::wstring_view text, std::int32_t options) {
  if (!open_) return AdoError::kObjectClosed;
  if (type_ != kTypeText) return AdoError::kIllegalOperation;
  if (options != kWriteChar && options != kWriteLine) return AdoError::kInvalidArgument;
  std::vector<std::uint8_t> bytes;
  // Writing "A" to an empty stream under the default set stores FF FE 41 00.
  if (content_.empty()) bytes = ByteOrderMark(charset_);
  std::vector<std::uint8_t> encoded = Encode(charset_, text);
  bytes.insert(bytes.end(), encoded.begin(), encoded.end());
  if (options == kWriteLine) {
    // The line end is encoded too: under little-endian UTF-16 it takes four bytes, 0D 00 0A 00.
    std::vector<std::uint8_t> lineEnd = Encode(charset_, L"\r\n");
    bytes.insert(bytes.end(), lineEnd.begin(), lineEnd.end());
  }
  // Mark, text and line end go in with one call, so a write over the size limit stores none of
  // them.
  return StoreAtPosition(bytes.data(), bytes.size());
}

}  // namespace stream_standin
