#pragma once
// Writing the plugin's GBK texts so that a person can read them: to a
// console as UTF-16, anywhere else (a file, a pipe, Wine's Unix terminal)
// as UTF-8 bytes. Hex shows the exact bytes instead.

#include <string>
#include <string_view>

enum class Stream { kOut, kError };

// Writes ANSI-code-page text (GBK under code page 936), readable.
void WriteText(Stream stream, std::string_view ansiText);

// "C8 A1 CF B5"; empty for no bytes.
std::string HexOf(std::string_view bytes);

// ANSI-code-page text with what a terminal cannot show made visible: printable
// ASCII and whole double-byte characters (GBK under code page 936) stay as
// they are, every other byte becomes \xNN and a backslash \\, so "\x07"
// always means the byte 07.
std::string ReadableOf(std::string_view ansiText);

// ANSI code page -> UTF-8 (what the Linux side of Wine reads).
std::string AnsiToUtf8(std::string_view ansiText);
