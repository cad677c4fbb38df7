/*
 * Maps character-set names to an encoding and converts between bytes and UTF-16 text under it. A
 * name is looked up once in a fixed table, and the resulting Charset is handed to the other
 * functions, which keep no state of their own. They test the encoding first: UTF-16 is handled by
 * hand, byte by byte, and the rest goes to the Windows code-page functions. Decode and Encode
 * neither strip nor add a byte-order mark; a caller that needs one asks ByteOrderMark for it.
 */
#include "tests/support/stream-standin/charset.h"

namespace stream_standin {

namespace {

constexpr UINT kUtf8 = 65001;

struct NamedCharset {
  const wchar_t* name;
  Charset charset;
};

// Several names may share one entry value: "gbk" and "cp936" both give code page 936. The numbers
// 1200 and 1201 are never passed to a conversion call, because the UTF-16 encodings are handled
// before the code page is looked at.
constexpr NamedCharset kCharsets[] = {
    {L"unicode", {Encoding::kUtf16LittleEndian, 1200}},
    {L"utf-16", {Encoding::kUtf16LittleEndian, 1200}},
    {L"utf-16le", {Encoding::kUtf16LittleEndian, 1200}},
    {L"unicodeFFFE", {Encoding::kUtf16BigEndian, 1201}},
    {L"utf-16be", {Encoding::kUtf16BigEndian, 1201}},
    {L"utf-8", {Encoding::kCodePage, kUtf8}},
    {L"gbk", {Encoding::kCodePage, 936}},
    {L"gb2312", {Encoding::kCodePage, 936}},
    {L"x-gbk", {Encoding::kCodePage, 936}},
    {L"cp936", {Encoding::kCodePage, 936}},
    {L"windows-936", {Encoding::kCodePage, 936}},
    {L"big5", {Encoding::kCodePage, 950}},
    {L"shift_jis", {Encoding::kCodePage, 932}},
    {L"ks_c_5601-1987", {Encoding::kCodePage, 949}},
    {L"us-ascii", {Encoding::kCodePage, 20127}},
    {L"ascii", {Encoding::kCodePage, 20127}},
    {L"iso-8859-1", {Encoding::kCodePage, 28591}},
    {L"windows-1251", {Encoding::kCodePage, 1251}},
    {L"windows-1252", {Encoding::kCodePage, 1252}},
};

// The view need not end in a null, so its length is passed; b is null-terminated, hence -1. A
// failed comparison returns 0, which counts as no match.
bool SameNameIgnoringCase(std::wstring_view a, const wchar_t* b) {
  return CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()), b, -1) ==
         CSTR_EQUAL;
}

std::size_t Utf8SequenceLength(const std::uint8_t* bytes, std::size_t count) {
  std::uint8_t lead = bytes[0];
  // C0, C1 and F5 to FF never start valid UTF-8, and 80 to BF only continue a character, so each
  // of these bytes counts as a character by itself.
  std::size_t expected = lead < 0x80                    ? 1
                         : lead >= 0xC2 && lead <= 0xDF ? 2
                         : lead >= 0xE0 && lead <= 0xEF ? 3
                         : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                        : 1;
  std::size_t length = 1;
  while (length < expected && length < count && (bytes[length] & 0xC0) == 0x80) ++length;
  return length;
}

}  // namespace

std::optional<Charset> FindCharset(std::wstring_view name) {
  for (const auto& entry : kCharsets)
    if (SameNameIgnoringCase(name, entry.name)) return entry.charset;
  return std::nullopt;
}

std::vector<std::uint8_t> ByteOrderMark(const Charset& charset) {
  switch (charset.encoding) {
    case Encoding::kUtf16LittleEndian:
      return {0xFF, 0xFE};
    case Encoding::kUtf16BigEndian:
      return {0xFE, 0xFF};
    case Encoding::kCodePage:
      break;
  }
  if (charset.codePage == kUtf8) return {0xEF, 0xBB, 0xBF};
  return {};
}

std::size_t CharacterLength(const Charset& charset, const std::uint8_t* bytes, std::size_t count) {
  if (count == 0) return 0;
  // Counts 16-bit units, so a surrogate pair counts as two characters. A lone last byte gives 1,
  // which keeps the result within count.
  if (charset.encoding != Encoding::kCodePage) return count < 2 ? count : 2;
  if (charset.codePage == kUtf8) return Utf8SequenceLength(bytes, count);
  // In code page 936, D6 D0 41 gives 2 for the first character and 1 for the next. A lead byte
  // with nothing after it falls through to 1.
  if (count >= 2 && IsDBCSLeadByteEx(charset.codePage, bytes[0])) return 2;
  return 1;
}

std::wstring Decode(const Charset& charset, const std::uint8_t* bytes, std::size_t count) {
  std::wstring text;
  if (count == 0) return text;
  if (charset.encoding != Encoding::kCodePage) {
    bool bigEndian = charset.encoding == Encoding::kUtf16BigEndian;
    text.reserve(count / 2 + 1);
    std::size_t i = 0;
    for (; i + 1 < count; i += 2)
      text.push_back(
          static_cast<wchar_t>(bigEndian ? bytes[i] << 8 | bytes[i + 1] : bytes[i + 1] << 8 | bytes[i]));
    if (i < count) text.push_back(L'\xFFFD');  // half a code unit
    return text;
  }
  auto source = reinterpret_cast<const char*>(bytes);
  // The first call only measures and the second fills the buffer. Because the length is explicit,
  // no terminating null is counted. With flags 0, invalid bytes are replaced instead of failing
  // the call.
  int length = MultiByteToWideChar(charset.codePage, 0, source, static_cast<int>(count), nullptr, 0);
  if (length <= 0) return text;
  text.resize(static_cast<std::size_t>(length));
  MultiByteToWideChar(charset.codePage, 0, source, static_cast<int>(count), text.data(), length);
  return text;
}

std::vector<std::uint8_t> Encode(const Charset& charset, std::wstring_view text) {
  std::vector<std::uint8_t> bytes;
  if (text.empty()) return bytes;
  if (charset.encoding != Encoding::kCodePage) {
    bool bigEndian = charset.encoding == Encoding::kUtf16BigEndian;
    bytes.reserve(text.size() * 2);
    for (wchar_t unit : text) {
      // The unit 0x4E2D splits into low 2D and high 4E, stored as 2D 4E in little-endian order.
      auto low = static_cast<std::uint8_t>(unit & 0xFF), high = static_cast<std::uint8_t>(unit >> 8);
      bytes.push_back(bigEndian ? high : low);
      bytes.push_back(bigEndian ? low : high);
    }
    return bytes;
  }
  // UTF-8 can hold every character; elsewhere no "best fit" look-alikes, so
  // a character the set lacks becomes the default character.
  DWORD flags = charset.codePage == kUtf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  int length = WideCharToMultiByte(charset.codePage, flags, text.data(), static_cast<int>(text.size()),
                                   nullptr, 0, nullptr, nullptr);
  if (length <= 0) return bytes;
  bytes.resize(static_cast<std::size_t>(length));
  WideCharToMultiByte(charset.codePage, flags, text.data(), static_cast<int>(text.size()),
                      reinterpret_cast<char*>(bytes.data()), length, nullptr, nullptr);
  return bytes;
}

}  // namespace stream_standin
