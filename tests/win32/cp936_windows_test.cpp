// The code page 936 conversions against Windows itself: the exact ones
// against MultiByteToWideChar / WideCharToMultiByte on every byte and pair,
// every code point and crafted texts; the lenient one against the plugin's
// own CharsetConverter (over the stand-in stream component, as the plugin
// reads a deciphered text) on every BMP code point, every text of one or
// two bytes and crafted texts.
#include <gtest/gtest.h>
#include <ole2.h>
#include <windows.h>

#include <optional>
#include <random>
#include <string>

#include "kestu_cipher/text/utf8.h"
#include "tests/support/cp936_calls.h"
#include "tests/support/hex_text.h"
#include "transport/charset_converter.h"

namespace {

namespace cp936 = kestu_cipher::cp936;
using hex_text::ToSpacedHex;
using kestu_cipher::Fault;
// The UTF-8 bytes of a code point, surrogates too (as the three bytes they
// would take, which no decoder accepts).
using kestu_cipher::text::EncodeUtf8;

constexpr UINT kGbk = 936;

// A strict decoding: nothing when the bytes are refused.
std::optional<std::wstring> DecodeStrictly(UINT codePage, std::string_view bytes) {
  if (bytes.empty()) return std::wstring();
  const int count = static_cast<int>(bytes.size());
  std::wstring units(bytes.size(), L'\0');
  const int length =
      MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), count, units.data(), count);
  if (length <= 0) return std::nullopt;
  units.resize(static_cast<std::size_t>(length));
  return units;
}

// An encoding without best fit: nothing when the default character was used.
std::optional<std::string> EncodeStrictly(UINT codePage, std::wstring_view units) {
  if (units.empty()) return std::string();
  const int count = static_cast<int>(units.size());
  std::string bytes(3 * units.size(), '\0');
  BOOL usedDefault = FALSE;
  const bool utf8 = codePage == CP_UTF8;
  const int length =
      WideCharToMultiByte(codePage, utf8 ? 0 : WC_NO_BEST_FIT_CHARS, units.data(), count, bytes.data(),
                          static_cast<int>(bytes.size()), nullptr, utf8 ? nullptr : &usedDefault);
  if (length <= 0 || usedDefault) return std::nullopt;
  bytes.resize(static_cast<std::size_t>(length));
  return bytes;
}

// What an exact conversion must give by Windows' reckoning of the whole
// text: refused by the strict decoding, invalid; no strict encoding that
// decodes back to the same, unmappable; else the converted bytes. A zero
// byte, which Windows converts like any other, is refused before all else:
// no text of a script holds one.
struct Reckoning {
  Fault fault;
  std::string bytes;
};

Reckoning WindowsUtf8ToGbk(std::string_view utf8) {
  if (utf8.find('\0') != std::string_view::npos) return {Fault::kZeroByte, {}};
  const std::optional<std::wstring> units = DecodeStrictly(CP_UTF8, utf8);
  if (!units) return {Fault::kInvalidEncoding, {}};
  const std::optional<std::string> gbk = EncodeStrictly(kGbk, *units);
  if (!gbk || DecodeStrictly(kGbk, *gbk) != units) return {Fault::kNotInGbk, {}};
  return {Fault::kNone, *gbk};
}

Reckoning WindowsGbkToUtf8(std::string_view gbk) {
  if (gbk.find('\0') != std::string_view::npos) return {Fault::kZeroByte, {}};
  const std::optional<std::wstring> units = DecodeStrictly(kGbk, gbk);
  if (!units) return {Fault::kInvalidEncoding, {}};
  if (EncodeStrictly(kGbk, *units) != std::string(gbk)) return {Fault::kNotInGbk, {}};
  return {Fault::kNone, *EncodeStrictly(CP_UTF8, *units)};
}

// The conversion and the check alone agree with Windows on `input`.
template <class Convert, class Check>
void ExpectWindowsReckoning(std::string_view input, const Reckoning& windows, Convert convert, Check check) {
  const cp936_calls::Converted converted = convert(input);
  ASSERT_EQ(converted.result.fault, windows.fault) << ToSpacedHex(input);
  ASSERT_EQ(check(input).fault, windows.fault) << ToSpacedHex(input);
  ASSERT_EQ(ToSpacedHex(converted.bytes), ToSpacedHex(windows.bytes)) << ToSpacedHex(input);
}

void ExpectGbkToUtf8AsWindows(std::string_view gbk) {
  ExpectWindowsReckoning(gbk, WindowsGbkToUtf8(gbk), cp936_calls::GbkToUtf8, cp936::CheckGbkToUtf8);
}

void ExpectUtf8ToGbkAsWindows(std::string_view utf8) {
  ExpectWindowsReckoning(utf8, WindowsUtf8ToGbk(utf8), cp936_calls::Utf8ToGbk, cp936::CheckUtf8ToGbk);
}

TEST(Cp936AgainstWindows, RunsWhereTheAnsiCodePageIsGbk) { ASSERT_EQ(GetACP(), kGbk); }

TEST(Cp936AgainstWindows, GbkToUtf8OnEveryByteAndPair) {
  for (unsigned first = 0; first < 0x100; ++first) {
    ExpectGbkToUtf8AsWindows(std::string(1, static_cast<char>(first)));
    for (unsigned second = 0; second < 0x100; ++second)
      ExpectGbkToUtf8AsWindows(std::string{static_cast<char>(first), static_cast<char>(second)});
  }
}

TEST(Cp936AgainstWindows, Utf8ToGbkOnEveryCodePoint) {
  for (char32_t c = 0; c <= 0x10FFFF; ++c) ExpectUtf8ToGbkAsWindows(EncodeUtf8(c));
}

TEST(Cp936AgainstWindows, ExactConversionsOnCraftedTexts) {
  std::mt19937 random(2936);
  for (int i = 0; i < 50000; ++i) {
    const std::string bytes = cp936_calls::CraftedBytes(random, 24);
    ExpectUtf8ToGbkAsWindows(bytes);
    ExpectGbkToUtf8AsWindows(bytes);
  }
}

// The plugin's reading of deciphered bytes: taken as a text, converted from
// "utf-8" to "gbk" (or "GBK") and the result taken as a text.
std::string PluginReading(const std::string& bytes, const char* gbkName = "gbk") {
  return AsText(CharsetConverter(AsBytes(AsText(AsBytes(bytes))), "utf-8", gbkName));
}

void ExpectLenientAsPlugin(const std::string& bytes, const char* gbkName = "gbk") {
  ASSERT_EQ(ToSpacedHex(cp936_calls::LenientUtf8ToGbk(bytes)), ToSpacedHex(PluginReading(bytes, gbkName)))
      << ToSpacedHex(bytes);
}

// OLE stays initialised on the thread for the whole suite, as the plugin's
// loading thread has it, so the stream component's DLL stays loaded between
// conversions (each load of it takes a thread-local slot that is never given
// back).
class Cp936LenientAgainstThePlugin : public testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr))); }
  static void TearDownTestSuite() { OleUninitialize(); }
};

// Each code point's UTF-8 is whole, so a run of them reads as each alone.
TEST_F(Cp936LenientAgainstThePlugin, EveryBmpCodePoint) {
  constexpr char32_t kRun = 1024;
  for (char32_t first = 0; first < 0x10000; first += kRun) {
    std::string run;
    for (char32_t c = first == 0 ? 1 : first; c < first + kRun; ++c) run += EncodeUtf8(c);
    ExpectLenientAsPlugin(run);
  }
}

TEST_F(Cp936LenientAgainstThePlugin, EveryTextOfOneOrTwoBytes) {
  for (unsigned first = 0; first < 0x100; ++first) {
    ExpectLenientAsPlugin(std::string(1, static_cast<char>(first)));
    for (unsigned second = 0; second < 0x100; ++second)
      ExpectLenientAsPlugin({static_cast<char>(first), static_cast<char>(second)});
  }
}

TEST_F(Cp936LenientAgainstThePlugin, CraftedTexts) {
  std::mt19937 random(3936);
  for (int i = 0; i < 20000; ++i) {
    std::string bytes = cp936_calls::CraftedBytes(random, 32);
    // Now and then a zero byte, which ends the text.
    if (i % 16 == 0 && !bytes.empty()) bytes[random() % bytes.size()] = '\0';
    ExpectLenientAsPlugin(bytes, i % 2 ? "GBK" : "gbk");
  }
}

}  // namespace
