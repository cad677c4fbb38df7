#pragma once
// The conversion tables behind charset.h, filled by the platform's builder
// (charset_tables_iconv.cpp or charset_tables_win32.cpp) by converting every
// GBK byte and byte pair and every code point through the platform once.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kestu_cipher::fast_text::charset_tables {

// Entry lengths beyond the bytes an entry holds.
constexpr std::uint8_t kNone = 0;           // not a character: the text is invalid
constexpr std::uint8_t kNotCovered = 0xFF;  // the platform answers in a way a table cannot hold

// A GBK character's UTF-8 form. Four bytes wide, so it is copied in one move
// and `length` of them kept.
struct Utf8Form {
  char bytes[3] = {};
  std::uint8_t length = kNone;
};

// What a code point becomes in GBK: `length` bytes (possibly none) as written
// when characters GBK lacks become "?" (the replacement itself for those),
// and whether a strict conversion refuses it.
struct GbkForm {
  char bytes[2] = {};
  std::uint8_t length = kNone;
  std::uint8_t refused = 0;
};

struct Tables {
  // The Windows conversion checks the whole UTF-8 text before it converts:
  // an invalid sequence anywhere outranks an unmappable character before it.
  // iconv stops at the first sequence it cannot take.
  bool utf8CheckedWholeFirst = false;
  // Longer texts (but for ASCII) are left to the platform's converter: the
  // Windows calls count in int.
  std::size_t maxInput = 0;
  // GBK bytes 80..FF: whether the byte begins a two-byte character, and what
  // it gives on its own otherwise (or, for a lead byte, as the last byte).
  std::array<bool, 256> lead{};
  std::array<Utf8Form, 256> single{};
  std::vector<Utf8Form> pair = std::vector<Utf8Form>(65536);  // lead << 8 | trail
  // Code points U+0000..U+FFFF (surrogates unused); above U+FFFF the tag
  // characters U+E0000..U+E007F (glibc's iconv passes over them), and all
  // others alike.
  std::vector<GbkForm> bmp = std::vector<GbkForm>(65536);
  static constexpr char32_t kFirstTag = 0xE0000;
  std::array<GbkForm, 128> tags{};
  GbkForm supplementary;
};

// Fills the tables from the platform's converter; false when it has none.
bool Build(Tables& tables);

// The tables, built by the first caller (thread-safe); null without a converter.
const Tables* Get();

}  // namespace kestu_cipher::fast_text::charset_tables
