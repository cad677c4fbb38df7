// The server-side library against the plugin's own code built natively (the
// command form, the direct exports' text cipher, the Decryption command's
// trimming), text for text: on the shared vectors and on random texts of the
// characters scripts hold, in both forms and both encodings, one text at a
// time and in batches.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "kestu_cipher/kestu_cipher.h"
#include "kestu_cipher/path/trimming.h"
#include "key_calls.h"
#include "tests/support/escaped_base64.h"
#include "tests/support/hex_text.h"
#include "tests/support/plugin-oracle/plugin_oracle.h"
#include "tests/vectors/vector_file.h"

namespace {

using hex_text::ToSpacedHex;
using key_calls::Decrypt;
using key_calls::Encrypt;

constexpr auto kCommand = KESTU_CIPHER_FORM_COMMAND;
constexpr auto kRaw = KESTU_CIPHER_FORM_RAW;

struct KeyFree {
  void operator()(kestu_cipher_key* key) const { kestu_cipher_key_free(key); }
};
using KeyPtr = std::unique_ptr<kestu_cipher_key, KeyFree>;

KeyPtr MakeKey(kestu_cipher_encoding encoding, const std::string& text) {
  kestu_cipher_key* key = nullptr;
  EXPECT_EQ(kestu_cipher_key_new(encoding, text.data(), text.size(), &key, nullptr), KESTU_CIPHER_OK);
  return KeyPtr(key);
}

// The batch calls' results, text for text, as one-text outcomes.
std::vector<std::string> Batch(bool encrypt, const kestu_cipher_key* key, kestu_cipher_form form,
                               kestu_cipher_flags flags, const std::vector<std::string>& texts) {
  std::vector<kestu_cipher_span> spans;
  for (const std::string& t : texts) spans.push_back({t.data(), t.size()});
  std::vector<kestu_cipher_result> results(texts.size());
  auto call = encrypt ? kestu_cipher_key_encrypt_batch : kestu_cipher_key_decrypt_batch;
  std::size_t length = 0;
  EXPECT_EQ(call(key, form, flags, spans.data(), spans.size(), nullptr, 0, &length, results.data()),
            texts.empty() ? KESTU_CIPHER_OK : KESTU_CIPHER_ERROR_OUTPUT_TOO_SMALL);
  std::string out(length, '\0');
  EXPECT_EQ(
      call(key, form, flags, spans.data(), spans.size(), out.data(), out.size(), &length, results.data()),
      KESTU_CIPHER_OK);
  std::vector<std::string> texts_out;
  for (const kestu_cipher_result& r : results)
    texts_out.push_back(r.status == KESTU_CIPHER_OK ? out.substr(r.offset, r.length)
                                                    : "!" + std::to_string(r.status));
  return texts_out;
}

// One key's texts (GBK) through the library, checked against the plugin's code.
void CheckAgainstThePlugin(const std::string& key, const std::vector<std::string>& texts) {
  const std::string utf8Key = plugin_oracle::GbkToUtf8(key);
  for (kestu_cipher_encoding encoding : {KESTU_CIPHER_ENCODING_GBK, KESTU_CIPHER_ENCODING_UTF8}) {
    const bool gbk = encoding == KESTU_CIPHER_ENCODING_GBK;
    SCOPED_TRACE(gbk ? "GBK caller" : "UTF-8 caller");
    KeyPtr made = MakeKey(encoding, gbk ? key : utf8Key);
    auto caller = [&](const std::string& gbkText) {
      return gbk ? gbkText : plugin_oracle::GbkToUtf8(gbkText);
    };
    std::vector<std::string> given, command, unescaped, raw, trimmed, rawPlain;
    for (const std::string& text : texts) {
      given.push_back(caller(text));
      command.push_back(plugin_oracle::EncryptCommand(text, key));
      unescaped.push_back(escaped_base64::Unescape(command.back()));
      raw.push_back(plugin_oracle::EncryptRaw(text, key));
      trimmed.push_back(caller(plugin_oracle::DecryptCommand(unescaped.back(), key)));
      rawPlain.push_back(caller(plugin_oracle::DecryptRaw(raw.back(), key)));
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
      SCOPED_TRACE(given[i]);
      EXPECT_EQ(Encrypt(made.get(), kCommand, 0, given[i]).text, command[i]);
      EXPECT_EQ(Encrypt(made.get(), kRaw, 0, given[i]).text, raw[i]);
      EXPECT_EQ(Decrypt(made.get(), kCommand, 0, command[i]).text, given[i]);
      EXPECT_EQ(Decrypt(made.get(), kCommand, KESTU_CIPHER_FLAG_TRIM, unescaped[i]).text, trimmed[i]);
      EXPECT_EQ(Decrypt(made.get(), kRaw, 0, raw[i]).text, rawPlain[i]);
    }
    EXPECT_EQ(Batch(true, made.get(), kCommand, 0, given), command);
    EXPECT_EQ(Batch(true, made.get(), kRaw, 0, given), raw);
    EXPECT_EQ(Batch(false, made.get(), kCommand, 0, command), given);
    EXPECT_EQ(Batch(false, made.get(), kCommand, KESTU_CIPHER_FLAG_TRIM, unescaped), trimmed);
    EXPECT_EQ(
        Batch(false, made.get(), kCommand, KESTU_CIPHER_FLAG_TRIM | KESTU_CIPHER_FLAG_LENIENT, unescaped),
        trimmed);
    EXPECT_EQ(Batch(false, made.get(), kRaw, 0, raw), rawPlain);
  }
}

using PluginOracle = vector_file::VectorTest;

TEST_F(PluginOracle, TheSharedVectors) {
  std::map<std::string, std::vector<std::string>> byKey;
  for (const vector_file::Vector& v : vectors_) byKey[v.key].push_back(v.text);
  for (const auto& [key, texts] : byKey) CheckAgainstThePlugin(key, texts);
}

TEST(PluginOracleRandom, TextsOfTheCharactersScriptsHold) {
  // ASCII, Chinese of GB2312 and beyond, full-width and ASCII spaces, the
  // euro sign (one byte, 0x80), tabs and line ends.
  const std::vector<std::string> pieces = {"a",        "Z9",       " ",        "\xA1\xA1", "\xD6\xD0",
                                           "\xCE\xC4", "\x81\x40", "\x81\x5C", "\x80",     "\t",
                                           "\r\n",     "+/=",      "\xA3\xAC"};
  std::mt19937 random(936);
  for (int round = 0; round < 20; ++round) {
    std::string key;
    for (int i = random() % 6; i > 0; --i) key += pieces[random() % pieces.size()];
    std::vector<std::string> texts;
    for (int t = 0; t < 40; ++t) {
      std::string text;
      for (std::size_t n = random() % 60; n > 0; --n) text += pieces[random() % pieces.size()];
      texts.push_back(text);
    }
    CheckAgainstThePlugin(key, texts);
  }
}

// Every text of up to `longest` pieces.
std::vector<std::string> EveryText(const std::vector<std::string>& pieces, int longest) {
  std::vector<std::string> texts = {""};
  for (std::size_t from = 0; longest-- > 0;) {
    const std::size_t end = texts.size();
    for (std::size_t i = from; i < end; ++i)
      for (const std::string& piece : pieces) texts.push_back(texts[i] + piece);
    from = end;
  }
  return texts;
}

// Every text of up to six bytes from the bytes that decide trimming: the
// space, a lead byte that swallows a space, "€", A1 (half of the full-width
// space) and a trail byte. The server trims GBK as the Decryption command
// does, incomplete last characters and spaces before them included.
TEST(PluginOracleTrimming, EveryShortGbkTextAsTheDecryptionCommand) {
  for (const std::string& text : EveryText({" ", "a", "\x80", "\x81", "\xA1", "\x40"}, 6))
    ASSERT_EQ(ToSpacedHex(kestu_cipher::path::TrimGbk(text)), ToSpacedHex(plugin_oracle::Trim(text)))
        << ToSpacedHex(text);
}

// UTF-8 texts that GBK holds trim as their GBK would: spaces, the
// full-width space, a character of the same first bytes (U+3001) and Chinese.
TEST(PluginOracleTrimming, Utf8TextsAsTheirGbk) {
  for (const std::string& utf8 : EveryText({" ", "a", "\xE3\x80\x80", "\xE3\x80\x81", "\xE4\xB8\xAD"}, 5)) {
    const std::string trimmedGbk = plugin_oracle::Trim(plugin_oracle::Utf8ToGbk(utf8));
    ASSERT_EQ(std::string(kestu_cipher::path::TrimUtf8(utf8)), plugin_oracle::GbkToUtf8(trimmedGbk))
        << ToSpacedHex(utf8);
  }
}

}  // namespace
