/*
 * Turns bytes into padded Base64 and back. Decoding accepts any text: it is first cleaned of
 * spaces and line breaks if it holds a byte that could call for that, then read in groups of four
 * characters, each giving three bytes, and at the end the bytes the last group did not fill are
 * cut off. Both directions rest on one alphabet, from which the reverse table is built at compile
 * time.
 */
#include "cipher/base64.h"

#include <algorithm>
#include <array>

#include "core/gbk_text.h"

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

// Drops spaces and full-width spaces, and an incomplete last character.
std::string DropSpaces(std::string_view text) {
  std::string kept;
  kept.reserve(text.size());
  for (GbkWalker character(text); !character.AtEnd(); character.Next())
    if (!character.IsSpace() && !character.IsIncomplete()) kept += character.Character();
  return kept;
}

// Drops every CR LF pair that begins a character.
std::string DropLineBreaks(std::string_view text) {
  std::string kept;
  kept.reserve(text.size());
  for (GbkWalker character(text); !character.AtEnd(); character.Next()) {
    if (character.Character() == "\r" && text.substr(character.Position() + 1, 1) == "\n") {
      character.Next();  // the line feed goes with it
      continue;
    }
    kept += character.Character();
  }
  return kept;
}

// Whether the cleaning passes could change the text at all.
bool NeedsCleaning(std::string_view text) {
  for (char c : text) {
    // A line feed needs no test, as it is dropped only after a carriage return; a lead byte may
    // begin a full-width space or an incomplete character.
    if (c == ' ' || c == '\r' || IsGbkLeadByte(c)) return true;
  }
  return false;
}

}  // namespace

int Base64Value(char c) { return kValues[static_cast<std::uint8_t>(c)]; }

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
    // putGroup has already moved out past the group, so its last two characters lie at -2 and -1.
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
    // Spaces go first, so that a CR and LF parted only by spaces become a pair and are dropped
    // too.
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
        // Missing characters count as zero and leave stop at 5, so "TQ" gives 4D 00 00 untrimmed,
        // while "TQ==" stops at 3, loses two bytes and gives 4D.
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
    // A stop at the first character cuts four bytes, one of them from the group before; the
    // minimum covers a lone group, which has only three.
    const std::size_t trim = std::min<std::size_t>(static_cast<std::size_t>(5 - stop), bytes.size());
    bytes.resize(bytes.size() - trim);
  }
  return bytes;
}
