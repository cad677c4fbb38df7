#include "cipher/base64.h"

#include <algorithm>
#include <array>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kPad = '=';

// The value of each byte in the alphabet, or -1 outside it.
constexpr std::array<std::int8_t, 256> MakeValues() {
  std::array<std::int8_t, 256> values{};
  for (auto& value : values) value = -1;
  for (int i = 0; i < 64; ++i) values[static_cast<std::uint8_t>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  return values;
}
constexpr std::array<std::int8_t, 256> kValues = MakeValues();

bool IsLeadByte(char byte) { return static_cast<std::uint8_t>(byte) >= 128; }

// Drops spaces and full-width spaces (A1 A1), scanning by GBK characters:
// a byte of 128..255 takes the next byte with it, and one left last is dropped.
std::string DropSpaces(std::string_view text) {
  std::string kept(text.size(), '\0');
  std::size_t length = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (!IsLeadByte(text[i])) {
      if (text[i] != ' ') kept[length++] = text[i];
      ++i;
    } else if (i + 1 < text.size()) {
      if (!(text[i] == '\xA1' && text[i + 1] == '\xA1')) {
        kept[length++] = text[i];
        kept[length++] = text[i + 1];
      }
      i += 2;
    } else {
      ++i;
    }
  }
  kept.resize(length);
  return kept;
}

// Drops every CR LF pair that begins a character, scanning the same way.
std::string DropLineBreaks(std::string_view text) {
  std::string kept(text.size(), '\0');
  std::size_t length = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      i += 2;
      continue;
    }
    const bool pair = IsLeadByte(text[i]) && i + 1 < text.size();
    kept[length++] = text[i++];
    if (pair) kept[length++] = text[i++];
  }
  kept.resize(length);
  return kept;
}

// Whether the cleaning passes could change the text at all.
bool NeedsCleaning(std::string_view text) {
  for (char c : text) {
    if (c == ' ' || c == '\r' || IsLeadByte(c)) return true;
  }
  return false;
}

}  // namespace

TextValue Base64Encode(const ByteArray& bytes) {
  TextValue text((bytes.size() + 2) / 3 * 4, '\0');
  char* out = text.data();
  auto putGroup = [&out](unsigned b1, unsigned b2, unsigned b3) {
    out[0] = kAlphabet[b1 >> 2];
    out[1] = kAlphabet[(b1 & 3) << 4 | b2 >> 4];
    out[2] = kAlphabet[(b2 & 15) << 2 | b3 >> 6];
    out[3] = kAlphabet[b3 & 63];
    out += 4;
  };
  const std::size_t whole = bytes.size() - bytes.size() % 3;
  for (std::size_t i = 0; i < whole; i += 3) putGroup(bytes[i], bytes[i + 1], bytes[i + 2]);
  const std::size_t rest = bytes.size() - whole;
  if (rest == 1) {
    putGroup(bytes[whole], 0, 0);
    out[-2] = kPad;
    out[-1] = kPad;
  } else if (rest == 2) {
    putGroup(bytes[whole], bytes[whole + 1], 0);
    out[-1] = kPad;
  }
  return text;
}

ByteArray Base64Decode(std::string_view text, Base64GroupAction afterEachGroup) {
  std::string cleanedCopy;
  std::string_view cleaned = text;
  if (NeedsCleaning(text)) {
    cleanedCopy = DropLineBreaks(DropSpaces(text));
    cleaned = cleanedCopy;
  }
  const std::size_t groups = (cleaned.size() + 3) / 4;
  ByteArray bytes(3 * groups);
  // Values left behind by a group that stopped early carry into the next.
  unsigned v[5] = {};
  int stop = 5;
  for (std::size_t g = 0; g < groups; ++g) {
    stop = 5;
    for (int p = 1; p <= 4; ++p) {
      const std::size_t at = 4 * g + static_cast<std::size_t>(p) - 1;
      if (at >= cleaned.size()) {
        v[p] = 0;
        continue;
      }
      const auto byte = static_cast<std::uint8_t>(cleaned[at]);
      if (kValues[byte] >= 0) {
        v[p] = static_cast<unsigned>(kValues[byte]);
        continue;
      }
      v[p] = byte;
      stop = p;
      break;
    }
    bytes[3 * g] = static_cast<std::uint8_t>(v[1] << 2 | v[2] >> 4);
    bytes[3 * g + 1] = static_cast<std::uint8_t>(v[2] << 4 | v[3] >> 2);
    bytes[3 * g + 2] = static_cast<std::uint8_t>(v[3] << 6 | v[4]);
    if (afterEachGroup) afterEachGroup();
  }
  if (groups > 0 && stop < 5) {
    const std::size_t trim = std::min<std::size_t>(static_cast<std::size_t>(5 - stop), bytes.size());
    bytes.resize(bytes.size() - trim);
  }
  return bytes;
}
