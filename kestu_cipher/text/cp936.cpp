// The conversions: ASCII runs a block at a time, three-byte UTF-8 and GBK
// pairs straight from the lookups in tight loops, everything else one
// character at a time by the general rules. Each check is its conversion
// with the writing compiled out.
#include "kestu_cipher/text/cp936.h"

#include <cstring>

#include "kestu_cipher/fast_text/bytes.h"
#include "kestu_cipher/fast_text/utf8.h"
#include "kestu_cipher/text/cp936_lookup.h"
#include "kestu_cipher/text/utf8_replacing.h"

namespace kestu_cipher::cp936 {

namespace {

namespace bytes = fast_text::bytes;
using Byte = unsigned char;

// Takes the ASCII run at `in` (copied to `out` when kWrite): a block where
// one is left, else one byte. Output never runs ahead of input here, so a
// whole block fits wherever one can be read.
template <bool kWrite>
inline void TakeAscii(const Byte*& in, const Byte* end, char*& out) {
  if (static_cast<std::size_t>(end - in) < bytes::kBlock) {
    if constexpr (kWrite) *out++ = static_cast<char>(*in);
    ++in;
    return;
  }
  const char* from = reinterpret_cast<const char*>(in);
  const unsigned high = bytes::HighBytes(from);
  const std::size_t run = high == 0 ? bytes::kBlock : bytes::TrailingZeros(high);
  if constexpr (kWrite) {
    bytes::CopyBlock(from, out);
    out += run;
  }
  in += run;
}

// Whether the three bytes at `in` have the shape of a three-byte character;
// its unit in `unit` (overlong forms and surrogates still to be refused).
inline bool ThreeByteShape(const Byte* in, const Byte* end, char16_t& unit) {
  if (end - in < 3 || (in[0] & 0xF0) != 0xE0 || (in[1] & 0xC0) != 0x80 || (in[2] & 0xC0) != 0x80)
    return false;
  unit = static_cast<char16_t>((in[0] & 0x0F) << 12 | (in[1] & 0x3F) << 6 | (in[2] & 0x3F));
  return true;
}

inline bool IsSurrogate(char32_t c) { return (c & 0xFFFFF800) == 0xD800; }

Result Failure(Fault fault, const Byte* at, const Byte* begin) {
  return {fault, static_cast<std::size_t>(at - begin), 0};
}

// An unmappable character at `at` unless an ill-formed one follows it.
template <class FirstIllFormed>
Result Unmappable(const Byte* at, const Byte* rest, const Byte* end, const Byte* begin,
                  FirstIllFormed firstIllFormed) {
  const Byte* invalid = firstIllFormed(rest, end);
  return invalid ? Failure(Fault::kInvalid, invalid, begin) : Failure(Fault::kUnmappable, at, begin);
}

const Byte* FirstIllFormedUtf8(const Byte* in, const Byte* end) {
  while (in < end) {
    char32_t codePoint;
    const std::size_t length = fast_text::DecodeUtf8(in, static_cast<std::size_t>(end - in), codePoint);
    if (length == 0) return in;
    in += length;
  }
  return nullptr;
}

template <bool kWrite>
Result ScanUtf8(std::string_view utf8, char* gbk) {
  const Lookup& lookup = Lookup::Get();
  const auto* const begin = reinterpret_cast<const Byte*>(utf8.data());
  const auto* const end = begin + utf8.size();
  const Byte* in = begin;
  char* out = gbk;
  // Whether a unit of two or three input bytes has an exact form (written
  // when kWrite: two bytes fit, whatever the form's length).
  auto take = [&](char16_t unit) {
    if constexpr (kWrite) {
      const GbkBytes form = lookup.ExactForm(unit);
      if (form.bytes[0] == 0) return false;
      std::memcpy(out, form.bytes, 2);
      out += form.Length();
      return true;
    } else {
      return lookup.IsExact(unit);
    }
  };
  while (in < end) {
    if (*in < 0x80) {
      TakeAscii<kWrite>(in, end, out);
      continue;
    }
    char16_t unit;
    while (ThreeByteShape(in, end, unit) && unit >= 0x800 && take(unit)) in += 3;
    if (in == end || *in < 0x80) continue;
    char32_t codePoint;
    const std::size_t length = fast_text::DecodeUtf8(in, static_cast<std::size_t>(end - in), codePoint);
    if (length == 0) return Failure(Fault::kInvalid, in, begin);
    // Beyond the BMP: two surrogates, which have no form.
    if (codePoint > 0xFFFF || !take(static_cast<char16_t>(codePoint)))
      return Unmappable(in, in + length, end, begin, FirstIllFormedUtf8);
    in += length;
  }
  if constexpr (kWrite) return {Fault::kNone, 0, static_cast<std::size_t>(out - gbk)};
  return {};
}

// The length of the well-formed GBK character at `in` (1 or 2), 0 for none.
std::size_t GbkCharacterLength(const Lookup& lookup, const Byte* in, const Byte* end) {
  if (*in < 0x80) return 1;
  if (!IsLead(*in)) return lookup.HighByteUtf8(*in).length == kNotCharacter ? 0 : 1;
  if (end - in < 2 || in[1] < kFirstTrail || in[1] > kLastTrail) return 0;
  return lookup.PairUtf8(PairSlot(in[0], in[1])).length == kNotCharacter ? 0 : 2;
}

template <bool kWrite>
Result ScanGbk(std::string_view gbk, char* utf8) {
  const Lookup& lookup = Lookup::Get();
  const auto* const begin = reinterpret_cast<const Byte*>(gbk.data());
  const auto* const end = begin + gbk.size();
  const Byte* in = begin;
  char* out = utf8;
  auto firstIllFormed = [&lookup](const Byte* from, const Byte* to) -> const Byte* {
    for (std::size_t length; from < to; from += length)
      if ((length = GbkCharacterLength(lookup, from, to)) == 0) return from;
    return nullptr;
  };
  while (in < end) {
    if (*in < 0x80) {
      TakeAscii<kWrite>(in, end, out);
      continue;
    }
    // Pairs: two bytes of input leave room for a whole four-byte entry.
    while (end - in >= 2 && IsLead(in[0]) && in[1] - kFirstTrail <= kLastTrail - kFirstTrail) {
      const std::size_t slot = PairSlot(in[0], in[1]);
      if constexpr (kWrite) {
        const Utf8Form& form = lookup.PairUtf8(slot);
        if (static_cast<std::uint8_t>(form.length - 1) >= 3) break;
        std::memcpy(out, &form, sizeof form);
        out += form.length;
      } else if (!lookup.IsExactPair(slot)) {
        break;
      }
      in += 2;
    }
    if (in == end || *in < 0x80) continue;
    const std::size_t length = GbkCharacterLength(lookup, in, end);
    if (length == 0) return Failure(Fault::kInvalid, in, begin);
    const Utf8Form& form = length == 2 ? lookup.PairUtf8(PairSlot(in[0], in[1])) : lookup.HighByteUtf8(*in);
    if (form.length == kNotExact) return Unmappable(in, in + length, end, begin, firstIllFormed);
    if constexpr (kWrite) {
      std::memcpy(out, form.bytes, sizeof form.bytes);  // three bytes of room per byte of input
      out += form.length;
    }
    in += length;
  }
  if constexpr (kWrite) return {Fault::kNone, 0, static_cast<std::size_t>(out - utf8)};
  return {};
}

inline void Put(char*& out, GbkBytes form) {
  const std::size_t length = form.Length();
  std::memcpy(out, form.bytes, length);
  out += length;
}

}  // namespace

Result Utf8ToGbk(std::string_view utf8, char* gbk) { return ScanUtf8<true>(utf8, gbk); }

Result CheckUtf8ToGbk(std::string_view utf8) { return ScanUtf8<false>(utf8, nullptr); }

Result GbkToUtf8(std::string_view gbk, char* utf8) { return ScanGbk<true>(gbk, utf8); }

Result CheckGbkToUtf8(std::string_view gbk) { return ScanGbk<false>(gbk, nullptr); }

std::size_t LenientUtf8ToGbk(std::string_view bytes, char* gbk) {
  const Lookup& lookup = Lookup::Get();
  const auto* in = reinterpret_cast<const Byte*>(bytes.data());
  // Taken as a text: up to the first zero byte.
  const void* zero = bytes.empty() ? nullptr : std::memchr(in, 0, bytes.size());
  const Byte* const end = zero ? static_cast<const Byte*>(zero) : in + bytes.size();
  // The stream component reads a leading EF BB BF as the byte-order mark.
  if (end - in >= 3 && in[0] == 0xEF && in[1] == 0xBB && in[2] == 0xBF) in += 3;
  char* out = gbk;
  while (in < end) {
    if (*in < 0x80) {
      TakeAscii<true>(in, end, out);
      continue;
    }
    // Well-formed three-byte characters; three bytes of input leave room for two.
    char16_t unit;
    while (ThreeByteShape(in, end, unit) && unit >= 0x800 && !IsSurrogate(unit)) {
      const GbkBytes form = lookup.LenientForm(unit);
      std::memcpy(out, form.bytes, 2);
      out += form.Length();
      in += 3;
    }
    if (in == end || *in < 0x80) continue;
    const Utf8Step step = ReadUtf8Replacing(in, static_cast<std::size_t>(end - in));
    if (step.codePoint > 0xFFFF) {
      const char32_t beyond = step.codePoint - 0x10000;
      Put(out, lookup.LenientForm(static_cast<char16_t>(0xD800 + (beyond >> 10))));
      Put(out, lookup.LenientForm(static_cast<char16_t>(0xDC00 + (beyond & 0x3FF))));
    } else {
      Put(out, lookup.LenientForm(static_cast<char16_t>(step.codePoint)));
    }
    in += step.length;
  }
  return static_cast<std::size_t>(out - gbk);
}

}  // namespace kestu_cipher::cp936
