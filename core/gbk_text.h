#pragma once
// The one rule for reading a GBK (code page 936) text character by
// character: a byte of 0x81 to 0xFF is a lead byte and takes the byte after
// it into its character; any other byte is a character by itself, 0x80 too
// (the euro sign of code page 936). A lead byte that ends the text is an
// incomplete character of one byte. The full-width space is A1 A1.

#include <cstddef>
#include <string_view>

inline constexpr bool IsGbkLeadByte(char byte) { return static_cast<unsigned char>(byte) > 0x80; }

// Walks a GBK text from its start, one character at a time:
//   for (GbkWalker c(text); !c.AtEnd(); c.Next()) ... c.Character() ...
class GbkWalker {
 public:
  explicit constexpr GbkWalker(std::string_view text) : text_(text) { Measure(); }

  constexpr bool AtEnd() const { return position_ >= text_.size(); }
  // Where the current character starts.
  constexpr std::size_t Position() const { return position_; }
  // Its bytes: two, or one (a single byte, or an incomplete last character).
  constexpr std::string_view Character() const { return text_.substr(position_, length_); }
  // A lead byte with no byte after it.
  constexpr bool IsIncomplete() const { return length_ == 1 && IsGbkLeadByte(text_[position_]); }
  // The ASCII space or the full-width space A1 A1.
  constexpr bool IsSpace() const {
    const std::string_view c = Character();
    return c == " " || c == "\xA1\xA1";
  }
  constexpr void Next() {
    position_ += length_;
    Measure();
  }

 private:
  constexpr void Measure() {
    if (AtEnd()) {
      length_ = 0;
      return;
    }
    length_ = IsGbkLeadByte(text_[position_]) && position_ + 1 < text_.size() ? 2 : 1;
  }

  std::string_view text_;
  std::size_t position_ = 0;
  std::size_t length_ = 0;
};
