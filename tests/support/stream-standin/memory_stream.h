#pragma once
// The state and rules of one in-memory stream: byte or text mode, the
// current position, the character set, and which operations each state
// allows. Every refusal is an AdoError; nothing is changed by a refused call.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/stream-standin/ado_error.h"
#include "tests/support/stream-standin/charset.h"

namespace stream_standin {

constexpr std::int32_t kTypeBinary = 1;
constexpr std::int32_t kTypeText = 2;
constexpr std::int32_t kReadAll = -1;
constexpr std::int32_t kReadLine = -2;
constexpr std::int32_t kWriteChar = 0;
constexpr std::int32_t kWriteLine = 1;

class MemoryStream {
 public:
  MemoryStream();

  // Type and Charset may be read and set while closed, and keep their
  // values across Close and Open.
  std::int32_t Type() const { return type_; }
  AdoError SetType(std::int32_t type);
  const std::wstring& CharsetName() const { return charsetName_; }
  AdoError SetCharset(std::wstring_view name);

  bool IsOpen() const { return open_; }
  AdoError Position(std::int32_t* position) const;
  // Moving past the end extends the stream with zero bytes.
  AdoError SetPosition(std::int32_t position);
  AdoError Size(std::int32_t* size) const;
  AdoError AtEnd(bool* atEnd) const;

  AdoError Open();
  AdoError Close();
  AdoError SetEndOfStream();

  // Byte mode. Writing overwrites from the position on and extends the
  // stream; nothing after the written bytes is cut off.
  AdoError Write(const std::uint8_t* bytes, std::size_t count);
  // Up to `count` bytes (kReadAll: all) from the position; none left gives
  // an empty result, which the caller reports as Null.
  AdoError Read(std::int32_t count, std::vector<std::uint8_t>* bytes);

  // Text mode. A byte-order mark at the very start is not part of the text.
  AdoError ReadText(std::int32_t count, std::wstring* text);
  // Under a set with a byte-order mark, an empty stream gets the mark first.
  AdoError WriteText(std::wstring_view text, std::int32_t options);

 private:
  AdoError StoreAtPosition(const std::uint8_t* bytes, std::size_t count);

  bool open_ = false;
  std::int32_t type_ = kTypeText;
  std::wstring charsetName_;
  Charset charset_;
  std::vector<std::uint8_t> content_;
  std::size_t position_ = 0;
};

}  // namespace stream_standin
