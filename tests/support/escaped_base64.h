#pragma once
// The form of Encryption's cipher text: Base64 with "+", "/" and "=" written
// as %2B, %2F and %3D. One table for all the tests do with it: make the form
// (the oracle's side), undo it, and recognise it.
#include <string>
#include <string_view>

namespace escaped_base64 {

struct EscapeRule {
  char plain;
  std::string_view escaped;
};
inline constexpr EscapeRule kEscapes[] = {{'+', "%2B"}, {'/', "%2F"}, {'=', "%3D"}};

// The Base64 character that the escape at text[at] stands for, or 0.
inline char PlainAt(std::string_view text, std::size_t at) {
  for (const EscapeRule& e : kEscapes)
    if (text.substr(at, e.escaped.size()) == e.escaped) return e.plain;
  return 0;
}

inline std::string Escape(std::string_view base64) {
  std::string escaped;
  for (char c : base64) {
    const EscapeRule* found = nullptr;
    for (const EscapeRule& e : kEscapes)
      if (e.plain == c) found = &e;
    if (found)
      escaped += found->escaped;
    else
      escaped += c;
  }
  return escaped;
}

// Without containers, for the soak test: out has room for the text and its NUL.
inline void Unescape(const char* escaped, char* out) {
  const std::string_view text(escaped);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (char plain = PlainAt(text, i)) {
      *out++ = plain;
      i += 2;
    } else {
      *out++ = text[i];
    }
  }
  *out = '\0';
}

inline std::string Unescape(std::string_view escaped) {
  std::string plain;
  for (std::size_t i = 0; i < escaped.size(); ++i) {
    if (char c = PlainAt(escaped, i)) {
      plain += c;
      i += 2;
    } else {
      plain += escaped[i];
    }
  }
  return plain;
}

// The same, the escapes taken in either case (%2b as %2B), as servers take them.
inline std::string UnescapeEitherCase(std::string_view escaped) {
  std::string upper(escaped);
  for (std::size_t i = 0; i + 2 < upper.size(); ++i)
    if (upper[i] == '%' && (upper[i + 2] == 'b' || upper[i + 2] == 'f' || upper[i + 2] == 'd'))
      upper[i + 2] = static_cast<char>(upper[i + 2] - 'a' + 'A');
  // Only the letters of an escape were raised: every other byte is as given.
  std::string plain;
  for (std::size_t i = 0; i < escaped.size(); ++i) {
    if (char c = PlainAt(upper, i)) {
      plain += c;
      i += 2;
    } else {
      plain += escaped[i];
    }
  }
  return plain;
}

// Whether a text has the form of an Encryption result: letters, digits and
// the three escapes only, and unescaped a Base64 text of whole groups with
// "=" only at its end. The empty text is not: Encryption enciphers at least
// one block, so its result always has 12 characters or more.
inline bool IsEscapedBase64(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) continue;
    if (!PlainAt(text, i)) return false;
    i += 2;
  }
  const std::string base64 = Unescape(text);
  if (base64.empty() || base64.size() % 4 != 0) return false;
  std::size_t padding = 0;
  while (padding < base64.size() && base64[base64.size() - 1 - padding] == '=') ++padding;
  return padding <= 2 && base64.find('=') >= base64.size() - padding;
}

}  // namespace escaped_base64
