// The server-side C library against every row of the shared vectors, both
// forms, both directions, for a GBK and a UTF-8 caller; and against the
// plugin's readings of the decryption vectors.
#include <gtest/gtest.h>
#include <iconv.h>

#include <optional>
#include <string>
#include <vector>

#include "kestu_cipher.h"
#include "tests/support/escaped_base64.h"
#include "tests/vectors/vector_file.h"

namespace {

using vector_file::Vector;

// glibc's own conversion, for the UTF-8 caller's texts; nothing where it
// refuses the text.
std::optional<std::string> TryGbkToUtf8(const std::string& gbk) {
  iconv_t descriptor = iconv_open("UTF-8", "CP936");
  std::string in = gbk, out(gbk.size() * 3 + 1, '\0');
  char* from = in.data();
  char* to = out.data();
  std::size_t left = in.size(), room = out.size();
  const std::size_t done = iconv(descriptor, &from, &left, &to, &room);
  iconv_close(descriptor);
  if (done == static_cast<std::size_t>(-1)) return std::nullopt;
  out.resize(out.size() - room);
  return out;
}

std::string GbkToUtf8(const std::string& gbk) {
  const std::optional<std::string> utf8 = TryGbkToUtf8(gbk);
  EXPECT_TRUE(utf8) << "not GBK";
  return utf8.value_or("");
}

// One call; a failure reads as "!" and its status text.
std::string Cipher(bool encrypt, kestu_cipher_form form, kestu_cipher_encoding encoding,
                   const std::string& input, const std::string& key) {
  auto call = encrypt ? kestu_cipher_encrypt : kestu_cipher_decrypt;
  std::size_t length = 0;
  kestu_cipher_status status =
      call(form, encoding, input.data(), input.size(), key.data(), key.size(), nullptr, 0, &length);
  if (status != KESTU_CIPHER_OK && status != KESTU_CIPHER_ERROR_OUTPUT_TOO_SMALL)
    return std::string("!") + kestu_cipher_status_text(status);
  std::string result(length + 1, '\0');
  status = call(form, encoding, input.data(), input.size(), key.data(), key.size(), result.data(),
                result.size(), &length);
  if (status != KESTU_CIPHER_OK) return std::string("!") + kestu_cipher_status_text(status);
  result.resize(length);
  return result;
}

// Decryption under a key context with KESTU_CIPHER_FLAG_TRIM: what the
// script's Decryption delivers.
std::string TrimmedDecryption(kestu_cipher_encoding encoding, const std::string& cipherText,
                              const std::string& keyText) {
  kestu_cipher_key* key = nullptr;
  if (kestu_cipher_key_new(encoding, keyText.data(), keyText.size(), &key, nullptr) != KESTU_CIPHER_OK)
    return "!key";
  std::string result(kestu_cipher_decrypt_bound(KESTU_CIPHER_FORM_COMMAND, encoding, cipherText.size()) + 1,
                     '\0');
  std::size_t length = 0;
  kestu_cipher_status status =
      kestu_cipher_key_decrypt(key, KESTU_CIPHER_FORM_COMMAND, KESTU_CIPHER_FLAG_TRIM, cipherText.data(),
                               cipherText.size(), result.data(), result.size(), &length, nullptr);
  kestu_cipher_key_free(key);
  if (status != KESTU_CIPHER_OK) return std::string("!") + kestu_cipher_status_text(status);
  result.resize(length);
  return result;
}

using LibraryVectors = vector_file::VectorTest;

TEST_F(LibraryVectors, CommandFormBothDirections) {
  for (const Vector& v : vectors_) {
    SCOPED_TRACE(v.name);
    EXPECT_EQ(Cipher(true, KESTU_CIPHER_FORM_COMMAND, KESTU_CIPHER_ENCODING_GBK, v.text, v.key), v.command);
    // Escaped or plain, it reads back the text exactly, and trimmed what the
    // script's Decryption delivers.
    for (const std::string& cipher : {v.command, escaped_base64::Unescape(v.command)}) {
      EXPECT_EQ(Cipher(false, KESTU_CIPHER_FORM_COMMAND, KESTU_CIPHER_ENCODING_GBK, cipher, v.key), v.text);
      EXPECT_EQ(TrimmedDecryption(KESTU_CIPHER_ENCODING_GBK, cipher, v.key), v.decryption);
    }
  }
}

TEST_F(LibraryVectors, RawFormBothDirections) {
  for (const Vector& v : vectors_) {
    SCOPED_TRACE(v.name);
    EXPECT_EQ(Cipher(true, KESTU_CIPHER_FORM_RAW, KESTU_CIPHER_ENCODING_GBK, v.text, v.key), v.raw);
    EXPECT_EQ(Cipher(false, KESTU_CIPHER_FORM_RAW, KESTU_CIPHER_ENCODING_GBK, v.raw, v.key), v.text);
  }
}

// A UTF-8 caller gives the same cipher texts and reads the same texts.
TEST_F(LibraryVectors, Utf8CallerBothFormsBothDirections) {
  for (const Vector& v : vectors_) {
    SCOPED_TRACE(v.name);
    std::string text = GbkToUtf8(v.text), key = GbkToUtf8(v.key);
    EXPECT_EQ(Cipher(true, KESTU_CIPHER_FORM_COMMAND, KESTU_CIPHER_ENCODING_UTF8, text, key), v.command);
    EXPECT_EQ(Cipher(false, KESTU_CIPHER_FORM_COMMAND, KESTU_CIPHER_ENCODING_UTF8, v.command, key), text);
    EXPECT_EQ(TrimmedDecryption(KESTU_CIPHER_ENCODING_UTF8, v.command, key), GbkToUtf8(v.decryption));
    EXPECT_EQ(Cipher(true, KESTU_CIPHER_FORM_RAW, KESTU_CIPHER_ENCODING_UTF8, text, key), v.raw);
    EXPECT_EQ(Cipher(false, KESTU_CIPHER_FORM_RAW, KESTU_CIPHER_ENCODING_UTF8, v.raw, key), text);
  }
}

}  // namespace

namespace {

// The plugin's own readings of cipher texts no Encryption made (wrong keys,
// damaged texts, bytes that are no UTF-8): lenient and trimmed, the library
// delivers what Decryption delivers; lenient in the raw form, what
// DES标准解密 returns; strictly it refuses the row or gives the same text.
class DecryptionVectors : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    vectors_ = vector_file::ReadDecryption(KESTU_DECRYPTION_VECTORS_FILE, error_);
  }
  void SetUp() override { ASSERT_FALSE(vectors_.empty()) << error_; }
  static inline std::vector<vector_file::DecryptionVector> vectors_;
  static inline std::string error_;
};

struct Reading {
  kestu_cipher_status status;
  std::string text;
};

Reading KeyDecrypt(kestu_cipher_encoding encoding, kestu_cipher_form form, kestu_cipher_flags flags,
                   const std::string& cipherText, const std::string& keyText) {
  kestu_cipher_key* key = nullptr;
  kestu_cipher_status status = kestu_cipher_key_new(encoding, keyText.data(), keyText.size(), &key, nullptr);
  if (status != KESTU_CIPHER_OK) return {status, {}};
  std::string result(kestu_cipher_decrypt_bound(form, encoding, cipherText.size()) + 1, '\0');
  std::size_t length = 0;
  status = kestu_cipher_key_decrypt(key, form, flags, cipherText.data(), cipherText.size(), result.data(),
                                    result.size(), &length, nullptr);
  kestu_cipher_key_free(key);
  result.resize(status == KESTU_CIPHER_OK ? length : 0);
  return {status, result};
}

constexpr kestu_cipher_flags kAsThePlugin = KESTU_CIPHER_FLAG_LENIENT | KESTU_CIPHER_FLAG_TRIM;

TEST_F(DecryptionVectors, LenientAndTrimmedIsWhatThePluginDelivers) {
  for (const vector_file::DecryptionVector& v : vectors_) {
    SCOPED_TRACE(v.name);
    const Reading command =
        KeyDecrypt(KESTU_CIPHER_ENCODING_GBK, KESTU_CIPHER_FORM_COMMAND, kAsThePlugin, v.cipher, v.key);
    EXPECT_EQ(command.status, KESTU_CIPHER_OK);
    EXPECT_EQ(command.text, v.decryption);
    const Reading raw = KeyDecrypt(KESTU_CIPHER_ENCODING_GBK, KESTU_CIPHER_FORM_RAW,
                                   KESTU_CIPHER_FLAG_LENIENT, v.cipher, v.key);
    EXPECT_EQ(raw.status, KESTU_CIPHER_OK);
    EXPECT_EQ(raw.text, v.raw);
    // A UTF-8 caller reads the same text in UTF-8, where glibc can convert
    // the row (it lacks the private-use characters) and a UTF-8 text can hold
    // its cipher text (not one with bytes of no GBK character).
    const std::optional<std::string> utf8Cipher = TryGbkToUtf8(v.cipher), utf8Key = TryGbkToUtf8(v.key),
                                     utf8Text = TryGbkToUtf8(v.decryption);
    if (utf8Cipher && utf8Key && utf8Text) {
      EXPECT_EQ(KeyDecrypt(KESTU_CIPHER_ENCODING_UTF8, KESTU_CIPHER_FORM_COMMAND, kAsThePlugin, *utf8Cipher,
                           *utf8Key)
                    .text,
                *utf8Text);
    }
  }
}

TEST_F(DecryptionVectors, StrictlyRefusedOrTheSameText) {
  int refused = 0;
  for (const vector_file::DecryptionVector& v : vectors_) {
    SCOPED_TRACE(v.name);
    for (kestu_cipher_form form : {KESTU_CIPHER_FORM_COMMAND, KESTU_CIPHER_FORM_RAW}) {
      const bool command = form == KESTU_CIPHER_FORM_COMMAND;
      const Reading strict =
          KeyDecrypt(KESTU_CIPHER_ENCODING_GBK, form, command ? KESTU_CIPHER_FLAG_TRIM : 0u, v.cipher, v.key);
      if (strict.status != KESTU_CIPHER_OK) {
        // No cipher text of the form, or (bytes no GBK text holds) not even a text.
        EXPECT_TRUE(strict.status == KESTU_CIPHER_ERROR_UNDECODABLE ||
                    strict.status == KESTU_CIPHER_ERROR_NOT_CIPHER_TEXT ||
                    strict.status == KESTU_CIPHER_ERROR_INVALID_ENCODING)
            << strict.status;
        ++refused;
        continue;
      }
      EXPECT_EQ(strict.text, command ? v.decryption : v.raw);
    }
  }
  // Most rows are no cipher text under their key.
  EXPECT_GT(refused, static_cast<int>(vectors_.size()));
}

}  // namespace
