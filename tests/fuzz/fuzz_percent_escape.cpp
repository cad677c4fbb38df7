// Escaping keeps letters and digits in place and writes every other byte as
// "%" and its value in upper-case hexadecimal without leading zeros, so the
// result holds only letters, digits and "%" and is 1 to 3 times as long.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "commands/percent_escape.h"

namespace {

bool IsLetterOrDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  TextValue escaped = PercentEscape(text);
  // The text ends at its first zero byte.
  text = text.substr(0, text.find('\0'));

  if (escaped.size() < text.size() || escaped.size() > 3 * text.size()) std::abort();
  for (char c : escaped)
    if (!IsLetterOrDigit(c) && c != '%') std::abort();

  // Walk both in step: each input byte owns one output byte or one escape.
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::size_t out = 0;
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    std::string expected = IsLetterOrDigit(c) ? std::string(1, c) : std::string("%");
    if (!IsLetterOrDigit(c)) {
      if (byte >= 0x10) expected += kHex[byte >> 4];
      expected += kHex[byte & 0x0F];
    }
    if (escaped.compare(out, expected.size(), expected) != 0) std::abort();
    out += expected.size();
  }
  if (out != escaped.size()) std::abort();
  return 0;
}
