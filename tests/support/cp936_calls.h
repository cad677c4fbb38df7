#pragma once
// The code page 936 conversions called into room of exactly the size they
// ask for (so that a sanitizer sees any write past it), results as strings;
// and random byte strings that mix every kind of UTF-8 and GBK sequence,
// well-formed and not.
#include <cstddef>
#include <memory>
#include <random>
#include <string>
#include <string_view>

#include "kestu_cipher/text/cp936.h"

namespace cp936_calls {

namespace cp936 = kestu_cipher::cp936;

struct Converted {
  cp936::Result result;
  std::string bytes;  // empty on a fault
};

template <class Convert>
Converted Call(std::string_view input, std::size_t room, Convert convert) {
  auto out = std::make_unique<char[]>(room);
  const cp936::Result result = convert(input, out.get());
  return {result, result.ok() ? std::string(out.get(), result.length) : std::string()};
}

inline Converted Utf8ToGbk(std::string_view utf8) {
  return Call(utf8, cp936::Utf8ToGbkRoom(utf8.size()), cp936::Utf8ToGbk);
}

inline Converted GbkToUtf8(std::string_view gbk) {
  return Call(gbk, cp936::GbkToUtf8Room(gbk.size()), cp936::GbkToUtf8);
}

inline std::string LenientUtf8ToGbk(std::string_view bytes) {
  auto out = std::make_unique<char[]>(cp936::LenientUtf8ToGbkRoom(bytes.size()));
  return std::string(out.get(), cp936::LenientUtf8ToGbk(bytes, out.get()));
}

// Up to `pieces` pieces, each a byte of some class (ASCII, continuation,
// lead of each UTF-8 length and range, bytes that start nothing, GBK leads
// and trails) or a whole character (Chinese, "€", beyond the BMP, the
// byte-order mark), so that cut-short, overlong, surrogate and mixed
// sequences come up often. No zero bytes.
inline std::string CraftedBytes(std::mt19937& random, std::size_t pieces) {
  static constexpr unsigned char kClasses[] = {0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xA1, 0xBF, 0xC0,
                                               0xC1, 0xC2, 0xD6, 0xDF, 0xE0, 0xE4, 0xED, 0xEF, 0xF0, 0xF3,
                                               0xF4, 0xF5, 0xF8, 0xFC, 0xFE, 0xFF, 0xB8, 0xAD, 0xD0};
  static constexpr std::string_view kCharacters[] = {"\xE4\xB8\xAD", "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
                                                     "\xEF\xBB\xBF", "\xC3\x80",     "\xD6\xD0",
                                                     "\x80",         "price ",       "\xE6\x96\x87"};
  std::uniform_int_distribution<std::size_t> count(0, pieces);
  std::uniform_int_distribution<int> kind(0, 3);
  std::uniform_int_distribution<std::size_t> pick(0, 1000);
  std::string bytes;
  for (std::size_t n = count(random); n > 0; --n) {
    switch (kind(random)) {
      case 0:
        bytes += static_cast<char>(kClasses[pick(random) % std::size(kClasses)]);
        break;
      case 1:
        bytes += kCharacters[pick(random) % std::size(kCharacters)];
        break;
      case 2:
        bytes += static_cast<char>(1 + pick(random) % 255);
        break;
      default:
        bytes += static_cast<char>(0x20 + pick(random) % 0x5F);
        break;
    }
  }
  return bytes;
}

}  // namespace cp936_calls
