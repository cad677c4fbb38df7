// How often a wrong key gets through the strict reading: random keys tried
// on cipher texts of one key. In the command form the byte-order mark and
// the padding must both come out right (about 2^-32 together), so none of
// many keys passes; in the raw form the padding alone (about 1 in 255) and
// then the deciphered bytes' being GBK text without a zero byte decide. The
// rates measured are printed for the documentation.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "key_calls.h"
#include "kestu_cipher/kestu_cipher.h"

namespace {

constexpr int kTries = 200000;

struct Tally {
  int accepted = 0;
};

std::string RandomKey(std::mt19937& random) {
  static const char kDigits[] = "0123456789abcdef";
  std::string key(12, '0');
  for (char& c : key) c = kDigits[random() % 16];
  return key;
}

// Deciphers `cipherText` under kTries random keys; how many gave a text.
int Accepted(kestu_cipher_form form, const std::string& cipherText, std::mt19937& random) {
  int accepted = 0;
  for (int i = 0; i < kTries; ++i) {
    const std::string keyText = RandomKey(random);
    kestu_cipher_key* key = nullptr;
    if (kestu_cipher_key_new(KESTU_CIPHER_ENCODING_GBK, keyText.data(), keyText.size(), &key, nullptr) !=
        KESTU_CIPHER_OK)
      continue;
    if (key_calls::Decrypt(key, form, KESTU_CIPHER_FLAG_NONE, cipherText).status == KESTU_CIPHER_OK)
      ++accepted;
    kestu_cipher_key_free(key);
  }
  return accepted;
}

std::string CipherText(kestu_cipher_form form, const std::string& text) {
  kestu_cipher_key* key = nullptr;
  EXPECT_EQ(kestu_cipher_key_new(KESTU_CIPHER_ENCODING_GBK, "server-key", 10, &key, nullptr),
            KESTU_CIPHER_OK);
  const std::string cipherText = key_calls::Encrypt(key, form, KESTU_CIPHER_FLAG_NONE, text).text;
  kestu_cipher_key_free(key);
  return cipherText;
}

TEST(WrongKeys, TheCommandFormRefusesEveryOne) {
  std::mt19937 random(20260101);
  for (const std::string& text : {std::string("C"), std::string(""), std::string("order 1024 shipped")}) {
    const int accepted =
        Accepted(KESTU_CIPHER_FORM_COMMAND, CipherText(KESTU_CIPHER_FORM_COMMAND, text), random);
    std::printf("command form, %zu-byte text: %d of %d wrong keys accepted\n", text.size(), accepted, kTries);
    EXPECT_EQ(accepted, 0) << text;
  }
}

TEST(WrongKeys, TheRawFormRefusesMostAndTheRateIsPrinted) {
  std::mt19937 random(20260102);
  // One block and three blocks: each further block of random bytes must
  // also pass as GBK text.
  for (const std::string& text : {std::string("abc"), std::string("a longer text of 23 byte")}) {
    const int accepted = Accepted(KESTU_CIPHER_FORM_RAW, CipherText(KESTU_CIPHER_FORM_RAW, text), random);
    std::printf("raw form, %zu-byte text: %d of %d wrong keys accepted (1 in %.0f)\n", text.size(), accepted,
                kTries, accepted > 0 ? static_cast<double>(kTries) / accepted : 0.0);
    // The padding alone lets about 1 in 255 through; the text checks refuse more.
    EXPECT_LT(accepted, kTries / 255) << text;
  }
}

}  // namespace
