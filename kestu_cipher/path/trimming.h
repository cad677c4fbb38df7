#pragma once
// Trimming as a script's Decryption delivers its text: the spaces (ASCII
// 0x20 and the full-width A1 A1) at both ends go, read a GBK character at a
// time by the one character rule (core/gbk_text.h), and an incomplete last
// character goes too.

#include <string_view>

namespace kestu_cipher::path {

// The part of the GBK text that trimming keeps.
std::string_view TrimGbk(std::string_view gbk);

// The same for a UTF-8 text that GBK holds exactly (checked by the caller):
// trimmed as its GBK would be.
std::string_view TrimUtf8(std::string_view utf8);

}  // namespace kestu_cipher::path
