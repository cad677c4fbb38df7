// GBK <-> UTF-8 through the Windows code page conversions, by way of UTF-16.
#include <windows.h>

#include <climits>

#include "tools/kestu-cipher/charset.h"

namespace companion {

namespace {

constexpr UINT kGbk = 936;

Conversion ToWide(UINT codePage, std::string_view bytes, std::wstring& wide) {
  wide.clear();
  if (bytes.empty()) return Conversion::kOk;
  if (bytes.size() > INT_MAX / 2) return Conversion::kTooLarge;
  int count = static_cast<int>(bytes.size());
  int length = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), count, nullptr, 0);
  if (length <= 0)
    return GetLastError() == ERROR_NO_UNICODE_TRANSLATION ? Conversion::kInvalid : Conversion::kUnavailable;
  wide.resize(static_cast<std::size_t>(length));
  MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), count, wide.data(), length);
  return Conversion::kOk;
}

// UTF-16 to the code page. With `usedDefault` the conversion reports (and
// the caller rejects) characters the code page lacks; without it they become
// the code page's default character, exactly as the plugin converts.
Conversion FromWide(UINT codePage, DWORD flags, std::wstring_view wide, std::string& bytes,
                    BOOL* usedDefault) {
  bytes.clear();
  if (wide.empty()) return Conversion::kOk;
  int count = static_cast<int>(wide.size());
  int length = WideCharToMultiByte(codePage, flags, wide.data(), count, nullptr, 0, nullptr, usedDefault);
  if (length <= 0) return Conversion::kUnavailable;
  if (usedDefault && *usedDefault) return Conversion::kUnmappable;
  bytes.resize(static_cast<std::size_t>(length));
  WideCharToMultiByte(codePage, flags, wide.data(), count, bytes.data(), length, nullptr, nullptr);
  return Conversion::kOk;
}

}  // namespace

Conversion Utf8ToGbk(std::string_view utf8, Unmappable unmappable, std::string& gbk) {
  if (IsAscii(utf8)) {
    gbk.assign(utf8);
    return Conversion::kOk;
  }
  gbk.clear();
  std::wstring wide;
  Conversion status = ToWide(CP_UTF8, utf8, wide);
  if (status != Conversion::kOk) return status;
  if (unmappable == Unmappable::kQuestionMark) return FromWide(kGbk, 0, wide, gbk, nullptr);
  BOOL usedDefault = FALSE;
  return FromWide(kGbk, WC_NO_BEST_FIT_CHARS, wide, gbk, &usedDefault);
}

Conversion GbkToUtf8(std::string_view gbk, std::string& utf8) {
  if (IsAscii(gbk)) {
    utf8.assign(gbk);
    return Conversion::kOk;
  }
  utf8.clear();
  std::wstring wide;
  Conversion status = ToWide(kGbk, gbk, wide);
  if (status != Conversion::kOk) return status;
  return FromWide(CP_UTF8, 0, wide, utf8, nullptr);
}

}  // namespace companion
