#pragma once
// GBK (code page 936) and UTF-8 for the server-side library. Strict about the
// bytes it is given; where the plugin itself writes "?" for a character that
// GBK lacks, so can this.

#include <string>
#include <string_view>

#include "commands/charset_recoder.h"

namespace kestu_cipher {

// ASCII reads the same in both encodings: the conversions pass it straight
// through. True when `text` is ASCII and has been copied into `out`.
inline bool CopyIfAscii(std::string_view text, std::string& out) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  out.assign(text);
  return true;
}

enum class Unmappable {
  kReject,
  kQuestionMark,  // one "?" per UTF-16 unit, as the Windows conversion writes it
};

// UTF-8 (no byte-order mark expected) to GBK. When the conversion stops at
// an invalid or unmappable character, *failedAt (if given) is where that
// character starts in the input.
Conversion Utf8ToGbk(std::string_view utf8, Unmappable unmappable, std::string& gbk,
                     std::size_t* failedAt = nullptr);

// GBK to UTF-8, without a byte-order mark; *failedAt as above.
Conversion GbkToUtf8(std::string_view gbk, std::string& utf8, std::size_t* failedAt = nullptr);

}  // namespace kestu_cipher
