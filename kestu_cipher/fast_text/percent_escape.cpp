// Escaping by a table of each byte's escaped form, stored four bytes at a
// time and kept to its length, so no byte takes a branch. Unescaping looks
// for the "%" signs a block at a time and copies the runs between them.
#include "kestu_cipher/fast_text/percent_escape.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "kestu_cipher/fast_text/bytes.h"

namespace kestu_cipher::fast_text {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

constexpr bool IsLetterOrDigit(unsigned byte) {
  return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

struct Escaped {
  char bytes[3] = {};
  std::uint8_t length = 0;
};

constexpr std::array<Escaped, 256> MakeEscapes() {
  std::array<Escaped, 256> escapes{};
  for (unsigned b = 0; b < 256; ++b) {
    Escaped& e = escapes[b];
    if (IsLetterOrDigit(b)) {
      e.bytes[e.length++] = static_cast<char>(b);
      continue;
    }
    e.bytes[e.length++] = '%';
    if (b >= 0x10) e.bytes[e.length++] = kHexDigits[b >> 4];
    e.bytes[e.length++] = kHexDigits[b & 0x0F];
  }
  return escapes;
}
constexpr std::array<Escaped, 256> kEscapes = MakeEscapes();

constexpr int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The byte an escape at p ("%" and two more characters) stands for, when it
// is one of the three the command writes; else 0.
char Unescaped(const char* p) {
  const int high = HexValue(p[1]), low = HexValue(p[2]);
  if (high < 0 || low < 0) return 0;
  const char byte = static_cast<char>(high * 16 + low);
  return byte == '+' || byte == '/' || byte == '=' ? byte : 0;
}

}  // namespace

void PercentEscape(std::string_view text, std::string& escaped) {
  const void* zero = std::memchr(text.data(), '\0', text.size());
  if (zero != nullptr)
    text = text.substr(0, static_cast<std::size_t>(static_cast<const char*>(zero) - text.data()));
  // Three bytes at most per byte, and the fourth of the last entry.
  escaped.resize(3 * text.size() + 1);
  char* out = escaped.data();
  for (char c : text) {
    const Escaped& e = kEscapes[static_cast<unsigned char>(c)];
    std::memcpy(out, &e, sizeof e);
    out += e.length;
  }
  escaped.resize(static_cast<std::size_t>(out - escaped.data()));
}

void UndoBase64Escapes(std::string_view text, std::string& unescaped) {
  unescaped.resize(text.size());
  char* out = unescaped.data();
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    const char* sign = static_cast<const char*>(std::memchr(p, '%', static_cast<std::size_t>(end - p)));
    if (sign == nullptr) sign = end;
    std::memcpy(out, p, static_cast<std::size_t>(sign - p));
    out += sign - p;
    p = sign;
    if (p == end) break;
    const char byte = end - p > 2 ? Unescaped(p) : 0;
    if (byte != 0) {
      *out++ = byte;
      p += 3;
    } else {
      *out++ = '%';
      p += 1;
    }
  }
  unescaped.resize(static_cast<std::size_t>(out - unescaped.data()));
}

}  // namespace kestu_cipher::fast_text
