// The companion library's C interface against an independent oracle built
// from OpenSSL (MD5, DES-ECB with PKCS #5 padding, Base64), its two forms'
// re-encoding and trimming, its error codes and its buffer contract.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/support/escaped_base64.h"
#include "tests/support/oracle/openssl_oracle.h"
#include "kestu_cipher/kestu_cipher.h"
#include "key_calls.h"

namespace {

// A text in both encodings, GBK as hex escapes with its readable form.
struct Text {
  std::string utf8, gbk;
};

const Text kAscii{"hello, world", "hello, world"};
const Text kChinese{"\xE4\xB8\xAD\xE6\x96\x87\xE6\xB5\x8B\xE8\xAF\x95",
                    "\xD6\xD0\xCE\xC4\xB2\xE2\xCA\xD4"};  // 中文测试
const Text kGreeting{"\xE4\xBD\xA0\xE5\xA5\xBD\xEF\xBC\x8C\xE4\xB8\x96\xE7\x95\x8C",
                     "\xC4\xE3\xBA\xC3\xA3\xAC\xCA\xC0\xBD\xE7"};        // 你好，世界
const Text kChineseKey{"\xE5\xAF\x86\xE9\x92\xA5", "\xC3\xDC\xD4\xBF"};  // 密钥
const Text kEmpty{"", ""};
const std::string kFullWidthSpaceUtf8 = "\xE3\x80\x80";  // 　 (GBK A1 A1)
const std::string kHangulUtf8 = "\xED\x95\x9C";          // 한, not in GBK
const std::string kEmojiUtf8 = "\xF0\x9F\x98\x80";       // 😀, beyond U+FFFF, not in GBK

Text LongText() {
  Text text;
  for (int i = 0; i < 700; ++i) {
    text.utf8 += kChinese.utf8 + "abc+/= " + std::to_string(i);
    text.gbk += kChinese.gbk + "abc+/= " + std::to_string(i);
  }
  return text;
}

// --- The oracle -----------------------------------------------------------

const std::string kByteOrderMark = "\xEF\xBB\xBF";

// The unescaped cipher text of a command form: the marked UTF-8 text.
std::string OracleMarkedCipher(const std::string& utf8Plain, const std::string& gbkKey) {
  return oracle::EncryptText(kByteOrderMark + utf8Plain, gbkKey);
}

std::string OracleCommandCipher(const std::string& utf8Plain, const std::string& gbkKey) {
  return escaped_base64::Escape(OracleMarkedCipher(utf8Plain, gbkKey));
}

std::string OracleRawCipher(const std::string& bytes, const std::string& gbkKey) {
  return oracle::EncryptText(bytes, gbkKey);
}

// --- Calling the library --------------------------------------------------

struct Outcome {
  kestu_cipher_status status;
  std::string text;
};

using Call = decltype(&kestu_cipher_encrypt);

Outcome Run(Call call, kestu_cipher_form form, kestu_cipher_encoding encoding, const std::string& text,
            const std::string& key) {
  std::size_t length = 0;
  kestu_cipher_status status =
      call(form, encoding, text.data(), text.size(), key.data(), key.size(), nullptr, 0, &length);
  if (status != KESTU_CIPHER_OK && status != KESTU_CIPHER_ERROR_OUTPUT_TOO_SMALL) return {status, {}};
  std::string out(length, '\0');
  status =
      call(form, encoding, text.data(), text.size(), key.data(), key.size(), out.data(), out.size(), &length);
  EXPECT_EQ(length, out.size());
  return {status, out};
}

Outcome Encrypt(kestu_cipher_form form, kestu_cipher_encoding encoding, const std::string& text,
                const std::string& key) {
  return Run(kestu_cipher_encrypt, form, encoding, text, key);
}

Outcome Decrypt(kestu_cipher_form form, kestu_cipher_encoding encoding, const std::string& text,
                const std::string& key) {
  return Run(kestu_cipher_decrypt, form, encoding, text, key);
}

// Under a key context, with flags (the one-shot calls are strict).
Outcome KeyRun(bool encrypt, kestu_cipher_form form, kestu_cipher_encoding encoding, kestu_cipher_flags flags,
               const std::string& text, const std::string& keyText) {
  kestu_cipher_key* key = nullptr;
  kestu_cipher_status status = kestu_cipher_key_new(encoding, keyText.data(), keyText.size(), &key, nullptr);
  if (status != KESTU_CIPHER_OK) return {status, {}};
  const key_calls::Outcome outcome = key_calls::Call(encrypt, key, form, flags, text);
  kestu_cipher_key_free(key);
  return {outcome.status, outcome.status == KESTU_CIPHER_OK ? outcome.text : std::string()};
}

Outcome LenientDecrypt(kestu_cipher_form form, kestu_cipher_encoding encoding, const std::string& text,
                       const std::string& key) {
  return KeyRun(false, form, encoding, KESTU_CIPHER_FLAG_LENIENT, text, key);
}

constexpr auto kCommand = KESTU_CIPHER_FORM_COMMAND;
constexpr auto kRaw = KESTU_CIPHER_FORM_RAW;
constexpr auto kUtf8 = KESTU_CIPHER_ENCODING_UTF8;
constexpr auto kGbk = KESTU_CIPHER_ENCODING_GBK;

struct Pair {
  const char* name;
  Text text, key;
};

std::vector<Pair> Pairs() {
  return {
      {"ascii", kAscii, {"secret", "secret"}}, {"chinese text", kChinese, {"k", "k"}},
      {"chinese key", kGreeting, kChineseKey}, {"empty text", kEmpty, kChineseKey},
      {"empty key", kAscii, kEmpty},           {"long", LongText(), kChineseKey},
  };
}

TEST(CompanionCipher, EncryptsAsTheOracleInBothFormsAndEncodings) {
  for (const Pair& p : Pairs()) {
    SCOPED_TRACE(p.name);
    std::string command = OracleCommandCipher(p.text.utf8, p.key.gbk);
    std::string raw = OracleRawCipher(p.text.gbk, p.key.gbk);
    EXPECT_EQ(Encrypt(kCommand, kUtf8, p.text.utf8, p.key.utf8).text, command);
    EXPECT_EQ(Encrypt(kCommand, kGbk, p.text.gbk, p.key.gbk).text, command);
    EXPECT_EQ(Encrypt(kRaw, kUtf8, p.text.utf8, p.key.utf8).text, raw);
    EXPECT_EQ(Encrypt(kRaw, kGbk, p.text.gbk, p.key.gbk).text, raw);
  }
}

TEST(CompanionCipher, DecryptsTheOracleCipherTexts) {
  for (const Pair& p : Pairs()) {
    SCOPED_TRACE(p.name);
    std::string command = OracleCommandCipher(p.text.utf8, p.key.gbk);
    std::string unescaped = OracleMarkedCipher(p.text.utf8, p.key.gbk);
    std::string raw = OracleRawCipher(p.text.gbk, p.key.gbk);
    for (const std::string& cipherText : {command, unescaped}) {
      Outcome utf8 = Decrypt(kCommand, kUtf8, cipherText, p.key.utf8);
      EXPECT_EQ(utf8.status, KESTU_CIPHER_OK);
      EXPECT_EQ(utf8.text, p.text.utf8);
      EXPECT_EQ(Decrypt(kCommand, kGbk, cipherText, p.key.gbk).text, p.text.gbk);
    }
    EXPECT_EQ(Decrypt(kRaw, kUtf8, raw, p.key.utf8).text, p.text.utf8);
    EXPECT_EQ(Decrypt(kRaw, kGbk, raw, p.key.gbk).text, p.text.gbk);
  }
}

TEST(CompanionCipher, CommandDecryptionReadsWhatTheCommandReads) {
  // Leniently, deciphered UTF-8 with or without the byte-order mark, and
  // "?", spaces and CR LF anywhere in the cipher text passed over; strictly
  // only what Encryption gives: the mark in front, nothing else in the text.
  std::string withMark = OracleMarkedCipher(kChinese.utf8, "k");
  std::string withoutMark = OracleRawCipher(kChinese.utf8, "k");
  std::string sprinkled = "?" + withMark.substr(0, 5) + " ?\r\n" + withMark.substr(5) + "??";
  for (const std::string& cipherText : {withMark, withoutMark, sprinkled}) {
    SCOPED_TRACE(cipherText);
    EXPECT_EQ(LenientDecrypt(kCommand, kUtf8, cipherText, "k").text, kChinese.utf8);
  }
  EXPECT_EQ(Decrypt(kCommand, kUtf8, withMark, "k").text, kChinese.utf8);
  for (const std::string& cipherText : {withoutMark, sprinkled})
    EXPECT_EQ(Decrypt(kCommand, kUtf8, cipherText, "k").status, KESTU_CIPHER_ERROR_UNDECODABLE);
}

TEST(CompanionCipher, CommandDecryptionTrimsOnRequestAndMarksWhatGbkLacks) {
  constexpr kestu_cipher_flags kTrim = KESTU_CIPHER_FLAG_TRIM;
  constexpr kestu_cipher_flags kAsThePlugin = KESTU_CIPHER_FLAG_LENIENT | KESTU_CIPHER_FLAG_TRIM;
  struct Case {
    std::string plain;
    kestu_cipher_flags flags;
    std::string expectedUtf8;
  } cases[] = {
      {"  abc  ", kTrim, "abc"},
      {kFullWidthSpaceUtf8 + " a b " + kFullWidthSpaceUtf8, kTrim, "a b"},
      {"\tabc\n", kTrim, "\tabc\n"},
      {"   ", kTrim, ""},
      // What GBK lacks: "?" as the plugin writes it; the strict reading refuses it (below).
      {"a" + kHangulUtf8 + "b ", kAsThePlugin, "a?b"},
      {"a" + kEmojiUtf8 + "b", kAsThePlugin, "a??b"},  // two UTF-16 units, two "?"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plain);
    std::string cipherText = OracleCommandCipher(c.plain, "k");
    Outcome out = KeyRun(false, kCommand, kUtf8, c.flags, cipherText, "k");
    EXPECT_EQ(out.status, KESTU_CIPHER_OK);
    EXPECT_EQ(out.text, c.expectedUtf8);
    if (c.flags == kAsThePlugin) {
      EXPECT_EQ(KeyRun(false, kCommand, kUtf8, kTrim, cipherText, "k").status,
                KESTU_CIPHER_ERROR_UNDECODABLE);
    }
  }
  // Without the flag the spaces stay: the text comes back as it was enciphered.
  EXPECT_EQ(Decrypt(kCommand, kUtf8, OracleCommandCipher("  abc  ", "k"), "k").text, "  abc  ");
  // The raw form has no trimming to ask for.
  EXPECT_EQ(KeyRun(false, kRaw, kUtf8, KESTU_CIPHER_FLAG_TRIM, OracleRawCipher("abc", "k"), "k").status,
            KESTU_CIPHER_ERROR_ARGUMENT);
  // The raw form keeps the bytes as they are.
  EXPECT_EQ(Decrypt(kRaw, kUtf8, OracleRawCipher("  abc  ", "k"), "k").text, "  abc  ");
}

TEST(CompanionCipher, UndoesOnlyTheBase64Escapes) {
  std::string base64 = OracleMarkedCipher("x", "k");
  std::string lowerCase;
  for (char c : base64)
    lowerCase += c == '+' ? std::string("%2b") : c == '/' ? "%2f" : c == '=' ? "%3d" : std::string(1, c);
  EXPECT_EQ(Decrypt(kCommand, kUtf8, lowerCase, "k").text, "x");
  // Any other escape reaches the decoder as it is: leniently it spoils the
  // text, strictly it is refused.
  EXPECT_NE(LenientDecrypt(kCommand, kUtf8, "%41" + base64, "k").text, "x");
  EXPECT_EQ(Decrypt(kCommand, kUtf8, "%41" + base64, "k").status, KESTU_CIPHER_ERROR_UNDECODABLE);
}

TEST(CompanionCipher, RefusesInputItCannotTakeAsAScriptText) {
  struct Case {
    const char* name;
    Call call;
    kestu_cipher_form form;
    kestu_cipher_encoding encoding;
    std::string text, key;
    kestu_cipher_status expected;
  } cases[] = {
      {"broken utf-8 text", kestu_cipher_encrypt, kCommand, kUtf8, "a\xFF", "k",
       KESTU_CIPHER_ERROR_INVALID_ENCODING},
      {"cut utf-8 text", kestu_cipher_encrypt, kRaw, kUtf8, "\xE4\xB8", "k",
       KESTU_CIPHER_ERROR_INVALID_ENCODING},
      {"overlong utf-8", kestu_cipher_encrypt, kCommand, kUtf8, "\xC0\xAF", "k",
       KESTU_CIPHER_ERROR_INVALID_ENCODING},
      {"broken utf-8 key", kestu_cipher_encrypt, kCommand, kUtf8, "a", "\xE4",
       KESTU_CIPHER_ERROR_INVALID_ENCODING},
      {"cut gbk text", kestu_cipher_encrypt, kRaw, kGbk, "ab\xD6", "k", KESTU_CIPHER_ERROR_INVALID_ENCODING},
      {"gbk byte FF", kestu_cipher_encrypt, kCommand, kGbk, "\xFF\xFF", "k",
       KESTU_CIPHER_ERROR_INVALID_ENCODING},
      {"broken gbk key", kestu_cipher_decrypt, kCommand, kGbk, "AAAA", "\xD6",
       KESTU_CIPHER_ERROR_INVALID_ENCODING},
      {"text outside gbk", kestu_cipher_encrypt, kCommand, kUtf8, kHangulUtf8, "k",
       KESTU_CIPHER_ERROR_NOT_IN_GBK},
      {"key outside gbk", kestu_cipher_encrypt, kRaw, kUtf8, "a", kEmojiUtf8, KESTU_CIPHER_ERROR_NOT_IN_GBK},
      {"zero byte in text", kestu_cipher_encrypt, kCommand, kUtf8, std::string("a\0b", 3), "k",
       KESTU_CIPHER_ERROR_ZERO_BYTE},
      {"zero byte in key", kestu_cipher_decrypt, kRaw, kGbk, "AAAA", std::string("k\0", 2),
       KESTU_CIPHER_ERROR_ZERO_BYTE},
      {"chinese cipher text", kestu_cipher_decrypt, kCommand, kUtf8, "AAAA" + kChinese.utf8, "k",
       KESTU_CIPHER_ERROR_NOT_CIPHER_TEXT},
      // GBK plain text deciphered as if it were the command's UTF-8.
      {"raw cipher text as command", kestu_cipher_decrypt, kCommand, kUtf8,
       OracleRawCipher(kChinese.gbk, "k"), "k", KESTU_CIPHER_ERROR_UNDECODABLE},
      {"raw plain text not gbk", kestu_cipher_decrypt, kRaw, kUtf8, OracleRawCipher("\xFF\xFE", "k"), "k",
       KESTU_CIPHER_ERROR_UNDECODABLE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::size_t length = 99;
    char buffer[256];
    EXPECT_EQ(c.call(c.form, c.encoding, c.text.data(), c.text.size(), c.key.data(), c.key.size(), buffer,
                     sizeof buffer, &length),
              c.expected);
    EXPECT_EQ(length, 0u);
  }
  // Bytes that are no GBK text: strictly refused from a GBK caller too;
  // leniently the raw form's bytes as they are, as the export gives them.
  EXPECT_EQ(Decrypt(kRaw, kGbk, OracleRawCipher("\xFF\xFE", "k"), "k").status,
            KESTU_CIPHER_ERROR_UNDECODABLE);
  EXPECT_EQ(LenientDecrypt(kRaw, kGbk, OracleRawCipher("\xFF\xFE", "k"), "k").text, "\xFF\xFE");
}

TEST(CompanionCipher, ChecksItsArguments) {
  char buffer[64];
  std::size_t length = 0;
  EXPECT_EQ(kestu_cipher_encrypt(kCommand, kUtf8, nullptr, 3, "k", 1, buffer, sizeof buffer, &length),
            KESTU_CIPHER_ERROR_ARGUMENT);
  EXPECT_EQ(kestu_cipher_encrypt(kCommand, kUtf8, "a", 1, nullptr, 1, buffer, sizeof buffer, &length),
            KESTU_CIPHER_ERROR_ARGUMENT);
  EXPECT_EQ(kestu_cipher_encrypt(kCommand, kUtf8, "a", 1, "k", 1, nullptr, 8, &length),
            KESTU_CIPHER_ERROR_ARGUMENT);
  EXPECT_EQ(kestu_cipher_encrypt(kCommand, kUtf8, "a", 1, "k", 1, buffer, sizeof buffer, nullptr),
            KESTU_CIPHER_ERROR_ARGUMENT);
  EXPECT_EQ(kestu_cipher_decrypt(static_cast<kestu_cipher_form>(7), kUtf8, "a", 1, "k", 1, buffer,
                                 sizeof buffer, &length),
            KESTU_CIPHER_ERROR_ARGUMENT);
  EXPECT_EQ(kestu_cipher_decrypt(kRaw, static_cast<kestu_cipher_encoding>(-1), "a", 1, "k", 1, buffer,
                                 sizeof buffer, &length),
            KESTU_CIPHER_ERROR_ARGUMENT);
  // Null addresses of length 0 are empty texts.
  EXPECT_EQ(kestu_cipher_encrypt(kRaw, kUtf8, nullptr, 0, nullptr, 0, buffer, sizeof buffer, &length),
            KESTU_CIPHER_OK);
  EXPECT_EQ(std::string(buffer, length), OracleRawCipher("", ""));
}

TEST(CompanionCipher, FillsOnlyWhatTheCallerGives) {
  const std::string expected = OracleCommandCipher("hello", "k");
  std::size_t length = 0;
  EXPECT_EQ(kestu_cipher_encrypt(kCommand, kUtf8, "hello", 5, "k", 1, nullptr, 0, &length),
            KESTU_CIPHER_ERROR_OUTPUT_TOO_SMALL);
  EXPECT_EQ(length, expected.size());

  std::vector<char> buffer(expected.size() + 2, '#');
  // One byte short: nothing is written.
  EXPECT_EQ(
      kestu_cipher_encrypt(kCommand, kUtf8, "hello", 5, "k", 1, buffer.data(), expected.size() - 1, &length),
      KESTU_CIPHER_ERROR_OUTPUT_TOO_SMALL);
  EXPECT_EQ(std::string(buffer.data(), buffer.size()), std::string(buffer.size(), '#'));
  // Exactly the length: the result without a NUL.
  EXPECT_EQ(
      kestu_cipher_encrypt(kCommand, kUtf8, "hello", 5, "k", 1, buffer.data(), expected.size(), &length),
      KESTU_CIPHER_OK);
  EXPECT_EQ(std::string(buffer.data(), buffer.size()), expected + "##");
  // Room for more: the result and a NUL, nothing further.
  EXPECT_EQ(kestu_cipher_encrypt(kCommand, kUtf8, "hello", 5, "k", 1, buffer.data(), buffer.size(), &length),
            KESTU_CIPHER_OK);
  EXPECT_EQ(std::string(buffer.data(), buffer.size()), expected + std::string("\0#", 2));

  // An empty result fits a buffer of no bytes.
  std::string emptyCipher = OracleCommandCipher("", "k");
  EXPECT_EQ(kestu_cipher_decrypt(kCommand, kUtf8, emptyCipher.data(), emptyCipher.size(), "k", 1, nullptr, 0,
                                 &length),
            KESTU_CIPHER_OK);
  EXPECT_EQ(length, 0u);
}

// The one-shot calls keep the last few keys of their thread: cycling through
// more keys than they keep, in both encodings, each call still uses its own.
TEST(CompanionCipher, OneShotCallsUseTheirOwnKeyWhateverTheThreadKept) {
  const std::vector<Text> keys = {kChineseKey,          {"k", "k"},   kEmpty,
                                  {"secret", "secret"}, {"k2", "k2"}, kGreeting};
  for (int round = 0; round < 3; ++round) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
      const Text& key = keys[(i * (round + 1)) % keys.size()];
      SCOPED_TRACE(key.utf8);
      const std::string expected = OracleCommandCipher(kGreeting.utf8, key.gbk);
      EXPECT_EQ(Encrypt(kCommand, kUtf8, kGreeting.utf8, key.utf8).text, expected);
      EXPECT_EQ(Encrypt(kCommand, kGbk, kGreeting.gbk, key.gbk).text, expected);
      EXPECT_EQ(Decrypt(kCommand, kGbk, expected, key.gbk).text, kGreeting.gbk);
    }
  }
  // A key text that is no key is refused every time, never kept.
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(Encrypt(kCommand, kUtf8, "a", "\xE4").status, KESTU_CIPHER_ERROR_INVALID_ENCODING);
}

// The one-shot calls with flags give what the key calls give under a key
// context of the same key text: result, status and detail, the key's own
// failures included.
key_calls::Outcome WithFlags(bool encrypt, kestu_cipher_form form, kestu_cipher_encoding encoding,
                             kestu_cipher_flags flags, const std::string& text, const std::string& keyText) {
  auto call = encrypt ? kestu_cipher_encrypt_with_flags : kestu_cipher_decrypt_with_flags;
  key_calls::Outcome outcome{};
  std::size_t length = 0;
  outcome.detail = {KESTU_CIPHER_INPUT_KEY, 12345};  // poisoned: an unset detail shows
  outcome.status = call(form, encoding, flags, text.data(), text.size(), keyText.data(), keyText.size(),
                        nullptr, 0, &length, &outcome.detail);
  if (outcome.status != KESTU_CIPHER_ERROR_OUTPUT_TOO_SMALL) return outcome;
  outcome.text.assign(length, '\0');
  outcome.status = call(form, encoding, flags, text.data(), text.size(), keyText.data(), keyText.size(),
                        outcome.text.data(), length, &length, &outcome.detail);
  return outcome;
}

TEST(CompanionCipher, OneShotCallsWithFlagsGiveWhatTheKeyCallsGive) {
  const std::string spaced = "  " + kGreeting.utf8 + kFullWidthSpaceUtf8;
  const std::string cipher = Encrypt(kCommand, kUtf8, spaced, kChineseKey.utf8).text;
  const std::string raw = Encrypt(kRaw, kUtf8, kGreeting.utf8, kChineseKey.utf8).text;
  struct Case {
    const char* name;
    bool encrypt;
    kestu_cipher_form form;
    kestu_cipher_encoding encoding;
    kestu_cipher_flags flags;
    std::string text, key;
  } cases[] = {
      {"reply, no escape", true, kCommand, kUtf8, KESTU_CIPHER_FLAG_NO_ESCAPE, spaced, kChineseKey.utf8},
      {"escaped, gbk", true, kCommand, kGbk, KESTU_CIPHER_FLAG_NONE, kGreeting.gbk, kChineseKey.gbk},
      {"raw", true, kRaw, kUtf8, KESTU_CIPHER_FLAG_NONE, kGreeting.utf8, kChineseKey.utf8},
      {"exact", false, kCommand, kUtf8, KESTU_CIPHER_FLAG_NONE, cipher, kChineseKey.utf8},
      {"trimmed", false, kCommand, kUtf8, KESTU_CIPHER_FLAG_TRIM, cipher, kChineseKey.utf8},
      {"lenient, trimmed, gbk", false, kCommand, kGbk, KESTU_CIPHER_FLAG_LENIENT | KESTU_CIPHER_FLAG_TRIM,
       "fLboFLvgi5fYqdTxjHwrsA==", kChineseKey.gbk},
      {"raw lenient", false, kRaw, kUtf8, KESTU_CIPHER_FLAG_LENIENT, raw, "wrong"},
      {"wrong key", false, kCommand, kUtf8, KESTU_CIPHER_FLAG_TRIM, cipher, "wrong"},
      {"text not in gbk", true, kCommand, kUtf8, KESTU_CIPHER_FLAG_NO_ESCAPE, "ab" + kHangulUtf8, "k"},
      {"key not in gbk", true, kCommand, kUtf8, KESTU_CIPHER_FLAG_NO_ESCAPE, "a", "k" + kEmojiUtf8},
      {"key cut short", false, kCommand, kUtf8, KESTU_CIPHER_FLAG_TRIM, cipher, "\xE5\xAF"},
  };
  for (int round = 0; round < 2; ++round) {  // the second time from the thread's recent keys
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      kestu_cipher_key* key = nullptr;
      kestu_cipher_detail keyDetail{};
      const kestu_cipher_status keyStatus =
          kestu_cipher_key_new(c.encoding, c.key.data(), c.key.size(), &key, &keyDetail);
      const key_calls::Outcome expected = key ? key_calls::Call(c.encrypt, key, c.form, c.flags, c.text)
                                              : key_calls::Outcome{keyStatus, {}, keyDetail};
      kestu_cipher_key_free(key);
      EXPECT_EQ(WithFlags(c.encrypt, c.form, c.encoding, c.flags, c.text, c.key), expected);
    }
  }
  // The flags the key calls refuse: trimming in the raw form, unknown bits.
  EXPECT_EQ(WithFlags(false, kRaw, kUtf8, KESTU_CIPHER_FLAG_TRIM, raw, "k").status,
            KESTU_CIPHER_ERROR_ARGUMENT);
  EXPECT_EQ(WithFlags(true, kCommand, kUtf8, 64u, "a", "k").status, KESTU_CIPHER_ERROR_ARGUMENT);
}

TEST(CompanionCipher, CallsOnSeveralThreadsAgree) {
  const std::string expected = OracleCommandCipher(kGreeting.utf8, kChineseKey.gbk);
  std::vector<int> failures(4, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        Outcome enc = Encrypt(kCommand, kUtf8, kGreeting.utf8, kChineseKey.utf8);
        Outcome dec = Decrypt(kCommand, kUtf8, enc.text, kChineseKey.utf8);
        if (enc.text != expected || dec.text != kGreeting.utf8) ++failures[t];
      }
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<int>(4, 0));
}

}  // namespace
