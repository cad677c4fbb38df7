// The conversions: ASCII runs a block at a time; three-byte UTF-8 with a
// two-byte GBK form, and GBK pairs with a three-byte UTF-8 form, straight
// from the lookups in tight loops whose output advances by a fixed step;
// everything else one character at a time by the general rules. Each check
// is its conversion with the writing compiled out. From UTF-8, chunks of 32
// bytes of ASCII and three-byte characters are told apart in registers
// where the processor has SSE2 (the check) and AVX2 (the conversion, which
// packs its output with byte shuffles); those kernels sit beside their
// scalar reference here, and any chunk they do not take goes to it.
#include "kestu_cipher/text/cp936.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "kestu_cipher/processor.h"
#include "kestu_cipher/text/bytes.h"
#include "kestu_cipher/text/utf8.h"
#include "kestu_cipher/text/cp936_lookup.h"
#include "kestu_cipher/text/packing.h"
#include "kestu_cipher/text/utf8_replacing.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kestu_cipher::cp936 {

namespace {

namespace bytes = text::bytes;
namespace packing = text::packing;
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
// A chunk: 32 bytes in two registers, and masks of them, bit i for byte i.
constexpr std::size_t kChunk = 32;

struct Chunk {
  __m128i low, high;  // bytes 0..15, 16..31
};

inline unsigned MaskOf(__m128i low, __m128i high) {
  return static_cast<unsigned>(_mm_movemask_epi8(low)) | static_cast<unsigned>(_mm_movemask_epi8(high)) << 16;
}

// The 32 bytes at `in`, the first `blank` of them (already taken) read as
// spaces.
alignas(64) constexpr signed char kBlanks[2 * kChunk] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                         -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                         -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
inline Chunk LoadChunk(const Byte* in, unsigned blank) {
  Chunk chunk{_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)),
              _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16))};
  if (blank == 0) return chunk;
  const __m128i spaces = _mm_set1_epi8(' ');
  auto blanked = [&](__m128i bytes, const signed char* mask) {
    const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask));
    return _mm_or_si128(_mm_andnot_si128(m, bytes), _mm_and_si128(m, spaces));
  };
  return {blanked(chunk.low, kBlanks + kChunk - blank), blanked(chunk.high, kBlanks + kChunk + 16 - blank)};
}

// The part of a chunk that is ASCII and whole three-byte characters: its
// first `taken` bytes (30 to 32: a character cut by the chunk's end is left
// out), `leads` the first byte of each such character. Taken 0 when the
// chunk holds anything else (a zero byte is for the scalar steps, which
// refuse it).
struct ChunkShape {
  unsigned taken = 0, leads = 0;
};

inline ChunkShape ShapeOf(const Chunk& chunk) {
  const __m128i zero = _mm_setzero_si128();
  if (MaskOf(_mm_cmpeq_epi8(chunk.low, zero), _mm_cmpeq_epi8(chunk.high, zero)) != 0) return {};
  const unsigned high = MaskOf(chunk.low, chunk.high);
  if (high == 0) return {kChunk, 0};
  auto bytesWhere = [&chunk](int mask, int value) {
    const __m128i m = _mm_set1_epi8(static_cast<char>(mask)), v = _mm_set1_epi8(static_cast<char>(value));
    return MaskOf(_mm_cmpeq_epi8(_mm_and_si128(chunk.low, m), v),
                  _mm_cmpeq_epi8(_mm_and_si128(chunk.high, m), v));
  };
  const unsigned leads = bytesWhere(0xF0, 0xE0);
  const unsigned continuations = bytesWhere(0xC0, 0x80);
  const unsigned cut = leads & 0xC0000000u;
  const unsigned taken = cut == 0 ? kChunk : bytes::TrailingZeros(cut);
  const unsigned inside = ~0u >> (kChunk - taken);
  const unsigned whole = leads & inside;
  const unsigned due = whole << 1 | whole << 2;
  if ((high & inside) != (whole | due) || (continuations & inside) != due) return {};
  return {taken, whole};
}

// The unit each byte of the chunk would start as a three-byte character,
// eight 16-bit lanes a register (past the chunk's end zeros, where no whole
// character starts).
struct ChunkUnits {
  __m128i lanes[4];  // bytes 0..7, 8..15, 16..23, 24..31
};

inline ChunkUnits UnitsOf(const Chunk& chunk) {
  const __m128i second = _mm_or_si128(_mm_srli_si128(chunk.low, 1), _mm_slli_si128(chunk.high, 15));
  const __m128i third = _mm_or_si128(_mm_srli_si128(chunk.low, 2), _mm_slli_si128(chunk.high, 14));
  const __m128i zero = _mm_setzero_si128();
  auto units = [](__m128i a, __m128i b, __m128i c) {
    return _mm_or_si128(
        _mm_or_si128(_mm_slli_epi16(a, 12), _mm_slli_epi16(_mm_and_si128(b, _mm_set1_epi16(0x3F)), 6)),
        _mm_and_si128(c, _mm_set1_epi16(0x3F)));
  };
  auto half = [&](__m128i a, __m128i b, __m128i c, bool upper) {
    return upper ? units(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), _mm_unpackhi_epi8(c, zero))
                 : units(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), _mm_unpacklo_epi8(c, zero));
  };
  const __m128i highSecond = _mm_srli_si128(chunk.high, 1), highThird = _mm_srli_si128(chunk.high, 2);
  return {{half(chunk.low, second, third, false), half(chunk.low, second, third, true),
           half(chunk.high, highSecond, highThird, false), half(chunk.high, highSecond, highThird, true)}};
}

// The bytes whose unit lies outside [first, last].
inline unsigned UnitsOutside(const ChunkUnits& units, char16_t first, char16_t last) {
  // (unit - first) > (last - first) as unsigned, by flipping the sign bits.
  const __m128i below = _mm_set1_epi16(static_cast<short>(first + 0x8000));
  const __m128i span = _mm_set1_epi16(static_cast<short>((last - first) ^ 0x8000));
  auto outside = [&](__m128i unit) { return _mm_cmpgt_epi16(_mm_sub_epi16(unit, below), span); };
  return MaskOf(_mm_packs_epi16(outside(units.lanes[0]), outside(units.lanes[1])),
                _mm_packs_epi16(outside(units.lanes[2]), outside(units.lanes[3])));
}

inline char16_t UnitAt(const Byte* at) {
  return static_cast<char16_t>((at[0] & 0x0F) << 12 | (at[1] & 0x3F) << 6 | (at[2] & 0x3F));
}

// Checks the 32 bytes at `in` as UTF-8 GBK holds exactly, the first
// `blank` read as spaces: the bytes taken when they are ASCII and whole
// three-byte characters that GBK holds exactly (30 to 32), else 0.
// Characters in `run` are told apart in the registers; the few others
// (punctuation, say) one by one from the lookup.
inline std::size_t CheckChunk(const Byte* in, unsigned blank, const Lookup& lookup, Lookup::Run run) {
  const Chunk chunk = LoadChunk(in, blank);
  const ChunkShape shape = ShapeOf(chunk);
  if (shape.leads == 0) return shape.taken;
  for (unsigned others = UnitsOutside(UnitsOf(chunk), run.first, run.last) & shape.leads; others != 0;
       others &= others - 1) {
    const char16_t unit = UnitAt(in + bytes::TrailingZeros(others));
    // Overlong forms (below U+0800) and surrogates are never exact.
    if (unit < 0x800 || !lookup.IsExact(unit)) return 0;
  }
  return shape.taken;
}
#endif

#if defined(KESTU_TEXT_PACKING)

// The same chunk converted, its first `blank` bytes left out: the GBK of
// what it takes written through `out` (8 bytes of room past it, stored
// whole), which moves past it; 0 and nothing kept when a character there
// has no two-byte exact form (the euro sign's is one byte) or is no
// character (overlong, a surrogate). Each character's form is written over
// its first two bytes in a copy of the chunk and its third byte is dropped
// as the copy is packed.
// The units the 16 bytes in `first` would start as three-byte characters,
// their second and third bytes in `second` and `third`.
__attribute__((target("avx2"))) inline __m256i Units16(__m128i first, __m128i second, __m128i third) {
  const __m256i six = _mm256_set1_epi16(0x3F);
  return _mm256_or_si256(
      _mm256_or_si256(_mm256_slli_epi16(_mm256_cvtepu8_epi16(first), 12),
                      _mm256_slli_epi16(_mm256_and_si256(_mm256_cvtepu8_epi16(second), six), 6)),
      _mm256_and_si256(_mm256_cvtepu8_epi16(third), six));
}

__attribute__((target("avx2"))) inline std::size_t WriteChunk(const Byte* in, unsigned blank, char*& out,
                                                              const Lookup& lookup) {
  const Chunk chunk = LoadChunk(in, blank);
  const ChunkShape shape = ShapeOf(chunk);
  if (shape.taken == 0) return 0;
  if (shape.leads == 0 && blank == 0) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), chunk.low);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), chunk.high);
    out += shape.taken;
    return shape.taken;
  }
  alignas(32) std::uint16_t units[kChunk];
  alignas(16) Byte copy[kChunk];
  if (shape.leads != 0) {
    // The units sixteen 16-bit lanes a register; below U+0800 (compared
    // with the sign bits flipped) a character is overlong.
    const __m128i second = _mm_or_si128(_mm_srli_si128(chunk.low, 1), _mm_slli_si128(chunk.high, 15));
    const __m128i third = _mm_or_si128(_mm_srli_si128(chunk.low, 2), _mm_slli_si128(chunk.high, 14));
    const __m256i low = Units16(chunk.low, second, third);
    const __m256i high = Units16(chunk.high, _mm_srli_si128(chunk.high, 1), _mm_srli_si128(chunk.high, 2));
    const __m256i flip = _mm256_set1_epi16(static_cast<short>(0x8000));
    const __m256i least = _mm256_set1_epi16(static_cast<short>(0x800 ^ 0x8000));
    const __m256i overlong = _mm256_packs_epi16(_mm256_cmpgt_epi16(least, _mm256_xor_si256(low, flip)),
                                                _mm256_cmpgt_epi16(least, _mm256_xor_si256(high, flip)));
    const auto overlongBytes =
        static_cast<unsigned>(_mm256_movemask_epi8(_mm256_permute4x64_epi64(overlong, 0xD8)));
    if ((overlongBytes & shape.leads) != 0) return 0;
    _mm256_store_si256(reinterpret_cast<__m256i*>(units), low);
    _mm256_store_si256(reinterpret_cast<__m256i*>(units + 16), high);
  }
  _mm_store_si128(reinterpret_cast<__m128i*>(copy), chunk.low);
  _mm_store_si128(reinterpret_cast<__m128i*>(copy + 16), chunk.high);
  unsigned notLead = 0;
  for (unsigned leads = shape.leads; leads != 0; leads &= leads - 1) {
    const unsigned at = bytes::TrailingZeros(leads);
    const GbkBytes form = lookup.ExactForm(units[at]);
    std::memcpy(copy + at, form.bytes, 2);
    notLead |= static_cast<unsigned>(!IsLead(form.bytes[0]));
  }
  if (notLead != 0) return 0;
  const unsigned kept = (~0u >> (kChunk - shape.taken)) & ~(shape.leads << 2) & ~((1u << blank) - 1);
  for (unsigned eight = 0; eight < kChunk; eight += 8)
    out += packing::PackEight(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(copy + eight)), kept >> eight,
                              out);
  return shape.taken;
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

#if defined(__SSE2__)
// Takes the text a chunk at a time where `take` does (it returns the bytes
// it took, 0 for a chunk it leaves to the scalar steps, and writes through
// its `out` when kWrite), character by character where it does not. The
// last chunk ends where the text does, the bytes before it that were taken
// already read as spaces and left out; a text shorter than a chunk is
// copied with spaces after it. False at a fault, given in `fault`.
template <bool kWrite, class Take>
[[gnu::always_inline]] inline bool TakeUtf8Chunks(Scan& scan, Result& fault, Take take) {
  while (scan.end - scan.in >= static_cast<std::ptrdiff_t>(kChunk)) {
    if (const std::size_t taken = take(scan.in, 0, scan.out); taken != 0) {
      scan.in += taken;
    } else if (!TakeUtf8<kWrite>(scan, scan.in + bytes::kBlock, fault)) {
      return false;
    }
  }
  const auto rest = static_cast<unsigned>(scan.end - scan.in);
  if (rest == 0) return true;
  if (scan.end - scan.begin >= static_cast<std::ptrdiff_t>(kChunk)) {
    char* out = scan.out;
    if (take(scan.end - kChunk, kChunk - rest, out) == kChunk) {
      scan.in = scan.end;
      scan.out = out;
      return true;
    }
  } else {
    Byte padded[kChunk];
    char written[kChunk + 8];
    std::memset(padded, ' ', sizeof padded);
    std::memcpy(padded, scan.in, rest);
    char* out = written;
    if (const std::size_t taken = take(padded, 0, out); taken >= rest) {
      // The spaces taken past the end were written last, a byte each.
      if constexpr (kWrite) {
        const auto length = static_cast<std::size_t>(out - written) - (taken - rest);
        std::memcpy(scan.out, written, length);
        scan.out += length;
      }
      scan.in = scan.end;
      return true;
    }
  }
  return TakeUtf8<kWrite>(scan, scan.end, fault);
}
#endif

#if defined(KESTU_TEXT_PACKING)
__attribute__((target("avx2"))) bool WriteUtf8Chunks(Scan& scan, Result& fault) {
  const Lookup& lookup = scan.lookup;
  return TakeUtf8Chunks<true>(
      scan, fault, [&lookup](const Byte* in, unsigned blank, char*& out) __attribute__((target("avx2"))) {
        return WriteChunk(in, blank, out, lookup);
      });
}
#endif

}  // namespace

Result Utf8ToGbk(std::string_view utf8, char* gbk) {
  Scan scan(utf8, gbk);
  Result fault;
  bool taken;
#if defined(KESTU_TEXT_PACKING)
  if (processor::Widest() == processor::InstructionSet::kAvx2)
    taken = WriteUtf8Chunks(scan, fault);
  else
#endif
    taken = TakeUtf8<true>(scan, scan.end, fault);
  if (!taken) return First(fault, utf8);
  return scan.Done(gbk);
}

Result CheckUtf8ToGbk(std::string_view utf8) {
  Scan scan(utf8, nullptr);
  Result fault;
  bool taken;
#if defined(__SSE2__)
  const Lookup::Run run = scan.lookup.CommonRun();
  if (run.first != 0 && processor::Widest() >= processor::InstructionSet::kSse2) {
    const Lookup& lookup = scan.lookup;
    taken = TakeUtf8Chunks<false>(scan, fault, [&lookup, run](const Byte* in, unsigned blank, char*&) {
      return CheckChunk(in, blank, lookup, run);
    });
  } else
#endif
  {
    taken = TakeUtf8<false>(scan, scan.end, fault);
  }
  if (!taken) return First(fault, utf8);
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
