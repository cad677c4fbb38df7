// GBK <-> UTF-8 through the Windows code page conversions, by way of UTF-16.
#include <windows.h>

#include <climits>

#include "core/gbk_text.h"
#include "kestu_cipher/charset.h"
#include "kestu_cipher/utf8.h"

namespace kestu_cipher {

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

// UTF-16 to the code page. Rejecting, the conversion reports characters the
// code page lacks; otherwise they become the code page's default character,
// exactly as the plugin converts.
Conversion FromWide(UINT codePage, std::wstring_view wide, Unmappable unmappable, std::string& bytes) {
  bytes.clear();
  if (wide.empty()) return Conversion::kOk;
  BOOL rejecting = FALSE;
  BOOL* usedDefault = unmappable == Unmappable::kReject ? &rejecting : nullptr;
  DWORD flags = usedDefault ? WC_NO_BEST_FIT_CHARS : 0;
  int count = static_cast<int>(wide.size());
  int length = WideCharToMultiByte(codePage, flags, wide.data(), count, nullptr, 0, nullptr, usedDefault);
  if (length <= 0) return Conversion::kUnavailable;
  if (usedDefault && *usedDefault) return Conversion::kUnmappable;
  bytes.resize(static_cast<std::size_t>(length));
  WideCharToMultiByte(codePage, flags, wide.data(), count, bytes.data(), length, nullptr, nullptr);
  return Conversion::kOk;
}

Conversion ConvertWhole(UINT from, UINT to, std::string_view input, Unmappable unmappable, std::string& out) {
  out.clear();
  std::wstring wide;
  Conversion status = ToWide(from, input, wide);
  if (status != Conversion::kOk) return status;
  return FromWide(to, wide, unmappable, out);
}

// The bytes of the input's first character: UTF-8 by its own rule (a
// malformed start counts as one byte), GBK by the lead-byte rule.
std::size_t FirstCharacterLength(UINT codePage, std::string_view input) {
  if (codePage == CP_UTF8) {
    std::size_t length = Utf8CharacterLength(input);
    return length == 0 ? 1 : length;
  }
  return GbkWalker(input).Character().size();
}

Conversion Convert(UINT from, UINT to, std::string_view input, Unmappable unmappable, std::string& out,
                   std::size_t* failedAt) {
  if (CopyIfAscii(input, out)) return Conversion::kOk;
  Conversion status = ConvertWhole(from, to, input, unmappable, out);
  if (status == Conversion::kOk || !failedAt ||
      (status != Conversion::kInvalid && status != Conversion::kUnmappable))
    return status;
  // The conversions say only that something failed: find the first
  // character that fails on its own.
  std::string one;
  *failedAt = 0;
  for (std::size_t at = 0; at < input.size();) {
    std::size_t length = FirstCharacterLength(from, input.substr(at));
    if (ConvertWhole(from, to, input.substr(at, length), unmappable, one) != Conversion::kOk) {
      *failedAt = at;
      break;
    }
    at += length;
  }
  out.clear();
  return status;
}

}  // namespace

Conversion Utf8ToGbk(std::string_view utf8, Unmappable unmappable, std::string& gbk, std::size_t* failedAt) {
  return Convert(CP_UTF8, kGbk, utf8, unmappable, gbk, failedAt);
}

// UTF-8 holds every character, and its conversion takes neither the
// no-best-fit flag nor a used-default report: nothing to reject.
Conversion GbkToUtf8(std::string_view gbk, std::string& utf8, std::size_t* failedAt) {
  return Convert(kGbk, CP_UTF8, gbk, Unmappable::kQuestionMark, utf8, failedAt);
}

}  // namespace kestu_cipher
