// The conversion tables from the Windows code-page conversions: every byte
// and lead/trail pair of code page 936 and every UTF-16 unit converted once,
// each on its own, with the flags the library's Windows converter uses.
#include <windows.h>

#include <climits>
#include <cstdint>
#include <string>

#include "kestu_cipher/fast_text/charset_tables.h"
#include "kestu_cipher/text/bytes.h"
#include "kestu_cipher/text/utf8.h"

namespace kestu_cipher::fast_text::charset_tables {

// The byte scans and UTF-8 rules of the server side's text module.
namespace bytes = ::kestu_cipher::text::bytes;
using ::kestu_cipher::text::DecodeUtf8;
using ::kestu_cipher::text::EncodeUtf8;
using ::kestu_cipher::text::IsUtf8;

namespace {

constexpr UINT kGbk = 936;

// The bytes a call wrote; none is its failure, which the converter reports
// for the whole text.
template <std::size_t kCapacity, typename Form>
void Store(const char* bytes, int length, Form& form) {
  if (length <= 0 || static_cast<std::size_t>(length) > kCapacity) {
    form.length = kNotCovered;
    return;
  }
  for (int i = 0; i < length; ++i) form.bytes[i] = bytes[i];
  form.length = static_cast<std::uint8_t>(length);
}

bool IsSurrogate(wchar_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

// GBK bytes through UTF-16 to UTF-8, as the converter does it: kNone when
// the bytes are refused, kNotCovered when they are not one character of the BMP.
void FillFromGbk(const char* gbk, int length, Utf8Form& form) {
  wchar_t wide[4];
  int units = MultiByteToWideChar(kGbk, MB_ERR_INVALID_CHARS, gbk, length, wide, 4);
  if (units <= 0) return;
  if (units != 1 || IsSurrogate(wide[0])) {
    form.length = kNotCovered;
    return;
  }
  char utf8[8];
  Store<3>(utf8, WideCharToMultiByte(CP_UTF8, 0, wide, 1, utf8, sizeof utf8, nullptr, nullptr), form);
}

// UTF-16 units to GBK: the bytes as written with the default character and
// best-fit mappings allowed, and whether the strict conversion (no best
// fit, reporting the default character) refuses them. Where the strict
// conversion keeps the character but writes other bytes, a table cannot
// hold both.
void FillToGbk(const wchar_t* wide, int units, GbkForm& form) {
  char lenient[8], strict[8];
  int lenientLength = WideCharToMultiByte(kGbk, 0, wide, units, lenient, sizeof lenient, nullptr, nullptr);
  BOOL usedDefault = FALSE;
  int strictLength = WideCharToMultiByte(kGbk, WC_NO_BEST_FIT_CHARS, wide, units, strict, sizeof strict,
                                         nullptr, &usedDefault);
  Store<2>(lenient, lenientLength, form);
  form.refused = usedDefault ? 1 : 0;
  if (!usedDefault && std::string(lenient, lenientLength > 0 ? lenientLength : 0) !=
                          std::string(strict, strictLength > 0 ? strictLength : 0))
    form.length = kNotCovered;
}

}  // namespace

bool Build(Tables& tables) {
  CPINFOEXA info;
  if (!GetCPInfoExA(kGbk, 0, &info)) return false;

  // The converters pass ASCII through as it is.
  for (int b = 0; b < 0x80; ++b) {
    const char ascii = static_cast<char>(b);
    wchar_t wide = 0;
    char back = 0;
    if (MultiByteToWideChar(kGbk, MB_ERR_INVALID_CHARS, &ascii, 1, &wide, 1) != 1 || wide != b) return false;
    if (WideCharToMultiByte(kGbk, WC_NO_BEST_FIT_CHARS, &wide, 1, &back, 1, nullptr, nullptr) != 1 ||
        back != ascii)
      return false;
  }

  tables.utf8CheckedWholeFirst = true;
  // The converter's calls take an int count of bytes, and a GBK text gives
  // up to three UTF-8 bytes per byte.
  tables.maxInput = INT_MAX / 3;
  for (int i = 0; i + 1 < MAX_LEADBYTES && info.LeadByte[i] != 0; i += 2)
    for (int b = info.LeadByte[i]; b <= info.LeadByte[i + 1]; ++b) tables.lead[b] = true;

  for (int b = 0x80; b < 0x100; ++b) {
    // For a lead byte: what it gives as the text's last byte.
    const char first = static_cast<char>(b);
    FillFromGbk(&first, 1, tables.single[b]);
    if (!tables.lead[b]) continue;
    for (int trail = 0; trail < 0x100; ++trail) {
      const char pair[2] = {first, static_cast<char>(trail)};
      FillFromGbk(pair, 2, tables.pair[b << 8 | trail]);
    }
  }

  for (int unit = 0; unit < 0x10000; ++unit) {
    const wchar_t wide = static_cast<wchar_t>(unit);
    if (!IsSurrogate(wide)) FillToGbk(&wide, 1, tables.bmp[unit]);
  }
  const wchar_t firstBeyond[2] = {0xD800, 0xDC00};  // U+10000
  FillToGbk(firstBeyond, 2, tables.supplementary);
  for (std::size_t tag = 0; tag < tables.tags.size(); ++tag) {
    const char32_t c = Tables::kFirstTag + tag - 0x10000;
    const wchar_t units[2] = {static_cast<wchar_t>(0xD800 + (c >> 10)),
                              static_cast<wchar_t>(0xDC00 + (c & 0x3FF))};
    FillToGbk(units, 2, tables.tags[tag]);
  }
  return true;
}

}  // namespace kestu_cipher::fast_text::charset_tables
