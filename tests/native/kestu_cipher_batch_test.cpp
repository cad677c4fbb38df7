// The batch calls against the per-text calls, text for text: a batch runs
// its usual texts through the bitsliced engine and the table-driven
// conversions and must give exactly what kestu_cipher_key_encrypt and
// kestu_cipher_key_decrypt give (status, failure detail, bytes) for every
// input, in every form, encoding and flag combination; and a batch's
// cipher texts against OpenSSL's, however the batch gathers its texts.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "kestu_cipher/kestu_cipher.h"
#include "key_calls.h"
#include "tests/support/escaped_base64.h"
#include "tests/support/oracle/openssl_oracle.h"

namespace {

using key_calls::Outcome;

using BatchCall = kestu_cipher_status (*)(const kestu_cipher_key*, kestu_cipher_form, kestu_cipher_flags,
                                          const kestu_cipher_span*, size_t, char*, size_t, size_t*,
                                          kestu_cipher_result*);

// The batch of all texts into a buffer of `capacity` bytes.
std::vector<Outcome> RunBatch(BatchCall call, const kestu_cipher_key* key, kestu_cipher_form form,
                              kestu_cipher_flags flags, const std::vector<std::string>& texts,
                              size_t capacity) {
  std::vector<kestu_cipher_span> spans;
  for (const std::string& text : texts) spans.push_back({text.data(), text.size()});
  std::vector<kestu_cipher_result> results(texts.size());
  std::string out(capacity, '\0');
  size_t length = 0;
  kestu_cipher_status status =
      call(key, form, flags, spans.data(), spans.size(), out.data(), out.size(), &length, results.data());
  EXPECT_EQ(status, KESTU_CIPHER_OK);
  EXPECT_LE(length, capacity);
  std::vector<Outcome> singles;
  for (const kestu_cipher_result& r : results)
    singles.push_back(
        {r.status, r.status == KESTU_CIPHER_OK ? out.substr(r.offset, r.length) : "", r.detail});
  return singles;
}

size_t Needed(BatchCall call, const kestu_cipher_key* key, kestu_cipher_form form, kestu_cipher_flags flags,
              const std::vector<std::string>& texts) {
  std::vector<kestu_cipher_span> spans;
  for (const std::string& text : texts) spans.push_back({text.data(), text.size()});
  std::vector<kestu_cipher_result> results(texts.size());
  size_t length = 0;
  char none = 0;
  kestu_cipher_status status =
      call(key, form, flags, spans.data(), spans.size(), &none, 0, &length, results.data());
  EXPECT_TRUE(status == KESTU_CIPHER_OK || status == KESTU_CIPHER_ERROR_OUTPUT_TOO_SMALL);
  return length;
}

size_t EveryBound(bool encrypt, kestu_cipher_form form, kestu_cipher_encoding encoding,
                  const std::vector<std::string>& texts) {
  size_t total = 0;
  for (const std::string& text : texts)
    total += encrypt ? kestu_cipher_encrypt_bound(form, encoding, text.size())
                     : kestu_cipher_decrypt_bound(form, encoding, text.size());
  return total;
}

// Batch and per-text results for the same texts, text for text, with both
// kinds of output buffer.
void ExpectSameAsPerText(bool encrypt, const kestu_cipher_key* key, kestu_cipher_form form,
                         kestu_cipher_encoding encoding, kestu_cipher_flags flags,
                         const std::vector<std::string>& texts) {
  BatchCall batch = encrypt ? kestu_cipher_key_encrypt_batch : kestu_cipher_key_decrypt_batch;
  const size_t needed = Needed(batch, key, form, flags, texts);
  for (size_t capacity : {needed, EveryBound(encrypt, form, encoding, texts)}) {
    std::vector<Outcome> batched = RunBatch(batch, key, form, flags, texts, capacity);
    ASSERT_EQ(batched.size(), texts.size());
    size_t differing = 0;
    for (size_t i = 0; i < texts.size(); ++i) {
      const Outcome one = key_calls::Call(encrypt, key, form, flags, texts[i]);
      if (!(one == batched[i]) && ++differing <= 5)
        ADD_FAILURE() << "text " << i << " (" << texts[i].size() << " bytes): per text status " << one.status
                      << " at " << one.detail.offset << " '" << one.text << "', batch status "
                      << batched[i].status << " at " << batched[i].detail.offset << " '" << batched[i].text
                      << "'";
    }
    EXPECT_EQ(differing, 0u) << "capacity " << capacity;
  }
}

// --- Inputs ---------------------------------------------------------------

const std::string kBom = "\xEF\xBB\xBF";

// Plain texts in UTF-8 and their GBK counterparts, with the cases that
// matter to the conversions: ASCII, Chinese, characters GBK holds twice over
// or not at all, spaces a trim removes, invalid bytes, zero bytes.
std::vector<std::string> Utf8Texts() {
  return {"",
          "a",
          "1234567",
          "12345678",
          "123456789",
          "你好",
          "  你好，世界  ",
          "\xE3\x80\x80全角空格\xE3\x80\x80",
          "\xC2\xB7\xE2\x80\x94\xE2\x80\x95\xE3\x83\xBB",  // U+00B7 U+2014 U+2015 U+30FB
          "\xF0\x9F\x98\x80 emoji",
          "\xE2\x82\xAC euro",
          "euro \xE2\x82\xAC ",  // a space after the euro sign, which the trimming reads with it
          "bad \xFF utf-8",
          "cut \xE4\xBD",
          std::string("zero\0byte", 9),
          "line\r\nbreak",
          std::string(5000, 'x') + "长" + std::string(3000, 'y')};
}

std::vector<std::string> GbkTexts() {
  return {"",
          "abc",
          "\xC4\xE3\xBA\xC3",              // 你好
          "  \xC4\xE3\xBA\xC3\xA3\xAC  ",  // "  你好，  "
          "\xA1\xA1\xC4\xE3\xA1\xA1",      // full-width spaces around 你
          "\xA1\xA4\xA1\xAA\xA8\x44",      // GBK marks with two readings in Unicode
          "\x80",                          // the euro sign's byte in code page 936, alone
          "\x81",                          // a lead byte cut short
          "\xFF\xFF",
          "\x81\x30",  // a four-byte GB 18030 start, not GBK
          std::string("a\0b", 3),
          std::string(7000, '\xB0') + "\xA1"};
}

// Random texts: ASCII, valid-looking GBK pairs and arbitrary bytes.
std::vector<std::string> RandomTexts(std::mt19937& random, size_t count) {
  std::vector<std::string> texts;
  std::uniform_int_distribution<int> kind(0, 2), length(0, 40), byte(0, 255), ascii(0x20, 0x7E);
  std::uniform_int_distribution<int> lead(0x81, 0xFE), trail(0x40, 0xFE);
  for (size_t i = 0; i < count; ++i) {
    std::string text;
    const int k = kind(random);
    for (int n = length(random); n > 0; --n) {
      if (k == 0) text += static_cast<char>(ascii(random));
      if (k == 1) {
        text += static_cast<char>(lead(random));
        text += static_cast<char>(trail(random));
      }
      if (k == 2) text += static_cast<char>(byte(random));
    }
    texts.push_back(text);
  }
  return texts;
}

// Cipher texts: each encryption result, as it is and damaged in the ways
// that matter to the readings; and the Base64 of chosen deciphered bytes
// (through the OpenSSL oracle), whose padding or content only a batch's
// finishing step can judge.
std::vector<std::string> CipherTexts(const std::vector<std::string>& encrypted, const std::string& gbkKey,
                                     std::mt19937& random) {
  std::vector<std::string> texts;
  std::uniform_int_distribution<int> anyByte(0, 255);
  for (const std::string& c : encrypted) {
    if (c.empty()) continue;
    texts.push_back(c);
    texts.push_back(c.substr(0, c.size() - 1));
    texts.push_back(c.substr(0, c.size() - 4));
    texts.push_back("?" + c + "?");
    texts.push_back(c.substr(0, 3) + " \r\n" + c.substr(3));
    texts.push_back(c + "AAAA");
    std::string flipped = c;
    flipped[std::uniform_int_distribution<size_t>(0, c.size() - 1)(random)] ^= 0x01;
    texts.push_back(flipped);
    std::string lower = c;
    for (size_t at = lower.find("%2"); at != std::string::npos; at = lower.find("%2", at + 1))
      if (at + 2 < lower.size()) lower[at + 2] = static_cast<char>(std::tolower(lower[at + 2]));
    texts.push_back(lower);
  }
  const std::vector<std::string> plains = {
      "",
      "plain",
      kBom,
      kBom + "  spaced  ",
      kBom + "\xE4\xBD\xA0\xE5\xA5\xBD",
      "\xE4\xBD\xA0\xE5\xA5\xBD without mark",
      kBom + "bad \xFF",
      kBom + "\xF0\x9F\x98\x80",
      kBom + "\xE3\x80\x80\xE3\x80\x80",
      std::string("zero\0inside", 11),
      "\xC4\xE3\xBA\xC3",  // GBK bytes, not UTF-8
      "\xFF\xFE",
      std::string(16, '\x08'),  // deciphers to a whole block of padding-like bytes
  };
  for (const std::string& plain : plains) {
    texts.push_back(oracle::EncryptText(plain, gbkKey));
    // Not PKCS #5: the last block as it is, without padding.
    std::string unpadded = plain + std::string(8 - plain.size() % 8, static_cast<char>(0x7F));
    texts.push_back(oracle::Base64Encode(
        oracle::DesEcb(oracle::DerivedKey(gbkKey), unpadded, oracle::Direction::kEncipher)));
  }
  // Random blocks: a few end in valid padding by chance.
  for (int i = 0; i < 2000; ++i) {
    std::string bytes(8 * (1 + i % 3), '\0');
    for (char& b : bytes) b = static_cast<char>(anyByte(random));
    texts.push_back(oracle::Base64Encode(bytes));
  }
  texts.push_back("");
  texts.push_back("====");
  texts.push_back("AAAAAAAAAAA=");
  texts.push_back("%2B%2F%3D");
  texts.push_back("\xE4\xBD\xA0\xE5\xA5\xBD");
  return texts;
}

struct Case {
  const char* name;
  kestu_cipher_form form;
  kestu_cipher_encoding encoding;
  kestu_cipher_flags encryptFlags;
  kestu_cipher_flags decryptFlags;
};

const Case kCases[] = {
    {"command utf-8 strict", KESTU_CIPHER_FORM_COMMAND, KESTU_CIPHER_ENCODING_UTF8, 0, 0},
    {"command utf-8 lenient", KESTU_CIPHER_FORM_COMMAND, KESTU_CIPHER_ENCODING_UTF8, 0,
     KESTU_CIPHER_FLAG_LENIENT},
    {"command utf-8 no escape", KESTU_CIPHER_FORM_COMMAND, KESTU_CIPHER_ENCODING_UTF8,
     KESTU_CIPHER_FLAG_NO_ESCAPE, KESTU_CIPHER_FLAG_LENIENT},
    {"command gbk strict", KESTU_CIPHER_FORM_COMMAND, KESTU_CIPHER_ENCODING_GBK, 0, 0},
    {"command gbk lenient", KESTU_CIPHER_FORM_COMMAND, KESTU_CIPHER_ENCODING_GBK, KESTU_CIPHER_FLAG_NO_ESCAPE,
     KESTU_CIPHER_FLAG_LENIENT},
    {"raw utf-8 strict", KESTU_CIPHER_FORM_RAW, KESTU_CIPHER_ENCODING_UTF8, 0, 0},
    {"raw utf-8 lenient", KESTU_CIPHER_FORM_RAW, KESTU_CIPHER_ENCODING_UTF8, 0, KESTU_CIPHER_FLAG_LENIENT},
    {"raw gbk strict", KESTU_CIPHER_FORM_RAW, KESTU_CIPHER_ENCODING_GBK, 0, 0},
    {"raw gbk lenient", KESTU_CIPHER_FORM_RAW, KESTU_CIPHER_ENCODING_GBK, 0, KESTU_CIPHER_FLAG_LENIENT},
};

TEST(KestuCipherBatch, GivesWhatThePerTextCallsGive) {
  std::mt19937 random(20261223);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const bool utf8 = c.encoding == KESTU_CIPHER_ENCODING_UTF8;
    const std::string keyText = utf8 ? "密钥" : "\xC3\xDC\xD4\xBF";
    const std::string gbkKey = "\xC3\xDC\xD4\xBF";
    kestu_cipher_key* key = nullptr;
    ASSERT_EQ(kestu_cipher_key_new(c.encoding, keyText.data(), keyText.size(), &key, nullptr),
              KESTU_CIPHER_OK);
    std::vector<std::string> plain = utf8 ? Utf8Texts() : GbkTexts();
    for (std::string& text : RandomTexts(random, 300)) plain.push_back(text);
    ExpectSameAsPerText(true, key, c.form, c.encoding, c.encryptFlags, plain);

    std::vector<std::string> encrypted;
    for (const std::string& text : plain) {
      const Outcome one = key_calls::Encrypt(key, c.form, c.encryptFlags, text);
      if (one.status == KESTU_CIPHER_OK) encrypted.push_back(one.text);
    }
    ASSERT_GT(encrypted.size(), 100u);
    ExpectSameAsPerText(false, key, c.form, c.encoding, c.decryptFlags,
                        CipherTexts(encrypted, gbkKey, random));
    kestu_cipher_key_free(key);
  }
}

// Many texts of every length around the engine's passes (up to 256 blocks a
// pass), so that texts straddle passes.
TEST(KestuCipherBatch, TextsAcrossEnginePasses) {
  kestu_cipher_key* key = nullptr;
  ASSERT_EQ(kestu_cipher_key_new(KESTU_CIPHER_ENCODING_UTF8, "k", 1, &key, nullptr), KESTU_CIPHER_OK);
  std::vector<std::string> texts;
  for (size_t n = 0; n < 300; ++n)
    texts.push_back(std::string(n * 13 % 700, static_cast<char>('a' + n % 26)));
  ExpectSameAsPerText(true, key, KESTU_CIPHER_FORM_RAW, KESTU_CIPHER_ENCODING_UTF8, 0, texts);
  std::vector<std::string> encrypted;
  for (const std::string& text : texts)
    encrypted.push_back(key_calls::Encrypt(key, KESTU_CIPHER_FORM_RAW, 0, text).text);
  ExpectSameAsPerText(false, key, KESTU_CIPHER_FORM_RAW, KESTU_CIPHER_ENCODING_UTF8, 0, encrypted);
  kestu_cipher_key_free(key);
}

// A batch's cipher texts are OpenSSL's, text for text, in each form and
// encoding: texts of many sizes, so that the blocks gathered before each
// engine call (48 KiB) end at every kind of place, a text longer than that
// (gathered in pieces), and texts that fail among them.
TEST(KestuCipherBatch, EncryptsAsTheOracleHoweverTheTextsAreGathered) {
  struct Piece {
    std::string utf8, gbk;
  };
  const Piece pieces[] = {{"\xE4\xB8\xAD\xE6\x96\x87", "\xD6\xD0\xCE\xC4"},  // 中文
                          {"abc+/= ", "abc+/= "},
                          {"\xE2\x80\x94", "\xA1\xAA"},  // the em dash
                          {"\xE2\x82\xAC", "\x80"},      // the euro sign
                          {"0123456789", "0123456789"}};
  std::mt19937 random(2027);
  std::vector<Piece> texts;
  for (int i = 0; i < 400; ++i) {
    Piece text;
    for (std::size_t n = random() % (i % 7 == 0 ? 2000 : 40); n > 0; --n) {
      const Piece& piece = pieces[random() % std::size(pieces)];
      text.utf8 += piece.utf8;
      text.gbk += piece.gbk;
    }
    texts.push_back(text);
  }
  Piece longText;
  while (longText.gbk.size() < 60000) {
    longText.utf8 += pieces[0].utf8 + pieces[1].utf8;
    longText.gbk += pieces[0].gbk + pieces[1].gbk;
  }
  texts.insert(texts.begin() + 200, longText);
  // Not GBK at all: Hangul in UTF-8, FF in GBK.
  for (std::size_t at : {3u, 150u, 399u}) texts.insert(texts.begin() + at, Piece{"\xED\x95\x9C", "\xFF"});

  const std::string gbkKey = "\xC3\xDC\xD4\xBF";
  for (const kestu_cipher_encoding encoding : {KESTU_CIPHER_ENCODING_UTF8, KESTU_CIPHER_ENCODING_GBK}) {
    const bool utf8 = encoding == KESTU_CIPHER_ENCODING_UTF8;
    const std::string keyText = utf8 ? "\xE5\xAF\x86\xE9\x92\xA5" : gbkKey;
    kestu_cipher_key* key = nullptr;
    ASSERT_EQ(kestu_cipher_key_new(encoding, keyText.data(), keyText.size(), &key, nullptr), KESTU_CIPHER_OK);
    std::vector<std::string> given;
    for (const Piece& text : texts) given.push_back(utf8 ? text.utf8 : text.gbk);
    for (const kestu_cipher_form form : {KESTU_CIPHER_FORM_COMMAND, KESTU_CIPHER_FORM_RAW}) {
      SCOPED_TRACE(std::string(utf8 ? "utf-8 " : "gbk ") +
                   (form == KESTU_CIPHER_FORM_COMMAND ? "command" : "raw"));
      const std::vector<Outcome> batched = RunBatch(kestu_cipher_key_encrypt_batch, key, form, 0, given,
                                                    EveryBound(true, form, encoding, given));
      ASSERT_EQ(batched.size(), texts.size());
      for (std::size_t i = 0; i < texts.size(); ++i) {
        if (texts[i].gbk == "\xFF") {
          EXPECT_EQ(batched[i].status,
                    utf8 ? KESTU_CIPHER_ERROR_NOT_IN_GBK : KESTU_CIPHER_ERROR_INVALID_ENCODING)
              << "text " << i;
          continue;
        }
        const std::string expected =
            form == KESTU_CIPHER_FORM_COMMAND
                ? escaped_base64::Escape(oracle::EncryptText("\xEF\xBB\xBF" + texts[i].utf8, gbkKey))
                : oracle::EncryptText(texts[i].gbk, gbkKey);
        ASSERT_EQ(batched[i].status, KESTU_CIPHER_OK) << "text " << i;
        ASSERT_EQ(batched[i].text, expected) << "text " << i << " of " << texts[i].gbk.size() << " bytes";
      }
    }
    kestu_cipher_key_free(key);
  }
}

}  // namespace
