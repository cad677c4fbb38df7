// The conversions: ASCII runs a block at a time; three-byte UTF-8 with a
// two-byte GBK form, and GBK pairs with a three-byte UTF-8 form, straight
// from the lookups in tight loops whose output advances by a fixed step;
// everything else one character at a time by the general rules. Each check
// is its conversion with the writing compiled out; the UTF-8 check also
// takes whole blocks of ASCII and common Chinese characters at once where
// the processor has SSE2 (that kernel beside its scalar reference here).
#include "kestu_cipher/text/cp936.h"

#include <cstring>

#include "kestu_cipher/text/bytes.h"
#include "kestu_cipher/text/utf8.h"
#include "kestu_cipher/text/cp936_lookup.h"
#include "kestu_cipher/text/utf8_replacing.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kestu_cipher::cp936 {

namespace {

namespace bytes = text::bytes;
using Byte = unsigned char;

// Takes the ASCII run at `in` (copied to `out` when kWrite): a block where
// one is left, else one byte. Output never runs ahead of input here, so a
// whole block fits wherever one can be read. False at a zero byte (left at
// `in`), which no text holds.
template <bool kWrite>
inline bool TakeAscii(const Byte*& in, const Byte* end, char*& out) {
  if (static_cast<std::size_t>(end - in) < bytes::kBlock) {
    if (*in == 0) return false;
    if constexpr (kWrite) *out++ = static_cast<char>(*in);
    ++in;
    return true;
  }
  const char* from = reinterpret_cast<const char*>(in);
  const unsigned high = bytes::HighBytes(from);
  std::size_t run = high == 0 ? bytes::kBlock : bytes::TrailingZeros(high);
  const unsigned zeros = bytes::EqualBytes(from, '\0') & ((1u << run) - 1);
  if (zeros != 0) run = bytes::TrailingZeros(zeros);
  if constexpr (kWrite) {
    bytes::CopyBlock(from, out);
    out += run;
  }
  in += run;
  return zeros == 0;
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

Result FaultAt(Fault fault, const Byte* at, const Byte* begin) {
  return {fault, static_cast<std::size_t>(at - begin), 0};
}

// A text scanned from `begin` to `end`, at `in`, its output (if any) at `out`.
struct Scan {
  const Lookup& lookup;
  const Byte* begin;
  const Byte* end;
  const Byte* in;
  char* out;

  Scan(std::string_view text, char* output)
      : lookup(Lookup::Get()),
        begin(reinterpret_cast<const Byte*>(text.data())),
        end(begin + text.size()),
        in(begin),
        out(output) {}

  Result Done(const char* output) const { return {Fault::kNone, 0, static_cast<std::size_t>(out - output)}; }

  // The fault for an unmappable character at `at` (of `length` bytes):
  // invalid instead where an ill-formed character follows it.
  template <class CharacterLength>
  Result Unmappable(const Byte* at, std::size_t length, CharacterLength characterLength) const {
    for (const Byte* next = at + length; next < end; next += length)
      if ((length = characterLength(next)) == 0) return FaultAt(Fault::kInvalidEncoding, next, begin);
    return FaultAt(Fault::kNotInGbk, at, begin);
  }
};

// Takes the UTF-8 characters that start before `stop`, writing their GBK
// forms when kWrite; false at a fault, given in `fault`.
template <bool kWrite>
bool TakeUtf8(Scan& scan, const Byte* stop, Result& fault) {
  // Locals, not the scan's fields, which every byte written might alias.
  const Lookup& lookup = scan.lookup;
  const Byte* in = scan.in;
  char* out = scan.out;
  while (in < stop) {
    if (*in < 0x80) {
      if (!TakeAscii<kWrite>(in, scan.end, out)) {
        fault = FaultAt(Fault::kZeroByte, in, scan.begin);
        return false;
      }
      continue;
    }
    char16_t unit;
    while (in < stop && ThreeByteShape(in, scan.end, unit) && unit >= 0x800) {
      if constexpr (kWrite) {
        const GbkBytes form = lookup.ExactForm(unit);
        if (!IsLead(form.bytes[0])) break;
        std::memcpy(out, form.bytes, 2);
        out += 2;
      } else if (!lookup.IsExact(unit)) {
        break;
      }
      in += 3;
    }
    if (in >= stop || *in < 0x80) continue;
    char32_t codePoint;
    const std::size_t length = text::DecodeUtf8(in, static_cast<std::size_t>(scan.end - in), codePoint);
    if (length == 0) {
      fault = FaultAt(Fault::kInvalidEncoding, in, scan.begin);
      return false;
    }
    // Beyond the BMP: two surrogates, which have no form.
    if (codePoint > 0xFFFF || !lookup.IsExact(static_cast<char16_t>(codePoint))) {
      fault = scan.Unmappable(in, length, [&scan](const Byte* at) {
        char32_t ignored;
        return text::DecodeUtf8(at, static_cast<std::size_t>(scan.end - at), ignored);
      });
      return false;
    }
    if constexpr (kWrite) {
      // Two or more bytes of input leave room for two.
      const GbkBytes form = lookup.ExactForm(static_cast<char16_t>(codePoint));
      std::memcpy(out, form.bytes, 2);
      out += form.Length();
    }
    in += length;
  }
  scan.in = in;
  scan.out = out;
  return true;
}

#if defined(__SSE2__)
// The bytes at the start of the 16 at `in` (18 readable) that are ASCII and
// whole three-byte characters GBK holds exactly: 14 to 16 when all of them
// are (a character cut by the block's end is left out), else 0. Characters
// in `run` are told apart in the registers; the few others (punctuation,
// say) one by one from the lookup.
inline std::size_t TakeCommonBlock(const Byte* in, const Lookup& lookup, Lookup::Run run) {
  const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
  // A zero byte is for the scalar steps, which refuse it.
  if (_mm_movemask_epi8(_mm_cmpeq_epi8(first, _mm_setzero_si128())) != 0) return 0;
  const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(first));
  if (high == 0) return bytes::kBlock;
  auto bytesWhere = [first](int mask, int value) {
    const __m128i masked = _mm_and_si128(first, _mm_set1_epi8(static_cast<char>(mask)));
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(masked, _mm_set1_epi8(static_cast<char>(value)))));
  };
  const unsigned leads = bytesWhere(0xF0, 0xE0);
  const unsigned continuations = bytesWhere(0xC0, 0x80);
  const unsigned cut = leads & 0xC000;
  const unsigned taken = cut == 0 ? 16 : bytes::TrailingZeros(cut);
  const unsigned inside = (1u << taken) - 1;
  const unsigned whole = leads & inside;
  const unsigned due = (whole << 1 | whole << 2) & 0xFFFF;
  if ((high & inside) != (whole | due) || (continuations & inside) != due) return 0;
  // The unit each byte would start, in 16-bit lanes; out of the run where
  // a character starts, the block is for the scalar steps.
  const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 1));
  const __m128i third = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2));
  const __m128i zero = _mm_setzero_si128();
  const __m128i below = _mm_set1_epi16(static_cast<short>(run.first + 0x8000));
  const __m128i span = _mm_set1_epi16(static_cast<short>((run.last - run.first) ^ 0x8000));
  auto outside = [&](__m128i a, __m128i b, __m128i c) {
    const __m128i unit = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(_mm_and_si128(a, _mm_set1_epi16(0x0F)), 12),
                                                   _mm_slli_epi16(_mm_and_si128(b, _mm_set1_epi16(0x3F)), 6)),
                                      _mm_and_si128(c, _mm_set1_epi16(0x3F)));
    // (unit - first) compared as unsigned, by flipping the sign bit.
    return _mm_cmpgt_epi16(_mm_sub_epi16(unit, below), span);
  };
  const __m128i low = outside(_mm_unpacklo_epi8(first, zero), _mm_unpacklo_epi8(second, zero),
                              _mm_unpacklo_epi8(third, zero));
  const __m128i upper = outside(_mm_unpackhi_epi8(first, zero), _mm_unpackhi_epi8(second, zero),
                                _mm_unpackhi_epi8(third, zero));
  for (unsigned others = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(low, upper))) & whole;
       others != 0; others &= others - 1) {
    const Byte* at = in + bytes::TrailingZeros(others);
    const auto unit = static_cast<char16_t>((at[0] & 0x0F) << 12 | (at[1] & 0x3F) << 6 | (at[2] & 0x3F));
    // Overlong forms (below U+0800) and surrogates are never exact.
    if (unit < 0x800 || !lookup.IsExact(unit)) return 0;
  }
  return taken;
}
#endif

// The length of the well-formed GBK character at `in` (1 or 2), 0 for none.
std::size_t GbkCharacterLength(const Lookup& lookup, const Byte* in, const Byte* end) {
  if (*in < 0x80) return 1;
  if (!IsLead(*in)) return lookup.HighByteUtf8(*in).length == kNotCharacter ? 0 : 1;
  if (end - in < 2 || in[1] < kFirstTrail || in[1] > kLastTrail) return 0;
  return lookup.PairUtf8(PairSlot(in[0], in[1])).length == kNotCharacter ? 0 : 2;
}

template <bool kWrite>
Result ScanGbk(std::string_view gbk, char* utf8) {
  const Scan scan(gbk, utf8);
  const Lookup& lookup = scan.lookup;
  const Byte* in = scan.in;
  const Byte* const end = scan.end;
  char* out = utf8;
  while (in < end) {
    if (*in < 0x80) {
      if (!TakeAscii<kWrite>(in, end, out)) return FaultAt(Fault::kZeroByte, in, scan.begin);
      continue;
    }
    // Two bytes of input leave room for a whole four-byte entry.
    while (end - in >= 2 && IsLead(in[0]) && in[1] - kFirstTrail <= kLastTrail - kFirstTrail) {
      const std::size_t slot = PairSlot(in[0], in[1]);
      if constexpr (kWrite) {
        const Utf8Form& form = lookup.PairUtf8(slot);
        if (form.length != 3) break;
        std::memcpy(out, &form, sizeof form);
        out += 3;
      } else if (!lookup.IsExactPair(slot)) {
        break;
      }
      in += 2;
    }
    if (in == end || *in < 0x80) continue;
    const std::size_t length = GbkCharacterLength(lookup, in, end);
    if (length == 0) return FaultAt(Fault::kInvalidEncoding, in, scan.begin);
    const Utf8Form& form = length == 2 ? lookup.PairUtf8(PairSlot(in[0], in[1])) : lookup.HighByteUtf8(*in);
    if (form.length == kNotExact)
      return scan.Unmappable(in, length, [&](const Byte* at) { return GbkCharacterLength(lookup, at, end); });
    if constexpr (kWrite) {
      std::memcpy(out, form.bytes, sizeof form.bytes);  // three bytes of room per byte of input
      out += form.length;
    }
    in += length;
  }
  if constexpr (kWrite) return {Fault::kNone, 0, static_cast<std::size_t>(out - utf8)};
  return {};
}

// A fault as a text's first: a zero byte anywhere comes before any other
// (what a script's text would end at), then the scan's own order.
Result First(Result fault, std::string_view text) {
  if (fault.ok() || fault.fault == Fault::kZeroByte) return fault;
  const void* zero = std::memchr(text.data(), 0, text.size());
  if (zero)
    return {Fault::kZeroByte, static_cast<std::size_t>(static_cast<const char*>(zero) - text.data()), 0};
  return fault;
}

inline void Put(char*& out, GbkBytes form) {
  const std::size_t length = form.Length();
  std::memcpy(out, form.bytes, length);
  out += length;
}

}  // namespace

Result Utf8ToGbk(std::string_view utf8, char* gbk) {
  Scan scan(utf8, gbk);
  Result fault;
  if (!TakeUtf8<true>(scan, scan.end, fault)) return First(fault, utf8);
  return scan.Done(gbk);
}

Result CheckUtf8ToGbk(std::string_view utf8) {
  Scan scan(utf8, nullptr);
  Result fault;
#if defined(__SSE2__)
  // Blocks of ASCII and common Chinese at once; any other block character
  // by character.
  const Lookup::Run run = scan.lookup.CommonRun();
  while (run.first != 0 && scan.end - scan.in >= static_cast<std::ptrdiff_t>(bytes::kBlock + 2)) {
    const std::size_t taken = TakeCommonBlock(scan.in, scan.lookup, run);
    if (taken != 0) {
      scan.in += taken;
    } else if (!TakeUtf8<false>(scan, scan.in + bytes::kBlock, fault)) {
      return First(fault, utf8);
    }
  }
#endif
  if (!TakeUtf8<false>(scan, scan.end, fault)) return First(fault, utf8);
  return {};
}

Result GbkToUtf8(std::string_view gbk, char* utf8) { return First(ScanGbk<true>(gbk, utf8), gbk); }

Result CheckGbkToUtf8(std::string_view gbk) { return First(ScanGbk<false>(gbk, nullptr), gbk); }

std::size_t LenientUtf8ToGbk(std::string_view input, char* gbk) {
  const Lookup& lookup = Lookup::Get();
  const auto* in = reinterpret_cast<const Byte*>(input.data());
  // Taken as a text: up to the first zero byte.
  const void* zero = input.empty() ? nullptr : std::memchr(in, 0, input.size());
  const Byte* const end = zero ? static_cast<const Byte*>(zero) : in + input.size();
  // The stream component reads a leading EF BB BF as the byte-order mark.
  if (end - in >= 3 && in[0] == 0xEF && in[1] == 0xBB && in[2] == 0xBF) in += 3;
  char* out = gbk;
  while (in < end) {
    if (*in < 0x80) {
      TakeAscii<true>(in, end, out);  // no zero byte before `end`
      continue;
    }
    // Well-formed three-byte characters with a two-byte form.
    char16_t unit;
    while (ThreeByteShape(in, end, unit) && unit >= 0x800 && !IsSurrogate(unit)) {
      const GbkBytes form = lookup.LenientForm(unit);
      if (!IsLead(form.bytes[0])) break;
      std::memcpy(out, form.bytes, 2);
      out += 2;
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
