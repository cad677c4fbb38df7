// The Windows build of the companion library, whose conversions are its own
// (MultiByteToWideChar / WideCharToMultiByte): UTF-8 callers, the cipher texts
// the plugin gives for them, and the same refusals as the native build.
#include <gtest/gtest.h>

#include <string>

#include "kestu_cipher/kestu_cipher.h"

namespace {

// One library call's status and output. The text stays empty unless the status is KESTU_CIPHER_OK,
// so comparing it with a non-empty expected text also catches a refused call.
struct Outcome {
  kestu_cipher_status status;
  std::string text;
};

// Encrypt and decrypt share one signature, so the pointer type taken from encrypt serves both.
// Sizes are passed explicitly, which lets a zero byte inside a text or key reach the library.
Outcome CallLibrary(decltype(&kestu_cipher_encrypt) call, kestu_cipher_form form,
                    kestu_cipher_encoding encoding, const std::string& text, const std::string& key) {
  char buffer[512];
  std::size_t length = 0;
  kestu_cipher_status status =
      call(form, encoding, text.data(), text.size(), key.data(), key.size(), buffer, sizeof buffer, &length);
  // On failure the count is 0, so the uninitialised buffer is not read.
  return {status, std::string(buffer, status == KESTU_CIPHER_OK ? length : 0)};
}

// Written as escapes, so the bytes don't depend on the source character set: five characters, 15
// bytes here and 10 in GBK.
const std::string kGreetingUtf8 =
    "\xE4\xBD\xA0\xE5\xA5\xBD\xEF\xBC\x8C\xE4\xB8\x96\xE7\x95\x8C";  // 你好，世界
const std::string kGreetingGbk = "\xC4\xE3\xBA\xC3\xA3\xAC\xCA\xC0\xBD\xE7";
const std::string kKeyUtf8 = "\xE5\xAF\x86\xE9\x92\xA5";  // 密钥
const std::string kKeyGbk = "\xC3\xDC\xD4\xBF";

TEST(CompanionCipherOnWindows, GivesThePluginsCipherTextsToUtf8Callers) {
  // What Encryption("你好，世界","密钥") and DES标准加密 deliver in the plugin.
  const std::string kCommand = "fLboFLvgi5ej2VxYdiH4qQLoPJZHuxgm";
  const std::string kRaw = "Mfk8rcut39xyFaykpcFeig==";
  auto utf8 = KESTU_CIPHER_ENCODING_UTF8;
  auto gbk = KESTU_CIPHER_ENCODING_GBK;
  EXPECT_EQ(CallLibrary(kestu_cipher_encrypt, KESTU_CIPHER_FORM_COMMAND, utf8, kGreetingUtf8, kKeyUtf8).text,
            kCommand);
  EXPECT_EQ(CallLibrary(kestu_cipher_encrypt, KESTU_CIPHER_FORM_RAW, utf8, kGreetingUtf8, kKeyUtf8).text,
            kRaw);
  EXPECT_EQ(CallLibrary(kestu_cipher_decrypt, KESTU_CIPHER_FORM_COMMAND, utf8, kCommand, kKeyUtf8).text,
            kGreetingUtf8);
  EXPECT_EQ(CallLibrary(kestu_cipher_decrypt, KESTU_CIPHER_FORM_RAW, utf8, kRaw, kKeyUtf8).text,
            kGreetingUtf8);
  // The same cipher text with the GBK key must give GBK bytes: the encoding argument governs key
  // and result, not the cipher text.
  EXPECT_EQ(CallLibrary(kestu_cipher_decrypt, KESTU_CIPHER_FORM_RAW, gbk, kRaw, kKeyGbk).text, kGreetingGbk);
}

TEST(CompanionCipherOnWindows, RefusesWhatTheNativeBuildRefuses) {
  // Malformed bytes and characters GBK lacks are refused differently: ED A0 80 would decode to the
  // surrogate U+D800, so it is invalid, while ED 95 9C is the well-formed U+D55C.
  struct Case {
    const char* name;
    kestu_cipher_encoding encoding;
    // A std::string keeps the bytes after an embedded zero.
    std::string text;
    kestu_cipher_status expected;
  } cases[] = {
      {"broken utf-8", KESTU_CIPHER_ENCODING_UTF8, "a\xFF", KESTU_CIPHER_ERROR_INVALID_ENCODING},
      {"cut utf-8", KESTU_CIPHER_ENCODING_UTF8, "\xE4\xB8", KESTU_CIPHER_ERROR_INVALID_ENCODING},
      {"surrogate in utf-8", KESTU_CIPHER_ENCODING_UTF8, "\xED\xA0\x80", KESTU_CIPHER_ERROR_INVALID_ENCODING},
      {"cut gbk", KESTU_CIPHER_ENCODING_GBK, "ab\xD6", KESTU_CIPHER_ERROR_INVALID_ENCODING},
      {"hangul outside gbk", KESTU_CIPHER_ENCODING_UTF8, "\xED\x95\x9C", KESTU_CIPHER_ERROR_NOT_IN_GBK},
      {"emoji outside gbk", KESTU_CIPHER_ENCODING_UTF8, "\xF0\x9F\x98\x80", KESTU_CIPHER_ERROR_NOT_IN_GBK},
      // A look-alike would be a silent change: no best fit.
      {"a with ring", KESTU_CIPHER_ENCODING_UTF8, "\xC3\xA5", KESTU_CIPHER_ERROR_NOT_IN_GBK},
      {"zero byte", KESTU_CIPHER_ENCODING_GBK, std::string("a\0b", 3), KESTU_CIPHER_ERROR_ZERO_BYTE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CallLibrary(kestu_cipher_encrypt, KESTU_CIPHER_FORM_COMMAND, c.encoding, c.text, "k").status,
              c.expected);
    // The same bytes now serve as the key. "k" is valid in both encodings, so the refusal must
    // come from the case's bytes.
    EXPECT_EQ(CallLibrary(kestu_cipher_encrypt, KESTU_CIPHER_FORM_RAW, c.encoding, "k", c.text).status,
              c.expected);
  }
}

}  // namespace
