// The table-driven conversions. ASCII runs are copied a block at a time;
// every other character is one table entry. The tables come from the
// platform (charset_tables.h), so are the rules where the platforms differ:
// which bytes lead, what a lone byte gives, and which of an invalid and an
// unmappable character a strict conversion reports.
#include "kestu_cipher/fast_text/charset.h"

#include <cstring>
#include <memory>

#include "kestu_cipher/text/bytes.h"
#include "kestu_cipher/fast_text/charset_tables.h"
#include "kestu_cipher/text/utf8.h"

namespace kestu_cipher::fast_text {

// The byte scans and UTF-8 rules of the server side's text module.
namespace bytes = ::kestu_cipher::text::bytes;
using ::kestu_cipher::text::DecodeUtf8;
using ::kestu_cipher::text::EncodeUtf8;
using ::kestu_cipher::text::IsUtf8;

namespace charset_tables {

const Tables* Get() {
  static const std::unique_ptr<Tables> tables = [] {
    auto built = std::make_unique<Tables>();
    if (!Build(*built)) built.reset();
    return built;
  }();
  return tables.get();
}

}  // namespace charset_tables

namespace {

using charset_tables::GbkForm;
using charset_tables::kNone;
using charset_tables::kNotCovered;
using charset_tables::Tables;
using charset_tables::Utf8Form;

// Room past the last byte written: whole blocks and table entries are
// stored before the written length is known.
constexpr std::size_t kSlack = 128;

// Copies the ASCII run at `in` (kBlock bytes readable there) to `out`,
// advancing both past the bytes copied: a whole block, or the run's length.
inline void CopyAscii(const unsigned char*& in, char*& out) {
  const char* from = reinterpret_cast<const char*>(in);
  const unsigned high = bytes::HighBytes(from);
  bytes::CopyBlock(from, out);
  const std::size_t run = high == 0 ? bytes::kBlock : bytes::TrailingZeros(high);
  in += run;
  out += run;
}

Conversion Fail(std::string& out, Conversion status) {
  out.clear();
  return status;
}

}  // namespace

Conversion GbkToUtf8(std::string_view gbk, std::string& utf8) {
  const std::size_t ascii = bytes::AsciiPrefix(gbk.data(), gbk.size());
  if (ascii == gbk.size()) {
    utf8.assign(gbk);
    return Conversion::kOk;
  }
  const Tables* tables = charset_tables::Get();
  if (tables == nullptr || gbk.size() > tables->maxInput) return Fail(utf8, Conversion::kNotCovered);

  // Two-byte characters become three UTF-8 bytes: room for that at first,
  // grown where single bytes take three. (What the string held before is
  // overwritten, not cleared: clearing would fill it all again.)
  utf8.resize(ascii + (gbk.size() - ascii) / 2 * 3 + kSlack);
  std::memcpy(utf8.data(), gbk.data(), ascii);
  char* out = utf8.data() + ascii;
  char* limit = utf8.data() + utf8.size() - kSlack;
  const auto* in = reinterpret_cast<const unsigned char*>(gbk.data()) + ascii;
  const auto* end = reinterpret_cast<const unsigned char*>(gbk.data()) + gbk.size();
  // One character that is not ASCII; false when it ends the conversion.
  Conversion failure = Conversion::kOk;
  auto character = [&](bool pairFits) {
    const Utf8Form* form;
    if (tables->lead[*in] && pairFits) {
      form = &tables->pair[static_cast<std::size_t>(in[0]) << 8 | in[1]];
      in += 2;
    } else {
      form = &tables->single[*in];
      in += 1;
    }
    if (static_cast<std::uint8_t>(form->length - 1) >= 3) {
      failure = form->length == kNone ? Conversion::kInvalid : Conversion::kNotCovered;
      return false;
    }
    std::memcpy(out, form, sizeof *form);
    out += form->length;
    return true;
  };
  // While a block is left, the reads need no bound; then byte by byte.
  while (static_cast<std::size_t>(end - in) >= bytes::kBlock) {
    // One step writes a block at most.
    if (out > limit) {
      const std::size_t written = static_cast<std::size_t>(out - utf8.data());
      utf8.resize(2 * utf8.size());
      out = utf8.data() + written;
      limit = utf8.data() + utf8.size() - kSlack;
    }
    if (*in < 0x80) {
      CopyAscii(in, out);
    } else if (!character(true)) {
      return Fail(utf8, failure);
    }
  }
  // The last bytes fit in the slack.
  while (in < end) {
    if (*in < 0x80) {
      *out++ = static_cast<char>(*in++);
    } else if (!character(end - in >= 2)) {
      return Fail(utf8, failure);
    }
  }
  const std::size_t written = static_cast<std::size_t>(out - utf8.data());
  utf8.resize(written);
  return Conversion::kOk;
}

Conversion Utf8ToGbk(std::string_view utf8, Unmappable unmappable, std::string& gbk) {
  if (bytes::AsciiPrefix(utf8.data(), utf8.size()) == utf8.size()) {
    gbk.assign(utf8);
    return Conversion::kOk;
  }
  gbk.resize(utf8.size() + kUtf8ToGbkSlack);
  std::size_t length = 0;
  const Conversion status = Utf8ToGbk(utf8, unmappable, gbk.data(), length);
  gbk.resize(length);
  return status;
}

Conversion Utf8ToGbk(std::string_view utf8, Unmappable unmappable, char* gbk, std::size_t& length) {
  length = 0;
  const std::size_t ascii = bytes::AsciiPrefix(utf8.data(), utf8.size());
  if (ascii > 0) std::memcpy(gbk, utf8.data(), ascii);
  if (ascii == utf8.size()) {
    length = ascii;
    return Conversion::kOk;
  }
  const Tables* tables = charset_tables::Get();
  if (tables == nullptr || utf8.size() > tables->maxInput) return Conversion::kNotCovered;

  char* out = gbk + ascii;
  const auto* in = reinterpret_cast<const unsigned char*>(utf8.data()) + ascii;
  const auto* end = reinterpret_cast<const unsigned char*>(utf8.data()) + utf8.size();
  const bool reject = unmappable == Unmappable::kReject;
  while (in < end) {
    if (*in < 0x80) {
      if (static_cast<std::size_t>(end - in) >= bytes::kBlock) {
        CopyAscii(in, out);
      } else {
        *out++ = static_cast<char>(*in++);
      }
      continue;
    }
    // Runs of three-byte characters (most of Chinese text) without the
    // general decoding: a well-formed one (not overlong, not a surrogate)
    // whose entry converts as it is; anything else is left to the steps below.
    while (end - in >= 3 && (in[0] & 0xF0) == 0xE0 && (in[1] & 0xC0) == 0x80 && (in[2] & 0xC0) == 0x80) {
      const char32_t c = static_cast<char32_t>(in[0] & 0x0F) << 12 |
                         static_cast<char32_t>(in[1] & 0x3F) << 6 | (in[2] & 0x3F);
      const GbkForm& form = tables->bmp[c];
      if (c < 0x800 || (c & 0xF800) == 0xD800 || form.length == kNotCovered || (reject && form.refused))
        break;
      std::memcpy(out, form.bytes, sizeof form.bytes);
      out += form.length;
      in += 3;
    }
    if (in == end || *in < 0x80) continue;
    char32_t codePoint;
    const std::size_t sequence = DecodeUtf8(in, static_cast<std::size_t>(end - in), codePoint);
    if (sequence == 0) return Conversion::kInvalid;
    const GbkForm& form = sequence < 4 ? tables->bmp[codePoint]
                          : codePoint - Tables::kFirstTag < tables->tags.size()
                              ? tables->tags[codePoint - Tables::kFirstTag]
                              : tables->supplementary;
    if (form.length == kNotCovered) return Conversion::kNotCovered;
    in += sequence;
    if (reject && form.refused) {
      const bool restValid =
          !tables->utf8CheckedWholeFirst ||
          IsUtf8(std::string_view(reinterpret_cast<const char*>(in), static_cast<std::size_t>(end - in)));
      return restValid ? Conversion::kUnmappable : Conversion::kInvalid;
    }
    std::memcpy(out, form.bytes, sizeof form.bytes);
    out += form.length;
  }
  length = static_cast<std::size_t>(out - gbk);
  return Conversion::kOk;
}

}  // namespace kestu_cipher::fast_text
