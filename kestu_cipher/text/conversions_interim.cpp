// The conversions over the table-driven converters built from the platform.
#include <cstring>
#include <string>

#include "kestu_cipher/fast_text/charset.h"
#include "kestu_cipher/text/bytes.h"
#include "kestu_cipher/text/conversions.h"
#include "kestu_cipher/text/utf8.h"

namespace kestu_cipher::text {

namespace {

namespace ft = kestu_cipher::fast_text;

// An empty text counts as ASCII (0 == 0), and so does a zero byte. ASCII is the same bytes in GBK
// and UTF-8, so the callers accept or copy such a text without converting it.
bool IsAscii(std::string_view text) { return bytes::AsciiPrefix(text.data(), text.size()) == text.size(); }

// The first character of utf8 that fails: not UTF-8, or not back the same.
Failure FirstUtf8Failure(std::string_view utf8) {
  std::string gbk, back;
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t c;
    const std::size_t n =
        DecodeUtf8(reinterpret_cast<const unsigned char*>(utf8.data()) + i, utf8.size() - i, c);
    if (n == 0) return FailureAt(Fault::kInvalidEncoding, i);
    const std::string_view one = utf8.substr(i, n);
    // The order matters: the second conversion reads the `gbk` that the first one wrote.
    if (ft::Utf8ToGbk(one, ft::Unmappable::kReject, gbk) != ft::Conversion::kOk ||
        ft::GbkToUtf8(gbk, back) != ft::Conversion::kOk || back != one)
      return FailureAt(Fault::kNotInGbk, i);
    i += n;
  }
  return {};
}

Failure FirstGbkFailure(std::string_view gbk) {
  std::string utf8, back;
  for (std::size_t i = 0; i < gbk.size();) {
    const unsigned char lead = static_cast<unsigned char>(gbk[i]);
    // A byte from 0x81 up takes the next byte with it, whatever that is, and the converter judges
    // the pair. At the text's end it goes alone: in 41 81 the 81 is tried as one byte at offset 1.
    std::size_t n = lead >= 0x81 && i + 1 < gbk.size() ? 2 : 1;
    const std::string_view one = gbk.substr(i, n);
    if (ft::GbkToUtf8(one, utf8) != ft::Conversion::kOk) return FailureAt(Fault::kInvalidEncoding, i);
    if (ft::Utf8ToGbk(utf8, ft::Unmappable::kReject, back) != ft::Conversion::kOk || back != one)
      return FailureAt(Fault::kNotInGbk, i);
    i += n;
  }
  return {};
}

}  // namespace

Failure CheckUtf8InGbk(std::string_view utf8) {
  if (IsAscii(utf8)) return {};
  return FirstUtf8Failure(utf8);
}

Failure Utf8ToGbk(std::string_view utf8, char* out, std::size_t& length) {
  length = 0;
  if (IsAscii(utf8)) {
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (!utf8.empty()) std::memcpy(out, utf8.data(), utf8.size());
    length = utf8.size();
    return {};
  }
  // Checked whole before anything is written, so a failure leaves `out` untouched and `length` 0.
  if (Failure failure = FirstUtf8Failure(utf8); !failure.Ok()) return failure;
  std::string gbk;
  ft::Utf8ToGbk(utf8, ft::Unmappable::kReject, gbk);
  // Fits in utf8.size() bytes: a character outside ASCII takes two or more bytes in UTF-8 and at
  // most two in GBK.
  std::memcpy(out, gbk.data(), gbk.size());
  length = gbk.size();
  return {};
}

Failure CheckGbk(std::string_view gbk) {
  if (IsAscii(gbk)) return {};
  return FirstGbkFailure(gbk);
}

Failure GbkToUtf8(std::string_view gbk, char* out, std::size_t& length) {
  length = 0;
  if (IsAscii(gbk)) {
    if (!gbk.empty()) std::memcpy(out, gbk.data(), gbk.size());
    length = gbk.size();
    return {};
  }
  if (Failure failure = FirstGbkFailure(gbk); !failure.Ok()) return failure;
  std::string utf8;
  ft::GbkToUtf8(gbk, utf8);
  // One GBK byte gives at most three of UTF-8, hence the caller's room of 3 * gbk.size().
  std::memcpy(out, utf8.data(), utf8.size());
  length = utf8.size();
  return {};
}

void ReadUtf8AsGbkLeniently(std::string_view bytes, std::string& gbk) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  // `bytes` must not view `gbk`, which is emptied before the input is read.
  gbk.clear();
  std::string one;
  for (std::size_t i = 0; i < bytes.size();) {
    char32_t c;
    const std::size_t n =
        DecodeUtf8(reinterpret_cast<const unsigned char*>(bytes.data()) + i, bytes.size() - i, c);
    if (n == 0) {
      // One "?" for each byte refused, then decoding resumes at the next: FF 41 gives "?A".
      gbk += '?';
      ++i;
      continue;
    }
    if (c == 0) break;
    ft::Utf8ToGbk(bytes.substr(i, n), ft::Unmappable::kQuestionMark, one);
    gbk += one;
    i += n;
  }
}

}  // namespace kestu_cipher::text
