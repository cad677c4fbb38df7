// Key contexts, flags, strict and lenient decryption, error details and
// batches of the companion library's C interface.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "kestu_cipher/kestu_cipher.h"
#include "key_calls.h"
#include "tests/support/escaped_base64.h"
#include "tests/support/oracle/openssl_oracle.h"

namespace {

constexpr auto kCommand = KESTU_CIPHER_FORM_COMMAND;
constexpr auto kRaw = KESTU_CIPHER_FORM_RAW;
constexpr auto kUtf8 = KESTU_CIPHER_ENCODING_UTF8;
constexpr auto kGbk = KESTU_CIPHER_ENCODING_GBK;
constexpr auto kNone = KESTU_CIPHER_FLAG_NONE;
constexpr auto kNoEscape = KESTU_CIPHER_FLAG_NO_ESCAPE;
constexpr auto kLenient = KESTU_CIPHER_FLAG_LENIENT;
constexpr auto kUndecodable = KESTU_CIPHER_ERROR_UNDECODABLE;

using KeyPtr = std::unique_ptr<kestu_cipher_key, decltype(&kestu_cipher_key_free)>;

KeyPtr MakeKey(kestu_cipher_encoding encoding, const std::string& text) {
  kestu_cipher_key* key = nullptr;
  EXPECT_EQ(kestu_cipher_key_new(encoding, text.data(), text.size(), &key, nullptr), KESTU_CIPHER_OK);
  return KeyPtr(key, kestu_cipher_key_free);
}

using key_calls::Call;
using key_calls::Decrypt;
using key_calls::Encrypt;
using key_calls::Outcome;

// Random texts that a script can hold, in UTF-8: ASCII, spaces at either
// end, Chinese, the full-width space, the euro sign (GBK 0x80), across
// block boundaries.
class Texts {
 public:
  explicit Texts(unsigned seed) : random_(seed) {}

  std::string Next(std::size_t maxCharacters = 40) {
    static const char* const pieces[] = {"a",  "Z",  "0",  " ",  "+",  "/",  "=",  "%",  "~",
                                         "\t", "\r", "\n", "中", "文", "密", "钥", "　", "€"};
    std::size_t count = std::uniform_int_distribution<std::size_t>(0, maxCharacters)(random_);
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
      text += pieces[std::uniform_int_distribution<std::size_t>(0, std::size(pieces) - 1)(random_)];
    return text;
  }

  std::mt19937& Random() { return random_; }

 private:
  std::mt19937 random_;
};

std::string ToGbk(const std::string& utf8) {
  kestu_cipher_key* key =
      nullptr;  // the raw form of a UTF-8 caller re-encodes; a GBK caller takes bytes as they are
  EXPECT_EQ(kestu_cipher_key_new(kUtf8, "", 0, &key, nullptr), KESTU_CIPHER_OK);
  KeyPtr utf8Key(key, kestu_cipher_key_free);
  KeyPtr gbkKey = MakeKey(kGbk, "");
  Outcome cipher = Encrypt(utf8Key.get(), kRaw, kNone, utf8);
  return Decrypt(gbkKey.get(), kRaw, kNone, cipher.text).text;
}

// --- Strict and lenient ---------------------------------------------------

TEST(KeyContext, StrictAndLenientAgreeOnEveryEncryptionResult) {
  Texts texts(11);
  for (int round = 0; round < 300; ++round) {
    const std::string utf8 = texts.Next(), keyText = texts.Next(12);
    for (kestu_cipher_encoding encoding : {kUtf8, kGbk}) {
      const std::string text = encoding == kUtf8 ? utf8 : ToGbk(utf8);
      const std::string keyInEncoding = encoding == kUtf8 ? keyText : ToGbk(keyText);
      KeyPtr key = MakeKey(encoding, keyInEncoding);
      for (kestu_cipher_form form : {kCommand, kRaw}) {
        for (kestu_cipher_flags flags : {kNone, kNoEscape}) {
          SCOPED_TRACE(testing::Message() << "text '" << utf8 << "' key '" << keyText << "' encoding "
                                          << encoding << " form " << form << " flags " << flags);
          Outcome cipher = Encrypt(key.get(), form, flags, text);
          ASSERT_EQ(cipher.status, KESTU_CIPHER_OK);
          Outcome strict = Decrypt(key.get(), form, kNone, cipher.text);
          Outcome lenient = Decrypt(key.get(), form, kLenient, cipher.text);
          EXPECT_EQ(strict, lenient);
          // The plugin's trimming reads a lone euro sign (GBK 0x80) as a lead
          // byte: one before a Chinese character leaves half a character,
          // which no caller's encoding can hold. Both readings say so alike.
          if (form == kRaw || utf8.find("€") == std::string::npos) {
            ASSERT_EQ(strict.status, KESTU_CIPHER_OK);
          }
          // The one-shot call is the strict one.
          std::vector<char> buffer(strict.text.size() + 1);
          std::size_t length = 0;
          EXPECT_EQ(kestu_cipher_decrypt(form, encoding, cipher.text.data(), cipher.text.size(),
                                         keyInEncoding.data(), keyInEncoding.size(), buffer.data(),
                                         buffer.size(), &length),
                    strict.status);
          EXPECT_EQ(std::string(buffer.data(), length), strict.text);
          // The raw form gives the text back as it is; the command form trims.
          if (form == kRaw) {
            EXPECT_EQ(strict.text, text);
          }
        }
      }
    }
  }
}

TEST(KeyContext, WrongKeysAreRefusedAndWhatPassesAgreesWithLenient) {
  Texts texts(5);
  int tries = 0, refused = 0;
  for (int round = 0; round < 400; ++round) {
    const std::string text = texts.Next();
    KeyPtr right = MakeKey(kUtf8, texts.Next(8) + "r");
    KeyPtr wrong = MakeKey(kUtf8, texts.Next(8) + "w");
    for (kestu_cipher_form form : {kCommand, kRaw}) {
      Outcome cipher = Encrypt(right.get(), form, kNone, text);
      Outcome strict = Decrypt(wrong.get(), form, kNone, cipher.text);
      ++tries;
      if (strict.status == kUndecodable) {
        ++refused;
        EXPECT_EQ(strict.detail.input, KESTU_CIPHER_INPUT_TEXT);
        EXPECT_LT(strict.detail.offset, cipher.text.size());
        EXPECT_EQ(strict.text, "");
      } else {
        EXPECT_EQ(strict, Decrypt(wrong.get(), form, kLenient, cipher.text));
      }
    }
  }
  // Valid padding by chance comes about once in 256 tries; the command form
  // also needs UTF-8.
  EXPECT_GE(refused, tries * 97 / 100) << refused << " of " << tries;
}

TEST(KeyContext, EveryTruncationIsRefused) {
  KeyPtr key = MakeKey(kUtf8, "密钥");
  KeyPtr gbkKey = MakeKey(kGbk, "\xC3\xDC\xD4\xBF");  // the same key
  // Printable texts end every block in a byte above 8, so no cut can look padded.
  for (const std::string text : {"", "short", "exactly8", "中文 and a longer text of 33 bytes.",
                                 "a text long enough for four blocks and more"}) {
    for (kestu_cipher_form form : {kCommand, kRaw}) {
      for (kestu_cipher_flags flags : {kNone, kNoEscape}) {
        const std::string cipher = Encrypt(key.get(), form, flags, text).text;
        for (std::size_t cut = 0; cut < cipher.size(); ++cut) {
          SCOPED_TRACE(testing::Message() << "'" << text << "' cut to " << cut << " of " << cipher);
          Outcome strict = Decrypt(key.get(), form, kNone, cipher.substr(0, cut));
          EXPECT_EQ(strict.status, kUndecodable);
          EXPECT_EQ(strict.detail.input, KESTU_CIPHER_INPUT_TEXT);
          EXPECT_LE(strict.detail.offset, cut);
          // Leniently the plugin's reading goes on: the raw form for a GBK
          // caller, as the export, takes any bytes.
          if (form == kRaw) {
            EXPECT_EQ(Decrypt(gbkKey.get(), form, kLenient, cipher.substr(0, cut)).status, KESTU_CIPHER_OK);
          }
        }
      }
    }
  }
}

TEST(KeyContext, StrictReadingRefusesWhatNoEncryptionGives) {
  KeyPtr key = MakeKey(kUtf8, "k");
  const std::string plain = "a text of some blocks, longer";  // with the mark 32 bytes, 40 padded: "=="
  const std::string base64 = escaped_base64::Unescape(Encrypt(key.get(), kCommand, kNone, plain).text);
  ASSERT_EQ(base64.substr(base64.size() - 2), "==");
  const std::size_t n = base64.size();
  // Each damaged text and the offset of its first bad character.
  struct Case {
    const char* name;
    std::string text;
    std::size_t offset;
  } cases[] = {
      {"space inside", base64.substr(0, 6) + " " + base64.substr(6), 6},
      {"line end at the end", base64 + "\r\n", n},
      {"question mark", "?" + base64, 0},
      {"other escape", base64.substr(0, 4) + "%41" + base64.substr(4), 4},
      {"url-safe alphabet", base64.substr(0, 8) + "-" + base64.substr(9), 8},
      {"pad in the middle", base64.substr(0, 4) + "=" + base64.substr(5), 4},
      {"three pads", base64.substr(0, n - 2) + "===", n - 2},
      {"pads missing", base64.substr(0, n - 2), n - 2},
      {"text after the pads", base64 + "AAAA", n - 2},
      {"unused bits set", base64.substr(0, n - 3) + static_cast<char>(base64[n - 3] + 1) + "==", n - 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome strict = Decrypt(key.get(), kCommand, kNone, c.text);
    EXPECT_EQ(strict.status, kUndecodable);
    EXPECT_EQ(strict.detail.input, KESTU_CIPHER_INPUT_TEXT);
    EXPECT_EQ(strict.detail.offset, c.offset);
  }
  // Unused bits, spaces and a line end leave the plugin's own reading intact.
  for (const Case& c : {cases[0], cases[1], cases[2], cases[9]})
    EXPECT_EQ(Decrypt(key.get(), kCommand, kLenient, c.text).text, plain) << c.name;
}

// A raw cipher text of the first 8 bytes of `plain` alone: a block with no
// padding of its own, as a cut or a wrong key leaves it.
std::string FirstBlockCipher(const kestu_cipher_key* key, const std::string& plain) {
  std::string blocks = oracle::Base64Decode(Encrypt(key, kRaw, kNone, plain).text);
  return oracle::Base64Encode(blocks.substr(0, 8));
}

TEST(KeyContext, PaddingAndDecipheredTextFailuresPointAtTheirCharacter) {
  KeyPtr key = MakeKey(kUtf8, "k");
  KeyPtr gbkKey = MakeKey(kGbk, "k");
  struct Case {
    const char* name;
    const kestu_cipher_key* key;
    kestu_cipher_form form;
    std::string cipherText;
    std::size_t offset;
  } cases[] = {
      // Deciphered byte 7 is 'H', no padding count: Base64 character 9 holds its first bit.
      {"last byte no count", key.get(), kRaw, FirstBlockCipher(key.get(), "ABCDEFGH"), 9},
      // Count 3, but byte 5 of the three is 2: character 6.
      {"count not repeated", key.get(), kRaw, FirstBlockCipher(key.get(), "ABCDE\x02\x03\x03"), 6},
      // GBK behind the mark read as the command form's UTF-8: byte 7 (D6) is not UTF-8, character 9.
      {"not utf-8", key.get(), kCommand,
       oracle::EncryptText("\xEF\xBB\xBF"
                           "abcd\xD6\xD0",
                           "k"),
       9},
      // No mark in front: byte 0, character 0.
      {"no mark", key.get(), kCommand, Encrypt(gbkKey.get(), kRaw, kNone, "abcd").text, 0},
      // A zero byte: byte 4 (after the mark), character 5.
      {"zero byte", key.get(), kCommand,
       oracle::EncryptText(std::string("\xEF\xBB\xBF"
                                       "a\0b",
                                       6),
                           "k"),
       5},
      // The raw form for a UTF-8 caller: byte 3 (FF) is not GBK, character 4.
      {"not gbk", key.get(), kRaw, oracle::EncryptText("abc\xFF\xFE", "k"), 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome strict = Decrypt(c.key, c.form, kNone, c.cipherText);
    EXPECT_EQ(strict.status, kUndecodable);
    EXPECT_EQ(strict.detail.input, KESTU_CIPHER_INPUT_TEXT);
    EXPECT_EQ(strict.detail.offset, c.offset);
  }
  // Leniently the plugin's rule: the last byte 'H' (72) removes all eight, 3 removes three.
  Outcome lenient = Decrypt(key.get(), kRaw, kLenient, FirstBlockCipher(key.get(), "ABCDEFGH"));
  EXPECT_EQ(lenient.status, KESTU_CIPHER_OK);
  EXPECT_EQ(lenient.text, "");
  EXPECT_EQ(Decrypt(key.get(), kRaw, kLenient, FirstBlockCipher(key.get(), "ABCDE\x02\x03\x03")).text,
            "ABCDE");
}

TEST(KeyContext, OffsetsCountTheEscapesAsGiven) {
  KeyPtr key = MakeKey(kUtf8, "k");
  std::string escaped;
  // A cipher text with an escape early on.
  for (int i = 0; escaped.find('%') == std::string::npos || escaped.find('%') > 10; ++i) {
    ASSERT_LT(i, 1000);
    escaped = Encrypt(key.get(), kCommand, kNone, std::to_string(i) + " text").text;
  }
  const std::size_t escape = escaped.find('%');
  // A bad character right after the first escape.
  std::string damaged = escaped.substr(0, escape + 3) + "!" + escaped.substr(escape + 3);
  Outcome strict = Decrypt(key.get(), kCommand, kNone, damaged);
  EXPECT_EQ(strict.status, kUndecodable);
  EXPECT_EQ(strict.detail.offset, escape + 3);
  // Cut inside the last escape: the "%" stands outside the alphabet.
  strict = Decrypt(key.get(), kCommand, kNone, escaped.substr(0, escaped.size() - 1));
  EXPECT_EQ(strict.detail.offset, escaped.size() - 3);
  // Cut after a whole escape: the end.
  strict = Decrypt(key.get(), kCommand, kNone, escaped.substr(0, escaped.size() - 3));
  EXPECT_EQ(strict.detail.offset, escaped.size() - 3);
  // A character outside ASCII, behind escapes.
  strict = Decrypt(key.get(), kCommand, kNone, escaped + "中");
  EXPECT_EQ(strict.status, KESTU_CIPHER_ERROR_NOT_CIPHER_TEXT);
  EXPECT_EQ(strict.detail.offset, escaped.size());
}

TEST(KeyContext, InputFailuresSayWhichInputAndWhere) {
  struct KeyCase {
    const char* name;
    kestu_cipher_encoding encoding;
    std::string key;
    kestu_cipher_status status;
    std::size_t offset;
  } keyCases[] = {
      {"utf-8 cut short", kUtf8, "abc\xE5\xAF", KESTU_CIPHER_ERROR_INVALID_ENCODING, 3},
      {"utf-8 bad byte", kUtf8, "密\xFF", KESTU_CIPHER_ERROR_INVALID_ENCODING, 3},
      {"not in gbk", kUtf8, "ab😀", KESTU_CIPHER_ERROR_NOT_IN_GBK, 2},
      {"zero byte", kUtf8, std::string("abc\0", 4), KESTU_CIPHER_ERROR_ZERO_BYTE, 3},
      {"gbk lead byte at the end", kGbk, "\xC3\xDC\xD6", KESTU_CIPHER_ERROR_INVALID_ENCODING, 2},
  };
  for (const KeyCase& c : keyCases) {
    SCOPED_TRACE(c.name);
    kestu_cipher_key* key = reinterpret_cast<kestu_cipher_key*>(1);
    kestu_cipher_detail detail{};
    EXPECT_EQ(kestu_cipher_key_new(c.encoding, c.key.data(), c.key.size(), &key, &detail), c.status);
    EXPECT_EQ(key, nullptr);
    EXPECT_EQ(detail.input, KESTU_CIPHER_INPUT_KEY);
    EXPECT_EQ(detail.offset, c.offset);
  }

  KeyPtr utf8Key = MakeKey(kUtf8, "k");
  KeyPtr gbkKey = MakeKey(kGbk, "k");
  struct TextCase {
    const char* name;
    bool encrypt;
    const kestu_cipher_key* key;
    kestu_cipher_form form;
    std::string text;
    kestu_cipher_status status;
    std::size_t offset;
  } textCases[] = {
      {"utf-8 text", true, utf8Key.get(), kCommand, "中文\xE6", KESTU_CIPHER_ERROR_INVALID_ENCODING, 6},
      {"text outside gbk", true, utf8Key.get(), kRaw, "a한", KESTU_CIPHER_ERROR_NOT_IN_GBK, 1},
      {"zero in text", true, gbkKey.get(), kRaw, std::string("ab\0", 3), KESTU_CIPHER_ERROR_ZERO_BYTE, 2},
      {"gbk text", true, gbkKey.get(), kCommand, "ab\xFF\xFF", KESTU_CIPHER_ERROR_INVALID_ENCODING, 2},
      {"cipher text outside ascii", false, utf8Key.get(), kCommand, "AAAA中",
       KESTU_CIPHER_ERROR_NOT_CIPHER_TEXT, 4},
      {"raw cipher text outside ascii", false, utf8Key.get(), kRaw, "AAAA中", kUndecodable, 4},
  };
  for (const TextCase& c : textCases) {
    SCOPED_TRACE(c.name);
    Outcome outcome = Call(c.encrypt, c.key, c.form, kNone, c.text);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.detail.input, KESTU_CIPHER_INPUT_TEXT);
    EXPECT_EQ(outcome.detail.offset, c.offset);
  }
  // Success says no input.
  Outcome fine = Encrypt(utf8Key.get(), kCommand, kNone, "fine");
  EXPECT_EQ(fine.status, KESTU_CIPHER_OK);
  EXPECT_EQ(fine.detail.input, KESTU_CIPHER_INPUT_NONE);
}

TEST(KeyContext, NoEscapeGivesPlainBase64ForTheCommandForm) {
  KeyPtr key = MakeKey(kUtf8, "密钥");
  for (const std::string text : {"", "x", "你好，世界", "a text that escapes + and /"}) {
    Outcome escaped = Encrypt(key.get(), kCommand, kNone, text);
    Outcome plain = Encrypt(key.get(), kCommand, kNoEscape, text);
    EXPECT_EQ(plain.text, escaped_base64::Unescape(escaped.text));
    EXPECT_EQ(plain.text.find('%'), std::string::npos);
    EXPECT_EQ(Encrypt(key.get(), kRaw, kNoEscape, text), Encrypt(key.get(), kRaw, kNone, text));
  }
  // A text whose Base64 holds "+" and "/" as well as "=": plain, then read back both ways.
  std::string text;
  Outcome escaped;
  for (int i = 0;
       escaped.text.find("%2B") == std::string::npos || escaped.text.find("%2F") == std::string::npos; ++i) {
    ASSERT_LT(i, 1000);
    escaped = Encrypt(key.get(), kCommand, kNone, text = std::to_string(i) + " text");
  }
  Outcome plain = Encrypt(key.get(), kCommand, kNoEscape, text);
  EXPECT_EQ(plain.text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
            std::string::npos);
  EXPECT_NE(plain.text.find('+'), std::string::npos);
  EXPECT_EQ(Decrypt(key.get(), kCommand, kNone, plain.text).text, text);
  EXPECT_EQ(Decrypt(key.get(), kCommand, kNone, escaped.text).text, text);
}

TEST(KeyContext, ChecksItsArguments) {
  KeyPtr key = MakeKey(kUtf8, "k");
  char buffer[64];
  std::size_t length = 0;
  kestu_cipher_key* made = nullptr;
  EXPECT_EQ(kestu_cipher_key_new(kUtf8, nullptr, 1, &made, nullptr), KESTU_CIPHER_ERROR_ARGUMENT);
  EXPECT_EQ(kestu_cipher_key_new(static_cast<kestu_cipher_encoding>(5), "k", 1, &made, nullptr),
            KESTU_CIPHER_ERROR_ARGUMENT);
  EXPECT_EQ(kestu_cipher_key_new(kUtf8, "k", 1, nullptr, nullptr), KESTU_CIPHER_ERROR_ARGUMENT);
  EXPECT_EQ(
      kestu_cipher_key_encrypt(nullptr, kCommand, kNone, "a", 1, buffer, sizeof buffer, &length, nullptr),
      KESTU_CIPHER_ERROR_ARGUMENT);
  EXPECT_EQ(
      kestu_cipher_key_encrypt(key.get(), kCommand, 8u, "a", 1, buffer, sizeof buffer, &length, nullptr),
      KESTU_CIPHER_ERROR_ARGUMENT);
  EXPECT_EQ(kestu_cipher_key_decrypt(key.get(), static_cast<kestu_cipher_form>(2), kNone, "a", 1, buffer,
                                     sizeof buffer, &length, nullptr),
            KESTU_CIPHER_ERROR_ARGUMENT);
  EXPECT_EQ(
      kestu_cipher_key_decrypt(key.get(), kRaw, kNone, nullptr, 4, buffer, sizeof buffer, &length, nullptr),
      KESTU_CIPHER_ERROR_ARGUMENT);
  EXPECT_EQ(
      kestu_cipher_key_decrypt(key.get(), kRaw, kNone, "AAAA", 4, buffer, sizeof buffer, nullptr, nullptr),
      KESTU_CIPHER_ERROR_ARGUMENT);
  kestu_cipher_key_free(nullptr);
  // An empty key made from a null address.
  ASSERT_EQ(kestu_cipher_key_new(kGbk, nullptr, 0, &made, nullptr), KESTU_CIPHER_OK);
  KeyPtr empty(made, kestu_cipher_key_free);
  EXPECT_EQ(Encrypt(empty.get(), kRaw, kNone, "x"), Encrypt(MakeKey(kUtf8, "").get(), kRaw, kNone, "x"));
  // The status text the tool prints for a wrong key.
  EXPECT_STREQ(kestu_cipher_status_text(kUndecodable), "wrong key or damaged cipher text");
  // MAJOR.MINOR.PATCH
  const std::string version = kestu_cipher_version();
  EXPECT_EQ(version.find_first_not_of("0123456789."), std::string::npos) << version;
  EXPECT_EQ(std::count(version.begin(), version.end(), '.'), 2) << version;
  EXPECT_NE(version.front(), '.');
  EXPECT_EQ(version.find(".."), std::string::npos) << version;
  EXPECT_NE(version.back(), '.');
}

// --- Batches --------------------------------------------------------------

struct BatchRun {
  kestu_cipher_status status;
  std::string out;
  std::size_t outLength;
  std::vector<kestu_cipher_result> results;
};

BatchRun RunBatch(bool encrypt, const kestu_cipher_key* key, kestu_cipher_form form, kestu_cipher_flags flags,
                  const std::vector<std::string>& texts, std::size_t capacity) {
  std::vector<kestu_cipher_span> spans;
  for (const std::string& text : texts) spans.push_back({text.data(), text.size()});
  BatchRun run{};
  run.out.assign(capacity, '#');
  run.results.assign(texts.size(), kestu_cipher_result{});
  auto call = encrypt ? kestu_cipher_key_encrypt_batch : kestu_cipher_key_decrypt_batch;
  run.status = call(key, form, flags, spans.data(), spans.size(), run.out.data(), capacity, &run.outLength,
                    run.results.data());
  return run;
}

std::size_t SumOfBounds(bool encrypt, kestu_cipher_form form, kestu_cipher_encoding encoding,
                        const std::vector<std::string>& texts) {
  std::size_t sum = 0;
  for (const std::string& text : texts)
    sum += encrypt ? kestu_cipher_encrypt_bound(form, encoding, text.size())
                   : kestu_cipher_decrypt_bound(form, encoding, text.size());
  return sum;
}

// Each result of a batch is what the single call gives.
void ExpectAsSingleCalls(bool encrypt, const kestu_cipher_key* key, kestu_cipher_form form,
                         kestu_cipher_flags flags, const std::vector<std::string>& texts,
                         const BatchRun& run) {
  std::size_t expectedOffset = 0;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "text " << i << " '" << texts[i] << "'");
    Outcome single = Call(encrypt, key, form, flags, texts[i]);
    const kestu_cipher_result& r = run.results[i];
    EXPECT_EQ(r.status, single.status);
    EXPECT_EQ(r.detail.input, single.detail.input);
    EXPECT_EQ(r.detail.offset, single.detail.offset);
    if (r.status == KESTU_CIPHER_OK) {
      EXPECT_EQ(r.offset, expectedOffset);
      EXPECT_EQ(run.out.substr(r.offset, r.length), single.text);
      expectedOffset += r.length;
    } else {
      EXPECT_EQ(r.length, 0u);
    }
  }
  EXPECT_EQ(run.outLength, expectedOffset);
}

TEST(KeyBatch, GivesEachTextsSingleResultOneAfterAnother) {
  KeyPtr key = MakeKey(kUtf8, "密钥");
  Texts random(3);
  std::vector<std::string> plain;
  for (int i = 0; i < 60; ++i) plain.push_back(random.Next());
  plain.insert(plain.begin() + 7, "bad \xFF utf-8");
  plain.insert(plain.begin() + 20, "한");
  for (kestu_cipher_form form : {kCommand, kRaw}) {
    SCOPED_TRACE(form);
    BatchRun encrypted = RunBatch(true, key.get(), form, kNone, plain, SumOfBounds(true, form, kUtf8, plain));
    ASSERT_EQ(encrypted.status, KESTU_CIPHER_OK);
    ExpectAsSingleCalls(true, key.get(), form, kNone, plain, encrypted);
    EXPECT_EQ(encrypted.results[7].status, KESTU_CIPHER_ERROR_INVALID_ENCODING);
    EXPECT_EQ(encrypted.results[20].status, KESTU_CIPHER_ERROR_NOT_IN_GBK);

    // Back again, with a damaged and a wrong one among them.
    std::vector<std::string> cipher;
    for (const kestu_cipher_result& r : encrypted.results)
      cipher.push_back(r.status == KESTU_CIPHER_OK ? encrypted.out.substr(r.offset, r.length) : "");
    cipher[3] = cipher[3].substr(0, cipher[3].size() - 1);
    cipher[5] = "not*base64";
    for (kestu_cipher_flags flags : {kNone, kLenient}) {
      BatchRun decrypted =
          RunBatch(false, key.get(), form, flags, cipher, SumOfBounds(false, form, kUtf8, cipher));
      ASSERT_EQ(decrypted.status, KESTU_CIPHER_OK);
      ExpectAsSingleCalls(false, key.get(), form, flags, cipher, decrypted);
      if (flags == kNone) {
        EXPECT_EQ(decrypted.results[3].status, kUndecodable);
        EXPECT_EQ(decrypted.results[5].status, kUndecodable);
        EXPECT_EQ(decrypted.results[5].detail.offset, 3u);
      }
    }
  }
}

TEST(KeyBatch, ASmallBufferIsLeftAloneAndTheNeedIsReported) {
  KeyPtr key = MakeKey(kUtf8, "k");
  const std::vector<std::string> texts = {"one", "", "three 三", "four"};
  BatchRun roomy = RunBatch(true, key.get(), kCommand, kNone, texts, 1000);
  ASSERT_EQ(roomy.status, KESTU_CIPHER_OK);
  const std::size_t needed = roomy.outLength;

  BatchRun small = RunBatch(true, key.get(), kCommand, kNone, texts, needed - 1);
  EXPECT_EQ(small.status, KESTU_CIPHER_ERROR_OUTPUT_TOO_SMALL);
  EXPECT_EQ(small.outLength, needed);
  EXPECT_EQ(small.out, std::string(needed - 1, '#'));

  // Exactly the need, below the bounds: every result, nothing past them.
  ASSERT_LT(needed, SumOfBounds(true, kCommand, kUtf8, texts));
  BatchRun exact = RunBatch(true, key.get(), kCommand, kNone, texts, needed);
  EXPECT_EQ(exact.status, KESTU_CIPHER_OK);
  EXPECT_EQ(exact.out, roomy.out.substr(0, needed));
  ExpectAsSingleCalls(true, key.get(), kCommand, kNone, texts, exact);

  // No texts, no buffer.
  std::size_t length = 99;
  EXPECT_EQ(kestu_cipher_key_decrypt_batch(key.get(), kRaw, kNone, nullptr, 0, nullptr, 0, &length, nullptr),
            KESTU_CIPHER_OK);
  EXPECT_EQ(length, 0u);
  // A null text with a length, null results, a null key.
  kestu_cipher_span bad[] = {{"ok", 2}, {nullptr, 3}};
  kestu_cipher_result results[2];
  char out[256];
  EXPECT_EQ(kestu_cipher_key_encrypt_batch(key.get(), kRaw, kNone, bad, 2, out, sizeof out, &length, results),
            KESTU_CIPHER_ERROR_ARGUMENT);
  EXPECT_EQ(kestu_cipher_key_encrypt_batch(key.get(), kRaw, kNone, bad, 1, out, sizeof out, &length, nullptr),
            KESTU_CIPHER_ERROR_ARGUMENT);
  EXPECT_EQ(kestu_cipher_key_encrypt_batch(nullptr, kRaw, kNone, bad, 1, out, sizeof out, &length, results),
            KESTU_CIPHER_ERROR_ARGUMENT);
}

TEST(KeyBatch, BoundsHoldForTheLongestResults) {
  // Texts whose results grow the most: the euro sign is one GBK byte and
  // three UTF-8 bytes; "?" marks come back from characters GBK lacks.
  KeyPtr utf8Key = MakeKey(kUtf8, "k");
  KeyPtr gbkKey = MakeKey(kGbk, "k");
  Texts random(9);
  std::vector<std::pair<kestu_cipher_encoding, std::string>> texts = {
      {kGbk, std::string(100, '\x80')}, {kUtf8, std::string()}, {kGbk, "\xA1\xA1"}};
  for (int i = 0; i < 40; ++i) texts.push_back({kUtf8, random.Next(60)});
  std::string euros;
  for (int i = 0; i < 50; ++i) euros += "€";
  texts.push_back({kUtf8, euros});
  for (const auto& [encoding, text] : texts) {
    const kestu_cipher_key* key = encoding == kUtf8 ? utf8Key.get() : gbkKey.get();
    for (kestu_cipher_form form : {kCommand, kRaw}) {
      Outcome cipher = Encrypt(key, form, kNone, text);
      ASSERT_EQ(cipher.status, KESTU_CIPHER_OK);
      EXPECT_LE(cipher.text.size(), kestu_cipher_encrypt_bound(form, encoding, text.size()));
      Outcome plain = Decrypt(key, form, kNone, cipher.text);
      EXPECT_LE(plain.text.size(), kestu_cipher_decrypt_bound(form, encoding, cipher.text.size()));
      // A GBK cipher text read by a UTF-8 caller grows from GBK to UTF-8.
      Outcome asUtf8 = Decrypt(utf8Key.get(), form, kLenient, cipher.text);
      EXPECT_LE(asUtf8.text.size(), kestu_cipher_decrypt_bound(form, kUtf8, cipher.text.size()));
    }
  }
  EXPECT_EQ(kestu_cipher_encrypt_bound(kCommand, kUtf8, SIZE_MAX / 2), SIZE_MAX);
  EXPECT_EQ(kestu_cipher_decrypt_bound(kRaw, kUtf8, SIZE_MAX), SIZE_MAX);
}

// --- Threads --------------------------------------------------------------

TEST(KeyContext, ManyThreadsOnOneKeyGiveTheSingleThreadResults) {
  KeyPtr key = MakeKey(kUtf8, "密钥");
  Texts random(21);
  std::vector<std::string> plain, cipher;
  for (int i = 0; i < 40; ++i) plain.push_back(random.Next());
  std::vector<Outcome> expectedCipher, expectedStrict, expectedLenient;
  for (const std::string& text : plain) {
    expectedCipher.push_back(Encrypt(key.get(), kCommand, kNone, text));
    cipher.push_back(expectedCipher.back().text);
  }
  cipher[4] += "x";  // a failing one among them
  for (const std::string& text : cipher) {
    expectedStrict.push_back(Decrypt(key.get(), kCommand, kNone, text));
    expectedLenient.push_back(Decrypt(key.get(), kCommand, kLenient, text));
  }
  const BatchRun expectedBatch = RunBatch(false, key.get(), kCommand, kNone, cipher, 1 << 16);

  constexpr int kThreads = 12;
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < 20; ++round) {
        for (std::size_t i = 0; i < plain.size(); ++i) {
          std::size_t j = (i + static_cast<std::size_t>(t)) % plain.size();
          if (!(Encrypt(key.get(), kCommand, kNone, plain[j]) == expectedCipher[j])) ++mismatches[t];
          if (!(Decrypt(key.get(), kCommand, kNone, cipher[j]) == expectedStrict[j])) ++mismatches[t];
          if (!(Decrypt(key.get(), kCommand, kLenient, cipher[j]) == expectedLenient[j])) ++mismatches[t];
        }
        BatchRun batch = RunBatch(false, key.get(), kCommand, kNone, cipher, 1 << 16);
        if (batch.out != expectedBatch.out || batch.outLength != expectedBatch.outLength) ++mismatches[t];
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches, std::vector<int>(kThreads, 0));
}

}  // namespace

namespace {

// Texts longer than a call gathers are deciphered where their result goes:
// every form and encoding, trimmed or not, alone and between short texts,
// give the texts back; a damaged block in one is refused. (Compared whole,
// never printed: they are long.)
TEST(KeyContext, LongTextsGoThroughTheirResultsRoom) {
  std::string utf8 = "  ";
  while (utf8.size() < 200000) utf8 += "中文 text €　";
  utf8 += "x　 ";
  KeyPtr utf8Key = MakeKey(kUtf8, "密钥");
  KeyPtr gbkKey = MakeKey(kGbk, "\xC3\xDC\xD4\xBF");  // the same key
  const std::string gbk =
      Decrypt(gbkKey.get(), kRaw, kNone, Encrypt(utf8Key.get(), kRaw, kNone, utf8).text).text;
  ASSERT_FALSE(gbk.empty());
  const std::string ascii(300000, 'x');
  struct Case {
    const char* name;
    const kestu_cipher_key* key;
    kestu_cipher_encoding encoding;
    kestu_cipher_form form;
    std::string text, trimmed;
  } cases[] = {
      {"command, UTF-8", utf8Key.get(), kUtf8, kCommand, utf8, utf8.substr(2, utf8.size() - 2 - 4)},
      {"command, GBK", gbkKey.get(), kGbk, kCommand, gbk, gbk.substr(2, gbk.size() - 2 - 3)},
      {"raw, UTF-8", utf8Key.get(), kUtf8, kRaw, utf8, ""},
      {"raw, GBK", gbkKey.get(), kGbk, kRaw, gbk, ""},
      {"raw, UTF-8, ASCII", utf8Key.get(), kUtf8, kRaw, ascii, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string cipherText = Encrypt(c.key, c.form, kNone, c.text).text;
    const Outcome back = Decrypt(c.key, c.form, kNone, cipherText);
    EXPECT_EQ(back.status, KESTU_CIPHER_OK);
    EXPECT_TRUE(back.text == c.text);
    if (c.form == kCommand) {
      EXPECT_TRUE(Decrypt(c.key, c.form, KESTU_CIPHER_FLAG_TRIM, cipherText).text == c.trimmed);
    }
    // Into a buffer of the bound: one run.
    std::vector<char> out(kestu_cipher_decrypt_bound(c.form, c.encoding, cipherText.size()));
    std::size_t length = 0;
    ASSERT_EQ(kestu_cipher_key_decrypt(c.key, c.form, kNone, cipherText.data(), cipherText.size(), out.data(),
                                       out.size(), &length, nullptr),
              KESTU_CIPHER_OK);
    EXPECT_TRUE(std::string(out.data(), length) == c.text);
    // Between short texts, in a batch.
    const std::string shortCipher = Encrypt(c.key, c.form, kNone, "ab").text;
    std::vector<kestu_cipher_span> spans = {{shortCipher.data(), shortCipher.size()},
                                            {cipherText.data(), cipherText.size()},
                                            {shortCipher.data(), shortCipher.size()}};
    std::vector<kestu_cipher_result> results(3);
    std::vector<char> batchOut(out.size() + 64);
    ASSERT_EQ(kestu_cipher_key_decrypt_batch(c.key, c.form, kNone, spans.data(), 3, batchOut.data(),
                                             batchOut.size(), &length, results.data()),
              KESTU_CIPHER_OK);
    EXPECT_TRUE(std::string(batchOut.data(), length) == "ab" + c.text + "ab");
    // A block damaged (a letter changed, never an escape): refused. The raw
    // form, without a mark, may take a damaged block in the middle for GBK
    // text; its last block's padding tells.
    std::string damaged = cipherText;
    std::size_t middle = c.form == kCommand ? damaged.size() / 2 : damaged.size() - 8;
    while (damaged[middle] == '%' || damaged[middle - 1] == '%' || damaged[middle - 2] == '%') ++middle;
    damaged[middle] = damaged[middle] == 'A' ? 'B' : 'A';
    EXPECT_EQ(Decrypt(c.key, c.form, kNone, damaged).status, kUndecodable);
  }
}

}  // namespace
