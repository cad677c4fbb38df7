// Base64 by tables: the encoder looks up two characters per 12 bits; the
// decoder ORs one 32-bit entry per character, whose top byte marks a byte
// outside the alphabet, so a whole group costs four loads and one test.
// Everything the tables do not decode goes through the codec's own rules,
// group by group, from the values the previous group left.
#include "kestu_cipher/text/base64.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "core/gbk_text.h"
#include "kestu_cipher/processor.h"
#include "kestu_cipher/text/base64_avx2.h"
#include "kestu_cipher/text/bytes.h"
#include "kestu_cipher/text/escapes.h"

namespace kestu_cipher::text {

static_assert(std::endian::native == std::endian::little, "the tables hold bytes in little-endian order");

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kPad = '=';

// The two characters of each 12-bit value, first character in the low byte.
constexpr std::array<std::uint16_t, 4096> MakePairs() {
  std::array<std::uint16_t, 4096> pairs{};
  for (unsigned v = 0; v < 4096; ++v)
    pairs[v] = static_cast<std::uint16_t>(static_cast<unsigned char>(kAlphabet[v >> 6]) |
                                          static_cast<unsigned char>(kAlphabet[v & 63]) << 8);
  return pairs;
}
constexpr std::array<std::uint16_t, 4096> kPairs = MakePairs();

// The value of each byte in the alphabet, or -1 outside it.
constexpr std::array<std::int8_t, 256> MakeValues() {
  std::array<std::int8_t, 256> values{};
  for (auto& value : values) value = -1;
  for (int i = 0; i < 64; ++i) values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  return values;
}
constexpr std::array<std::int8_t, 256> kValues = MakeValues();

// For position p of a group, each character's share of the group's three
// bytes (in memory order), or kOutside in the top byte for a byte outside
// the alphabet.
constexpr std::uint32_t kOutside = 0xFF000000u;
constexpr std::array<std::array<std::uint32_t, 256>, 4> MakeShares() {
  std::array<std::array<std::uint32_t, 256>, 4> shares{};
  for (int b = 0; b < 256; ++b) {
    const int v = kValues[b];
    if (v < 0) {
      for (auto& position : shares) position[b] = kOutside;
      continue;
    }
    const auto u = static_cast<std::uint32_t>(v);
    shares[0][b] = u << 2;                         // byte 0, bits 7..2
    shares[1][b] = u >> 4 | (u & 15) << 12;        // byte 0 bits 1..0, byte 1 bits 7..4
    shares[2][b] = (u >> 2) << 8 | (u & 3) << 22;  // byte 1 bits 3..0, byte 2 bits 7..6
    shares[3][b] = u << 16;                        // byte 2, bits 5..0
  }
  return shares;
}
constexpr std::array<std::array<std::uint32_t, 256>, 4> kShares = MakeShares();

inline std::uint32_t Group(const unsigned char* c) {
  return kShares[0][c[0]] | kShares[1][c[1]] | kShares[2][c[2]] | kShares[3][c[3]];
}

// Drops spaces and full-width spaces (A1 A1), scanning by GBK characters:
// a byte of 0x81..0xFF takes the next byte with it, and one left last is dropped.
std::string DropSpaces(std::string_view text) {
  std::string kept(text.size(), '\0');
  std::size_t length = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (!IsGbkLeadByte(text[i])) {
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
    const bool pair = IsGbkLeadByte(text[i]) && i + 1 < text.size();
    kept[length++] = text[i++];
    if (pair) kept[length++] = text[i++];
  }
  kept.resize(length);
  return kept;
}

// Whether the cleaning passes could change the text at all: a space, a CR
// or a byte of 0x80..0xFF anywhere (0x80 alone needs no cleaning, but the
// block test takes every high byte, and so does the tail).
bool NeedsCleaning(std::string_view text) {
  const char* p = text.data();
  std::size_t i = 0;
  for (; i + bytes::kBlock <= text.size(); i += bytes::kBlock)
    if ((bytes::HighBytes(p + i) | bytes::EqualBytes(p + i, ' ') | bytes::EqualBytes(p + i, '\r')) != 0)
      return true;
  for (; i < text.size(); ++i)
    if (p[i] == ' ' || p[i] == '\r' || static_cast<unsigned char>(p[i]) >= 0x80) return true;
  return false;
}

// The Base64 text of the n bytes at `in` by the tables: EncodeBase64
// without the registers.
std::size_t EncodeByTables(const unsigned char* in, std::size_t n, char* out) {
  char* const start = out;
  std::size_t i = 0;
  // Six bytes make eight characters; an 8-byte load takes them.
  for (; i + 8 <= n; i += 6, out += 8) {
    std::uint64_t word;
    std::memcpy(&word, in + i, 8);
    word = __builtin_bswap64(word);  // the first byte on top
    const std::uint64_t chars = static_cast<std::uint64_t>(kPairs[word >> 52]) |
                                static_cast<std::uint64_t>(kPairs[word >> 40 & 0xFFF]) << 16 |
                                static_cast<std::uint64_t>(kPairs[word >> 28 & 0xFFF]) << 32 |
                                static_cast<std::uint64_t>(kPairs[word >> 16 & 0xFFF]) << 48;
    std::memcpy(out, &chars, 8);
  }
  for (; i + 3 <= n; i += 3, out += 4) {
    const unsigned v = static_cast<unsigned>(in[i]) << 16 | static_cast<unsigned>(in[i + 1]) << 8 | in[i + 2];
    const std::uint32_t chars =
        static_cast<std::uint32_t>(kPairs[v >> 12]) | static_cast<std::uint32_t>(kPairs[v & 0xFFF]) << 16;
    std::memcpy(out, &chars, 4);
  }
  if (i < n) {
    const unsigned b1 = in[i], b2 = i + 1 < n ? in[i + 1] : 0;
    out[0] = kAlphabet[b1 >> 2];
    out[1] = kAlphabet[(b1 & 3) << 4 | b2 >> 4];
    out[2] = i + 1 < n ? kAlphabet[(b2 & 15) << 2] : kPad;
    out[3] = kPad;
    out += 4;
  }
  return static_cast<std::size_t>(out - start);
}

// Whether this call may use the AVX2 kernel.
bool UseAvx2() { return processor::Widest() == processor::InstructionSet::kAvx2; }

}  // namespace

std::size_t EncodeBase64(const unsigned char* in, std::size_t n, std::size_t readable, char* out) {
  std::size_t i = 0;
  if (UseAvx2()) i = base64_avx2::Encode(in, n, readable, out);
  return i / 3 * 4 + EncodeByTables(in + i, n - i, out + i / 3 * 4);
}

std::size_t EncodeEscapedBase64(const unsigned char* in, std::size_t n, std::size_t readable, char* out) {
  char* const start = out;
  std::size_t i = 0;
  if (UseAvx2()) i = base64_avx2::EncodeEscaped(in, n, readable, &out);
  // The rest a piece at a time through a small buffer: Base64, then escaped.
  constexpr std::size_t kPiece = 48;
  char text[Base64Length(kPiece)];
  while (i < n) {
    const std::size_t piece = std::min(kPiece, n - i);
    out += EscapeBase64(std::string_view(text, EncodeByTables(in + i, piece, text)), out);
    i += piece;
  }
  return static_cast<std::size_t>(out - start);
}

std::size_t DecodeCanonicalBase64(std::string_view text, unsigned char* out) {
  const std::size_t n = text.size();
  if (n % 4 != 0) return kNotCanonical;
  if (n == 0) return 0;
  const auto* c = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t pads = c[n - 1] != kPad ? 0 : c[n - 2] != kPad ? 1 : 2;
  // The groups without "=": any byte outside the alphabet fails them.
  const std::size_t whole = n / 4 - (pads != 0 ? 1 : 0);
  std::size_t g = 0;
  if (UseAvx2()) g = base64_avx2::Decode(c, 4 * whole, out) / 4;
  for (; g + 2 <= whole; g += 2) {
    const std::uint32_t one = Group(c + 4 * g), two = Group(c + 4 * g + 4);
    if ((one | two) & kOutside) return kNotCanonical;
    std::memcpy(out + 3 * g, &one, 4);
    std::memcpy(out + 3 * g + 3, &two, 4);
  }
  if (g < whole) {
    const std::uint32_t one = Group(c + 4 * g);
    if (one & kOutside) return kNotCanonical;
    std::memcpy(out + 3 * g, &one, 4);
  }
  std::size_t length = 3 * whole;
  if (pads == 0) return length;
  // The last group: two or three characters whose bits past the bytes are zero.
  const unsigned char* last = c + 4 * whole;
  const int v1 = kValues[last[0]], v2 = kValues[last[1]];
  if (v1 < 0 || v2 < 0) return kNotCanonical;
  out[length++] = static_cast<unsigned char>(v1 << 2 | v2 >> 4);
  if (pads == 2) return (v2 & 15) == 0 ? length : kNotCanonical;
  const int v3 = kValues[last[2]];
  if (v3 < 0 || (v3 & 3) != 0) return kNotCanonical;
  out[length++] = static_cast<unsigned char>((v2 & 15) << 4 | v3 >> 2);
  return length;
}

std::size_t FirstNonCanonical(std::string_view text) {
  // Alphabet characters, then at most two "=" that end the text.
  std::size_t pads = text.find(kPad);
  if (pads == std::string_view::npos) pads = text.size();
  for (std::size_t i = 0; i < pads; ++i)
    if (kValues[static_cast<unsigned char>(text[i])] < 0) return i;
  // After the first "=" only "="; an alphabet character there makes that "=" the misplaced one.
  for (std::size_t i = pads; i < text.size(); ++i)
    if (text[i] != kPad) return kValues[static_cast<unsigned char>(text[i])] >= 0 ? pads : i;
  const std::size_t padCount = text.size() - pads;
  if (padCount > 2) return pads;
  if (text.size() % 4 != 0) return text.size();
  // The bits after the last byte, in the character before "=", are zero.
  return pads - 1;
}

void DecodeBase64Leniently(std::string_view text, std::string& bytes) {
  // The text is decoded as it is until a group holds a byte outside the
  // alphabet. Only then is the rest looked at for what the cleaning passes
  // drop: the part before holds none of it, so cleaning leaves it as it is
  // and the bytes decoded from it stand.
  std::string cleaned;
  bool restLookedAt = false;
  const unsigned char* c;
  std::size_t size, groups, wholeGroups;
  unsigned char* out;
  auto take = [&](std::string_view textNow) {
    c = reinterpret_cast<const unsigned char*>(textNow.data());
    size = textNow.size();
    groups = (size + 3) / 4;
    wholeGroups = size / 4;
    // A group's four bytes are stored before the fourth is dropped, and 32
    // for the 24 of eight groups.
    bytes.resize(3 * groups + 8);
    out = reinterpret_cast<unsigned char*>(bytes.data());
  };
  take(text);

  // Values left behind by a group that stopped early carry into the next.
  unsigned v[5] = {};
  int stop = 5;
  std::size_t g = 0;
  const bool avx2 = UseAvx2();
  while (g < groups) {
    // Whole groups of alphabet characters: eight at a time in registers,
    // two at a time where two follow, up to one that is not.
    const std::size_t first = g;
    if (avx2) g += base64_avx2::Decode(c + 4 * g, 4 * (wholeGroups - g), out + 3 * g) / 4;
    for (; g + 2 <= wholeGroups; g += 2) {
      const std::uint32_t one = Group(c + 4 * g), two = Group(c + 4 * g + 4);
      if ((one | two) & kOutside) break;
      std::memcpy(out + 3 * g, &one, 4);
      std::memcpy(out + 3 * g + 3, &two, 4);
    }
    for (; g < wholeGroups; ++g) {
      const std::uint32_t one = Group(c + 4 * g);
      if (one & kOutside) break;
      std::memcpy(out + 3 * g, &one, 4);
    }
    if (g > first) {
      for (int p = 1; p <= 4; ++p) v[p] = static_cast<unsigned>(kValues[c[4 * g - 5 + p]]);
      stop = 5;
    }
    if (g == groups) break;

    if (!restLookedAt) {
      restLookedAt = true;
      const std::string_view rest = text.substr(4 * g);
      if (NeedsCleaning(rest)) {
        cleaned.assign(text.substr(0, 4 * g));
        cleaned += DropLineBreaks(DropSpaces(rest));
        take(cleaned);
        continue;
      }
    }

    // One group by the codec's rules.
    stop = 5;
    for (int p = 1; p <= 4; ++p) {
      const std::size_t at = 4 * g + static_cast<std::size_t>(p) - 1;
      if (at >= size) {
        v[p] = 0;
        continue;
      }
      if (kValues[c[at]] >= 0) {
        v[p] = static_cast<unsigned>(kValues[c[at]]);
        continue;
      }
      v[p] = c[at];
      stop = p;
      break;
    }
    out[3 * g] = static_cast<unsigned char>(v[1] << 2 | v[2] >> 4);
    out[3 * g + 1] = static_cast<unsigned char>(v[2] << 4 | v[3] >> 2);
    out[3 * g + 2] = static_cast<unsigned char>(v[3] << 6 | v[4]);
    ++g;
  }
  std::size_t length = 3 * groups;
  if (groups > 0 && stop < 5) length -= std::min<std::size_t>(static_cast<std::size_t>(5 - stop), length);
  bytes.resize(length);
}

}  // namespace kestu_cipher::text
