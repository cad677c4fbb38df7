/*
 * Converts between byte code pages and UTF-16. Both helpers call the system twice, first to
 * measure and then to fill a string of that size; the public functions only choose the code page.
 */
#include "platform/wide_text.h"

#include <windows.h>

namespace platform {

namespace {

std::wstring ToWide(UINT codePage, std::string_view text) {
  // The system call treats a source length of zero as an error.
  if (text.empty()) return std::wstring();
  const int count = static_cast<int>(text.size());
  // With an explicit source length the view needs no terminating NUL, and none is counted in the
  // result.
  int length = MultiByteToWideChar(codePage, 0, text.data(), count, nullptr, 0);
  if (length <= 0) return std::wstring();
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), count, wide.data(), length);
  return wide;
}

std::string FromWide(UINT codePage, std::wstring_view text) {
  if (text.empty()) return std::string();
  const int count = static_cast<int>(text.size());
  int length = WideCharToMultiByte(codePage, 0, text.data(), count, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return std::string();
  std::string bytes(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(codePage, 0, text.data(), count, bytes.data(), length, nullptr, nullptr);
  return bytes;
}

}  // namespace

std::wstring AnsiToWide(std::string_view text) { return ToWide(CP_ACP, text); }

std::string WideToAnsi(std::wstring_view text) { return FromWide(CP_ACP, text); }

std::string WideToUtf8(std::wstring_view text) { return FromWide(CP_UTF8, text); }

}  // namespace platform
