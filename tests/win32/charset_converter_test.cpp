// GBK <-> UTF-8 through the stream component, and the COM initialisation
// the converter leaves behind on the calling thread.
#include <gtest/gtest.h>
#include <objbase.h>

#include <string>
#include <thread>

#include "transport/charset_converter.h"

namespace {

ByteArray Bytes(const std::string& text) { return ByteArray(text.begin(), text.end()); }

TEST(CharsetConverter, ConvertsBetweenGbkAndUtf8) {
  struct Case {
    std::string input;
    const char* source;
    const char* target;
    std::string expected;
  } cases[] = {
      // "中"
      {"\xD6\xD0", "GBK", "utf-8", "\xEF\xBB\xBF\xE4\xB8\xAD"},
      {"\xEF\xBB\xBF\xE4\xB8\xAD", "utf-8", "GBK", "\xD6\xD0"},
      {"\xE4\xB8\xAD", "utf-8", "GBK", "\xD6\xD0"},
      {"\xEF\xBB\xBF\xE4\xB8\xAD", "utf-8", "gbk", "\xD6\xD0"},
      {"Hello, world 123", "utf-8", "gbk", "Hello, world 123"},
      {"Hello, world 123", "GBK", "utf-8", "\xEF\xBB\xBFHello, world 123"},
      // "你好" and the full-width space A1 A1 (U+3000)
      {"\xC4\xE3\xBA\xC3\xA1\xA1", "GBK", "utf-8", "\xEF\xBB\xBF\xE4\xBD\xA0\xE5\xA5\xBD\xE3\x80\x80"},
      {"\xE4\xBD\xA0\xE5\xA5\xBD\xE3\x80\x80", "utf-8", "GBK", "\xC4\xE3\xBA\xC3\xA1\xA1"},
      // Thai "ก" (U+0E01) has no GBK form.
      {"a\xE0\xB8\x81\xE4\xB8\xAD", "utf-8", "gbk", "a?\xD6\xD0"},
      {"\xE0\xB8\x81", "utf-8", "GBK", "?"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CharsetConverter(Bytes(c.input), c.source, c.target), Bytes(c.expected))
        << c.source << " -> " << c.target << ": " << c.input;
  }
}

TEST(CharsetConverter, CarriesLongTextsWhole) {
  std::string gbk, utf8 = "\xEF\xBB\xBF";
  for (int i = 0; i < 20000; ++i) {
    gbk += "\xD6\xD0x";
    utf8 += "\xE4\xB8\xADx";
  }
  EXPECT_EQ(CharsetConverter(Bytes(gbk), "GBK", "utf-8"), Bytes(utf8));
  EXPECT_EQ(CharsetConverter(Bytes(utf8), "utf-8", "GBK"), Bytes(gbk));
}

// CoInitializeEx once more tells whether the thread still holds COM:
// S_FALSE when it does, S_OK when the converter released it all.
HRESULT InitialiseAgain(DWORD model) {
  HRESULT result = CoInitializeEx(nullptr, model);
  if (SUCCEEDED(result)) CoUninitialize();
  return result;
}

TEST(CharsetConverter, LeavesTheThreadsComAsItFoundIt) {
  HRESULT onFreshThread = E_FAIL, insideApartment = E_FAIL, insideMultithreaded = E_FAIL;
  ByteArray converted;
  std::thread([&] {
    converted = CharsetConverter(Bytes("\xD6\xD0"), "GBK", "utf-8");
    onFreshThread = InitialiseAgain(COINIT_APARTMENTTHREADED);
  }).join();
  EXPECT_EQ(converted, Bytes("\xEF\xBB\xBF\xE4\xB8\xAD"));
  EXPECT_EQ(onFreshThread, S_OK);

  std::thread([&] {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    CharsetConverter(Bytes("a"), "GBK", "utf-8");
    insideApartment = InitialiseAgain(COINIT_APARTMENTTHREADED);
    CoUninitialize();
  }).join();
  EXPECT_EQ(insideApartment, S_FALSE);

  // The converter's own single-threaded initialisation fails on a
  // multithreaded thread; the caller's apartment must survive the call.
  std::thread([&] {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    CharsetConverter(Bytes("a"), "GBK", "utf-8");
    insideMultithreaded = InitialiseAgain(COINIT_MULTITHREADED);
    CoUninitialize();
  }).join();
  EXPECT_EQ(insideMultithreaded, S_FALSE);
}

TEST(WithoutStream, EveryConversionIsEmpty) {
  const struct {
    std::string input;
    const char* source;
    const char* target;
  } cases[] = {
      {"\xD6\xD0", "GBK", "utf-8"},
      {"\xEF\xBB\xBF\xE4\xB8\xAD", "utf-8", "GBK"},
      {"abc", "utf-8", "gbk"},
      {"", "GBK", "utf-8"},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(CharsetConverter(Bytes(c.input), c.source, c.target).empty()) << c.input;
}

}  // namespace
