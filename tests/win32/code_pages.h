#pragma once
// The platform's own code page conversions, independent of the plugin's
// converter: the tests' oracle for what re-encoding may change, and the
// readable forms of GBK texts.
#include <windows.h>

#include <string>

namespace code_pages {

inline constexpr UINT kGbk = 936;

// Bytes of one code page as UTF-16; bytes that are no character there
// become U+FFFD (or the code page's default character).
inline std::wstring Widen(const std::string& bytes, UINT from = CP_ACP) {
  if (bytes.empty()) return std::wstring();
  int wide = MultiByteToWideChar(from, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring text(static_cast<std::size_t>(wide), L'\0');
  MultiByteToWideChar(from, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), wide);
  return text;
}

// Bytes read in one code page and written in another, characters the
// target lacks becoming its default character "?".
inline std::string Recode(const std::string& bytes, UINT from, UINT to) {
  const std::wstring text = Widen(bytes, from);
  if (text.empty()) return std::string();
  DWORD flags = to == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  int wide = static_cast<int>(text.size());
  int narrow = WideCharToMultiByte(to, flags, text.data(), wide, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(narrow), '\0');
  WideCharToMultiByte(to, flags, text.data(), wide, out.data(), narrow, nullptr, nullptr);
  return out;
}

inline std::string GbkToUtf8(const std::string& gbk) { return Recode(gbk, kGbk, CP_UTF8); }

}  // namespace code_pages
