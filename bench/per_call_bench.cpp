// One text a call, as a server answers one script at a time: nanoseconds
// per call of the library's one-shot calls (the same key every time) and
// key-context calls, command form, UTF-8, both directions, beside OpenSSL
// code that does the same work the way a user would write it (below), for
// texts of 16, 70 and 400 characters, Chinese and ASCII mixed. Both sides
// return a fresh std::string, as a user's function would. The library is
// reached through its C interface only.
//   per_call_bench [ROUNDS]   samples per figure, the fastest kept (default 30)
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "kestu_cipher/kestu_cipher.h"

namespace {

using Clock = std::chrono::steady_clock;

// ASCII, so that its GBK bytes are the bytes given (what OpenSSL digests).
const std::string kKey = "kestu-server-key";
const std::size_t kLengths[] = {16, 70, 400};

// The first `characters` characters of a mixed text, repeated as needed.
std::string MixedText(std::size_t characters) {
  const std::string pattern =
      "机器码:BFEBFBFF000906EA;摘要:软件授权校验通过，有效期至2025-12-31;卡号:ABCD-1234;";
  std::string text;
  for (std::size_t i = 0, taken = 0; taken < characters; ++taken) {
    const auto lead = static_cast<unsigned char>(pattern[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    text.append(pattern, i, length);
    i = (i + length) % pattern.size();
  }
  return text;
}

// ----- the library, as a C++ user of its C interface calls it -----

std::string Checked(kestu_cipher_status status, std::string result, std::size_t length) {
  if (status != KESTU_CIPHER_OK) {
    std::printf("the library failed: %s\n", kestu_cipher_status_text(status));
    std::exit(1);
  }
  result.resize(length);
  return result;
}

std::string LibraryEncrypt(const std::string& text) {
  std::string result(
      kestu_cipher_encrypt_bound(KESTU_CIPHER_FORM_COMMAND, KESTU_CIPHER_ENCODING_UTF8, text.size()), '\0');
  std::size_t length = 0;
  const kestu_cipher_status status =
      kestu_cipher_encrypt(KESTU_CIPHER_FORM_COMMAND, KESTU_CIPHER_ENCODING_UTF8, text.data(), text.size(),
                           kKey.data(), kKey.size(), result.data(), result.size(), &length);
  return Checked(status, std::move(result), length);
}

std::string LibraryDecrypt(const std::string& cipherText) {
  std::string result(
      kestu_cipher_decrypt_bound(KESTU_CIPHER_FORM_COMMAND, KESTU_CIPHER_ENCODING_UTF8, cipherText.size()),
      '\0');
  std::size_t length = 0;
  const kestu_cipher_status status = kestu_cipher_decrypt(
      KESTU_CIPHER_FORM_COMMAND, KESTU_CIPHER_ENCODING_UTF8, cipherText.data(), cipherText.size(),
      kKey.data(), kKey.size(), result.data(), result.size(), &length);
  return Checked(status, std::move(result), length);
}

std::string KeyEncrypt(const kestu_cipher_key* key, const std::string& text) {
  std::string result(
      kestu_cipher_encrypt_bound(KESTU_CIPHER_FORM_COMMAND, KESTU_CIPHER_ENCODING_UTF8, text.size()), '\0');
  std::size_t length = 0;
  const kestu_cipher_status status =
      kestu_cipher_key_encrypt(key, KESTU_CIPHER_FORM_COMMAND, KESTU_CIPHER_FLAG_NONE, text.data(),
                               text.size(), result.data(), result.size(), &length, nullptr);
  return Checked(status, std::move(result), length);
}

std::string KeyDecrypt(const kestu_cipher_key* key, const std::string& cipherText) {
  std::string result(
      kestu_cipher_decrypt_bound(KESTU_CIPHER_FORM_COMMAND, KESTU_CIPHER_ENCODING_UTF8, cipherText.size()),
      '\0');
  std::size_t length = 0;
  const kestu_cipher_status status =
      kestu_cipher_key_decrypt(key, KESTU_CIPHER_FORM_COMMAND, KESTU_CIPHER_FLAG_NONE, cipherText.data(),
                               cipherText.size(), result.data(), result.size(), &length, nullptr);
  return Checked(status, std::move(result), length);
}

// ----- the same work in OpenSSL, as a user writes it -----

struct OpenSsl {
  EVP_MD* md5;
  EVP_CIPHER* desEcb;
};

// Loaded and fetched once.
OpenSsl LoadOpenSsl() {
  if (!OSSL_PROVIDER_load(nullptr, "legacy") || !OSSL_PROVIDER_load(nullptr, "default")) {
    std::printf("OpenSSL's legacy provider is not available\n");
    std::exit(1);
  }
  OpenSsl openSsl{EVP_MD_fetch(nullptr, "MD5", nullptr), EVP_CIPHER_fetch(nullptr, "DES-ECB", nullptr)};
  if (!openSsl.md5 || !openSsl.desEcb) {
    std::printf("OpenSSL has no MD5 or DES-ECB here\n");
    std::exit(1);
  }
  return openSsl;
}

// The DES key: the first 8 hexadecimal digits of the MD5 of the key's GBK
// bytes.
std::string DesKey(const OpenSsl& openSsl, const std::string& key) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digestLength = 0;
  EVP_Digest(key.data(), key.size(), digest, &digestLength, openSsl.md5, nullptr);
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  for (int i = 0; i < 4; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}

// DES-ECB with PKCS #5 padding; false when the padding is wrong.
bool DesEcb(const OpenSsl& openSsl, const std::string& key, const std::string& in, bool encrypt,
            std::string& out) {
  EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
  const auto* desKey = reinterpret_cast<const unsigned char*>(key.data());
  out.resize(in.size() + 8);
  int length = 0, last = 0;
  const bool ok =
      EVP_CipherInit_ex2(context, openSsl.desEcb, desKey, nullptr, encrypt ? 1 : 0, nullptr) &&
      EVP_CipherUpdate(context, reinterpret_cast<unsigned char*>(out.data()), &length,
                       reinterpret_cast<const unsigned char*>(in.data()), static_cast<int>(in.size())) &&
      EVP_CipherFinal_ex(context, reinterpret_cast<unsigned char*>(out.data()) + length, &last);
  EVP_CIPHER_CTX_free(context);
  out.resize(ok ? static_cast<std::size_t>(length + last) : 0);
  return ok;
}

// The three characters of Base64 that the command form escapes (undone in
// either case).
struct Escape {
  char plain;
  const char* escaped;
};
const Escape kEscapes[] = {{'+', "%2B"}, {'/', "%2F"}, {'=', "%3D"}};

std::string OpenSslEncrypt(const OpenSsl& openSsl, const std::string& text) {
  const std::string plain = "\xEF\xBB\xBF" + text;
  std::string cipher;
  DesEcb(openSsl, DesKey(openSsl, kKey), plain, true, cipher);
  std::string base64(4 * ((cipher.size() + 2) / 3) + 1, '\0');
  const int length =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data()),
                      reinterpret_cast<const unsigned char*>(cipher.data()), static_cast<int>(cipher.size()));
  base64.resize(static_cast<std::size_t>(length));
  std::string escaped;
  escaped.reserve(base64.size() + base64.size() / 2);
  for (char c : base64) {
    const Escape* escape =
        std::find_if(std::begin(kEscapes), std::end(kEscapes), [c](const Escape& e) { return e.plain == c; });
    if (escape != std::end(kEscapes))
      escaped += escape->escaped;
    else
      escaped += c;
  }
  return escaped;
}

// Empty when the cipher text does not decrypt to a marked text.
std::string OpenSslDecrypt(const OpenSsl& openSsl, const std::string& cipherText) {
  std::string base64;
  base64.reserve(cipherText.size());
  for (std::size_t i = 0; i < cipherText.size(); ++i) {
    const Escape* escape = std::end(kEscapes);
    if (cipherText[i] == '%' && i + 2 < cipherText.size())
      escape = std::find_if(std::begin(kEscapes), std::end(kEscapes), [&](const Escape& e) {
        return cipherText[i + 1] == e.escaped[1] && std::toupper(cipherText[i + 2]) == e.escaped[2];
      });
    if (escape != std::end(kEscapes)) {
      base64 += escape->plain;
      i += 2;
    } else {
      base64 += cipherText[i];
    }
  }
  std::string cipher(base64.size() / 4 * 3, '\0');
  const int decoded =
      EVP_DecodeBlock(reinterpret_cast<unsigned char*>(cipher.data()),
                      reinterpret_cast<const unsigned char*>(base64.data()), static_cast<int>(base64.size()));
  if (decoded < 0) return {};
  // EVP_DecodeBlock counts the bytes the padding characters stand for.
  const std::size_t padding = base64.ends_with("==") ? 2 : base64.ends_with("=") ? 1 : 0;
  cipher.resize(static_cast<std::size_t>(decoded) - padding);
  std::string plain;
  if (!DesEcb(openSsl, DesKey(openSsl, kKey), cipher, false, plain) || !plain.starts_with("\xEF\xBB\xBF"))
    return {};
  return plain.substr(3);
}

// ----- timing -----

// Nanoseconds of one call: repeated for about 0.2 ms a sample.
double Sample(const std::function<void()>& call) {
  std::size_t calls = 0;
  const Clock::time_point start = Clock::now();
  std::chrono::duration<double, std::nano> elapsed{};
  do {
    for (int i = 0; i < 4; ++i) call();
    calls += 4;
    elapsed = Clock::now() - start;
  } while (elapsed.count() < 2e5);
  return elapsed.count() / static_cast<double>(calls);
}

// The fastest of `rounds` samples of each call, the calls taking turns so
// that the machine's other load falls on all of them alike.
std::vector<double> Fastest(const std::vector<std::function<void()>>& calls, int rounds) {
  std::vector<double> best(calls.size(), 1e300);
  for (int round = 0; round < rounds; ++round)
    for (std::size_t i = 0; i < calls.size(); ++i) best[i] = std::min(best[i], Sample(calls[i]));
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
  const OpenSsl openSsl = LoadOpenSsl();
  kestu_cipher_key* key = nullptr;
  if (kestu_cipher_key_new(KESTU_CIPHER_ENCODING_UTF8, kKey.data(), kKey.size(), &key, nullptr) !=
      KESTU_CIPHER_OK) {
    std::printf("kestu_cipher_key_new failed\n");
    return 1;
  }

  std::printf("Per call, command form, UTF-8, ns (fastest of %d samples); library %s; OpenSSL %s\n", rounds,
              kestu_cipher_version(), OpenSSL_version(OPENSSL_VERSION));
  std::printf("%10s  %-24s %12s %12s %8s\n", "characters", "call", "library ns", "OpenSSL ns", "ratio");
  for (std::size_t characters : kLengths) {
    const std::string text = MixedText(characters);
    const std::string cipherText = LibraryEncrypt(text);
    // Both sides must do the same work: the same bytes each way.
    if (OpenSslEncrypt(openSsl, text) != cipherText || KeyEncrypt(key, text) != cipherText ||
        OpenSslDecrypt(openSsl, cipherText) != text || LibraryDecrypt(cipherText) != text ||
        KeyDecrypt(key, cipherText) != text) {
      std::printf("the library and the OpenSSL code disagree on the %zu-character text\n", characters);
      return 1;
    }
    std::string sink;
    const std::vector<double> ns = Fastest({
                                               [&] { sink = LibraryEncrypt(text); },
                                               [&] { sink = KeyEncrypt(key, text); },
                                               [&] { sink = OpenSslEncrypt(openSsl, text); },
                                               [&] { sink = LibraryDecrypt(cipherText); },
                                               [&] { sink = KeyDecrypt(key, cipherText); },
                                               [&] { sink = OpenSslDecrypt(openSsl, cipherText); },
                                           },
                                           rounds);
    const struct {
      const char* call;
      double library, openSsl;
    } rows[] = {
        {"kestu_cipher_encrypt", ns[0], ns[2]},
        {"kestu_cipher_key_encrypt", ns[1], ns[2]},
        {"kestu_cipher_decrypt", ns[3], ns[5]},
        {"kestu_cipher_key_decrypt", ns[4], ns[5]},
    };
    for (const auto& row : rows)
      std::printf("%10zu  %-24s %12.0f %12.0f %8.2f\n", characters, row.call, row.library, row.openSsl,
                  row.library / row.openSsl);
  }
  kestu_cipher_key_free(key);
  return 0;
}
