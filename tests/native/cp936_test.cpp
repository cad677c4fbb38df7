// The code page 936 conversions: results, faults and their offsets, that
// every exact character reads back, that the kernels of each processor
// limit take what the character-by-character steps take, and the plugin's
// lenient reading of bad UTF-8 as measured on Windows.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "kestu_cipher/processor.h"
#include "kestu_cipher/text/cp936.h"
#include "kestu_cipher/text/utf8.h"
#include "tests/support/cp936_calls.h"
#include "tests/support/hex_text.h"
#include "tests/support/processor_limits.h"

namespace {

namespace cp936 = kestu_cipher::cp936;
namespace processor = kestu_cipher::processor;
using cp936_calls::Converted;
using hex_text::ToSpacedHex;
using kestu_cipher::Fault;
using processor::InstructionSet;

const char* FaultName(Fault fault) {
  switch (fault) {
    case Fault::kNone:
      return "none";
    case Fault::kInvalidEncoding:
      return "invalid";
    case Fault::kNotInGbk:
      return "unmappable";
    case Fault::kZeroByte:
      return "zero byte";
    default:
      break;
  }
  return "?";
}

struct ExactCase {
  std::string input;
  std::string output;  // when there is no fault
  Fault fault;
  std::size_t offset;
};

// The conversion gives the case's result; the check alone gives the same
// fault at the same offset.
template <class Convert, class Check>
void ExpectExact(const ExactCase& c, Convert convert, Check check) {
  SCOPED_TRACE(ToSpacedHex(c.input));
  const Converted converted = convert(c.input);
  EXPECT_EQ(FaultName(converted.result.fault), std::string(FaultName(c.fault)));
  if (c.fault == Fault::kNone) {
    EXPECT_EQ(ToSpacedHex(converted.bytes), ToSpacedHex(c.output));
  } else {
    EXPECT_EQ(converted.result.offset, c.offset);
  }
  const cp936::Result checked = check(c.input);
  EXPECT_EQ(FaultName(checked.fault), std::string(FaultName(c.fault)));
  EXPECT_EQ(checked.offset, c.fault == Fault::kNone ? 0 : c.offset);
  EXPECT_EQ(checked.length, 0u);
}

const std::string kLongAscii = "0123456789abcdefghij";  // longer than a block

// Each test under one processor limit: the kernels it allows take the
// texts, the scalar steps what they leave.
using Cp936Test = processor_limits::LimitedTest;
// The result of the scalar steps alone: the processor limited to the
// baseline for the call, then back to the test's limit.
template <class Call>
auto ByTheScalarSteps(Call call) {
  processor::Limit(InstructionSet::kBaseline);
  const auto result = call();
  processor::Limit(testing::TestWithParam<InstructionSet>::GetParam());
  return result;
}

TEST_P(Cp936Test, Utf8ToGbkConvertsOrNamesTheFailingCharacter) {
  const ExactCase cases[] = {
      {"", "", Fault::kNone, 0},
      {"abc", "abc", Fault::kNone, 0},
      {kLongAscii + kLongAscii, kLongAscii + kLongAscii, Fault::kNone, 0},
      // "中", "价格€", the middle dot U+00B7 (two UTF-8 bytes), the first
      // private-use code point (a user-defined pair), the full-width space.
      {"\xE4\xB8\xAD", "\xD6\xD0", Fault::kNone, 0},
      {"\xE4\xBB\xB7\xE6\xA0\xBC\xE2\x82\xAC", "\xBC\xDB\xB8\xF1\x80", Fault::kNone, 0},
      {"\xC2\xB7", "\xA1\xA4", Fault::kNone, 0},
      {"\xEE\x80\x80", "\xAA\xA1", Fault::kNone, 0},
      {"a\xE3\x80\x80" + kLongAscii + "\xE4\xB8\xAD", "a\xA1\xA1" + kLongAscii + "\xD6\xD0", Fault::kNone, 0},
      // Not well-formed: a stray continuation, cut short, overlong, an
      // encoded surrogate, above U+10FFFF, bytes that start nothing.
      {"a\x80z", "", Fault::kInvalidEncoding, 1},
      {"ab\xE4\xB8", "", Fault::kInvalidEncoding, 2},
      {"\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8", "", Fault::kInvalidEncoding, 6},
      {"\xC0\xAF", "", Fault::kInvalidEncoding, 0},
      {"x\xE0\x80\xAF", "", Fault::kInvalidEncoding, 1},
      {"\xED\xA0\x80", "", Fault::kInvalidEncoding, 0},
      {"\xF4\x90\x80\x80", "", Fault::kInvalidEncoding, 0},
      {"\xF5\x80\x80\x80", "", Fault::kInvalidEncoding, 0},
      {kLongAscii + "\xFF", "", Fault::kInvalidEncoding, 20},
      // Well-formed without a GBK form that reads back: beyond the BMP,
      // best fit only ("À"), U+F8F5 (whose form FF is no GBK character).
      {"\xE4\xB8\xAD\xF0\x9F\x98\x80", "", Fault::kNotInGbk, 3},
      {"\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xC3\x80", "", Fault::kNotInGbk, 9},
      {"\xEF\xA3\xB5", "", Fault::kNotInGbk, 0},
      {kLongAscii + "\xE0\xB8\x81", "", Fault::kNotInGbk, 20},
      // An ill-formed character anywhere outranks an unmappable one.
      {"\xF0\x9F\x98\x80"
       "a\xFF",
       "", Fault::kInvalidEncoding, 5},
      {"\xC3\x80\xE4\xB8", "", Fault::kInvalidEncoding, 2},
      // A zero byte, which no text holds, outranks everything else, in a
      // block of ASCII or one byte at a time.
      {std::string("a\0b", 3), "", Fault::kZeroByte, 1},
      {kLongAscii + std::string("\0", 1) + kLongAscii, "", Fault::kZeroByte, 20},
      {"\xE4\xB8\xAD" + kLongAscii + std::string("\0", 1), "", Fault::kZeroByte, 23},
      {"\xF0\x9F\x98\x80\xFF" + std::string("\0", 1), "", Fault::kZeroByte, 5},
  };
  for (const ExactCase& c : cases) ExpectExact(c, cp936_calls::Utf8ToGbk, cp936::CheckUtf8ToGbk);
}

TEST(Cp936GbkToUtf8, ConvertsOrNamesTheFailingCharacter) {
  const ExactCase cases[] = {
      {"", "", Fault::kNone, 0},
      {kLongAscii, kLongAscii, Fault::kNone, 0},
      {"\xD6\xD0", "\xE4\xB8\xAD", Fault::kNone, 0},
      // "€" alone is one byte, three in UTF-8: the room's limit.
      {"\x80", "\xE2\x82\xAC", Fault::kNone, 0},
      {"\xBC\xDB\xB8\xF1\x80\x80", "\xE4\xBB\xB7\xE6\xA0\xBC\xE2\x82\xAC\xE2\x82\xAC", Fault::kNone, 0},
      {"\xA1\xA4\xAA\xA1\xA1\xA1", "\xC2\xB7\xEE\x80\x80\xE3\x80\x80", Fault::kNone, 0},
      {kLongAscii + "\xD6\xD0z", kLongAscii + "\xE4\xB8\xADz", Fault::kNone, 0},
      // A lead byte at the end, before a byte that is no trail (below 40,
      // 7F, FF), and FF, which is no character by itself.
      {"a\xD6", "", Fault::kInvalidEncoding, 1},
      {"\xD6\xD0\xD6", "", Fault::kInvalidEncoding, 2},
      {"\xD6\x30", "", Fault::kInvalidEncoding, 0},
      {"\xD6\xD0\x81\x7F", "", Fault::kInvalidEncoding, 2},
      {"\x81\xFF", "", Fault::kInvalidEncoding, 0},
      {"\xFF", "", Fault::kInvalidEncoding, 0},
      {kLongAscii + "\xD6\xD0\xFF", "", Fault::kInvalidEncoding, 22},
      // A zero byte outranks everything else.
      {std::string("\xD6\xD0\0", 3), "", Fault::kZeroByte, 2},
      {"\xFF" + kLongAscii + std::string("\0", 1), "", Fault::kZeroByte, 21},
  };
  for (const ExactCase& c : cases) ExpectExact(c, cp936_calls::GbkToUtf8, cp936::CheckGbkToUtf8);
}

// Every character that converts reads back as itself, and the check alone
// agrees with the conversion: every BMP code point (and the first beyond),
// every byte and every pair.
TEST_P(Cp936Test, EveryCharacterThatConvertsReadsBack) {
  for (unsigned c = 0; c <= 0x10000; ++c) {
    const std::string utf8 = kestu_cipher::text::EncodeUtf8(c);
    const Converted gbk = cp936_calls::Utf8ToGbk(utf8);
    ASSERT_EQ(cp936::CheckUtf8ToGbk(utf8).fault, gbk.result.fault) << std::hex << c;
    if (!gbk.result.ok()) continue;
    ASSERT_EQ(ToSpacedHex(cp936_calls::GbkToUtf8(gbk.bytes).bytes), ToSpacedHex(utf8)) << std::hex << c;
  }
  for (unsigned first = 0; first < 0x100; ++first) {
    for (unsigned second = 0; second <= 0x100; ++second) {
      std::string gbk(1, static_cast<char>(first));
      if (second < 0x100) gbk += static_cast<char>(second);
      const Converted utf8 = cp936_calls::GbkToUtf8(gbk);
      ASSERT_EQ(cp936::CheckGbkToUtf8(gbk).fault, utf8.result.fault) << ToSpacedHex(gbk);
      if (!utf8.result.ok()) continue;
      ASSERT_EQ(ToSpacedHex(cp936_calls::Utf8ToGbk(utf8.bytes).bytes), ToSpacedHex(gbk));
    }
  }
}

// The UTF-8 check and conversion take chunks of ASCII and three-byte
// characters at once: on long texts of those with now and then another
// character or a fault, the check finds what the conversion finds, where
// it does, and the conversion writes what the scalar steps write.
TEST_P(Cp936Test, CheckAndConversionAgreeOnLongTexts) {
  const std::string_view common[] = {"机", "器", "码", "摘", "要", "软", "件", "管", "理",
                                     "系", "统", "a",  "BF", ":",  ";",  "-",  " ",  "0123456789"};
  const std::string_view other[] = {
      "€",           "·",        "：",           "\xC3\x80",     "\xF0\x9F\x98\x80",
      "\x80",        "\xE4\xB8", "\xED\xA0\x80", "\xE0\x80\x80", "\xFF",
      "\xE4\xB8\xE4"};
  std::mt19937 random(70);
  std::uniform_int_distribution<std::size_t> pieces(5, 80), pick(0, 1000);
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    for (std::size_t n = pieces(random); n > 0; --n)
      text += pick(random) < 20 ? other[pick(random) % std::size(other)]
                                : common[pick(random) % std::size(common)];
    const Converted converted = cp936_calls::Utf8ToGbk(text);
    const cp936::Result checked = cp936::CheckUtf8ToGbk(text);
    ASSERT_EQ(FaultName(checked.fault), std::string(FaultName(converted.result.fault))) << ToSpacedHex(text);
    ASSERT_EQ(checked.offset, converted.result.offset) << ToSpacedHex(text);
    const Converted expected = ByTheScalarSteps([&] { return cp936_calls::Utf8ToGbk(text); });
    ASSERT_EQ(ToSpacedHex(converted.bytes), ToSpacedHex(expected.bytes)) << ToSpacedHex(text);
    ASSERT_EQ(converted.result.offset, expected.result.offset) << ToSpacedHex(text);
  }
}

// A chunk is 32 bytes: texts of ASCII and Chinese (common and not) cut at
// every byte, and with another character or a fault put at every place of
// them, each behind every number of ASCII bytes up to a chunk's, give under
// the kernels what the scalar steps give: the same bytes, or the same fault
// at the same offset.
TEST_P(Cp936Test, KernelsTakeWhatTheScalarStepsTake) {
  const std::string base =
      "order 12345 user@example.com ok "
      "\xE6\x9C\xBA\xE5\x99\xA8\xE7\xA0\x81:BFEBFBFF000906EA;\xE6\x91\x98\xE8\xA6\x81:\xE8\xBD\xAF"
      "\xE4\xBB\xB6\xE7\xAE\xA1\xE7\x90\x86 \xE2\x80\x94 \xE7\xB3\xBB\xE7\xBB\x9F\xE6\x8F\x92\xE4"
      "\xBB\xB6;\xE5\x8D\xA1\xE5\x8F\xB7:ABCD-1234 order 12345";
  // The em dash (outside the common run, exact), the euro sign (one GBK
  // byte), the middle dot (two UTF-8 bytes), "À" (no exact form), beyond
  // the BMP, overlong (of U+0000, and of the middle dot, whose form is a
  // pair), a surrogate, a character cut short, a stray continuation,
  // U+F8F5 (whose form is no GBK character), a zero byte.
  const std::string_view others[] = {
      "\xE2\x80\x94", "\xE2\x82\xAC", "\xC2\xB7", "\xC3\x80", "\xF0\x9F\x98\x80", "\xE0\x80\x80",
      "\xE0\x82\xB7", "\xED\xA0\x80", "\xE4\xB8", "\x80",     "\xEF\xA3\xB5",     std::string_view("\0", 1)};
  std::vector<std::string> texts;
  for (std::size_t cut = 0; cut <= base.size(); ++cut) texts.push_back(base.substr(0, cut));
  for (std::size_t at = 0; at <= base.size(); ++at) {
    if (at < base.size() && (static_cast<unsigned char>(base[at]) & 0xC0) == 0x80) continue;
    for (std::string_view other : others)
      texts.push_back(base.substr(0, at) + std::string(other) + base.substr(at));
  }
  for (std::size_t shift = 0; shift < 32; ++shift)
    for (const std::string& unshifted : texts) {
      const std::string text = std::string(shift, '+') + unshifted;
      SCOPED_TRACE(ToSpacedHex(text));
      const Converted expected = ByTheScalarSteps([&] { return cp936_calls::Utf8ToGbk(text); });
      const Converted converted = cp936_calls::Utf8ToGbk(text);
      ASSERT_EQ(FaultName(converted.result.fault), std::string(FaultName(expected.result.fault)));
      ASSERT_EQ(converted.result.offset, expected.result.offset);
      ASSERT_EQ(ToSpacedHex(converted.bytes), ToSpacedHex(expected.bytes));
      const cp936::Result checked = cp936::CheckUtf8ToGbk(text);
      ASSERT_EQ(FaultName(checked.fault), std::string(FaultName(expected.result.fault)));
      ASSERT_EQ(checked.offset, expected.result.offset);
    }
}

INSTANTIATE_TEST_SUITE_P(Limits, Cp936Test, processor_limits::EveryLimit(), processor_limits::LimitName);

// What the plugin delivers for deciphered bytes: Windows' reading of bad
// UTF-8 (one "?" per U+FFFD), best fit, and the text's end and mark.
TEST(Cp936Lenient, ReadsUtf8AsThePluginDoes) {
  struct Case {
    std::string input;
    std::string gbk;
  } cases[] = {
      {"", ""},
      {"a" + kLongAscii + "\xE4\xB8\xAD" + "\xE2\x82\xAC", "a" + kLongAscii + "\xD6\xD0\x80"},
      // The text ends at its first zero byte; a leading mark is dropped,
      // a later one is U+FEFF, which GBK lacks.
      {std::string("a\0b", 3), "a"},
      {"\xEF\xBB\xBF", ""},
      {"\xEF\xBB\xBF\xE4\xB8\xAD", "\xD6\xD0"},
      {"\xEF\xBB\xBF\xEF\xBB\xBFz", "?z"},
      {"\xEF\xBBz", "?z"},
      // A byte that starts nothing: one "?" each.
      {"a\x80\xBF\xC0\xC1\xF5\xFF", "a??????"},
      {"\xF8\x88\x80\x80\x80", "?????"},
      // Cut short at the end: one "?" for all the rest, whatever it is.
      {"a\xE4\xB8", "a?"},
      {"a\xE4\x41", "a?"},
      {"\xF0\x9F\x98", "?"},
      // A second byte that is no continuation: "?" for the start byte alone.
      {"\xC2\x41", "?A"},
      {"\xE4\xE4\xB8\xAD", "?\xD6\xD0"},
      // A second byte outside the start byte's range: "?" for both.
      {"\xC0\x80", "??"},
      {"\xE0\x80\x80", "??"},
      {"\xE0\x9F\xBF", "??"},
      {"\xED\xA0\x80", "??"},
      {"\xED\xA0\x80\xED\xB0\x80", "????"},
      {"\xF0\x80\x80\x80", "???"},
      {"\xF4\x90\x80\x80", "???"},
      // A later byte that is no continuation: "?" for the bytes before it.
      {"\xE4\xB8\x41", "?A"},
      {"\xE4\xB8\xE4\xB8\xAD", "?\xD6\xD0"},
      {"\xF0\x9F\x98\x41", "?A"},
      // Beyond the BMP: two UTF-16 units, each "?".
      {"\xF0\x9F\x98\x80", "??"},
      {"\xF4\x8F\xBF\xBF", "??"},
      // Best fit: "À" to "à" (A8 A4), "ª" to "a", the annotation mark "㆒"
      // to "一"; U+F8F5 to FF; what has no fit, U+FFFD itself included, "?".
      {"\xC3\x80\xC2\xAA\xE3\x86\x92",
       "\xA8\xA4"
       "a\xD2\xBB"},
      {"\xEF\xA3\xB5", "\xFF"},
      {"\xE0\xB8\x81\xEF\xBF\xBD", "??"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ToSpacedHex(cp936_calls::LenientUtf8ToGbk(c.input)), ToSpacedHex(c.gbk))
        << ToSpacedHex(c.input);
}

// On any bytes the lenient reading stays within its room (the sanitizer
// watches), and on text the exact conversion takes it gives the same GBK.
TEST(Cp936Lenient, StaysInItsRoomAndAgreesWithTheExactConversion) {
  std::mt19937 random(936);
  for (int i = 0; i < 20000; ++i) {
    const std::string bytes = cp936_calls::CraftedBytes(random, 24);
    const std::string lenient = cp936_calls::LenientUtf8ToGbk(bytes);
    ASSERT_LE(lenient.size(), bytes.size());
    const Converted exact = cp936_calls::Utf8ToGbk(bytes);
    if (exact.result.ok() && bytes.rfind("\xEF\xBB\xBF", 0) != 0) {
      ASSERT_EQ(ToSpacedHex(lenient), ToSpacedHex(exact.bytes)) << ToSpacedHex(bytes);
    }
  }
}

}  // namespace
