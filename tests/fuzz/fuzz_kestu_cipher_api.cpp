// The server-side C API on any text and key: no call crashes or overruns;
// the batch calls give what the one-text calls give, text for text; a
// cipher text the strict reading takes reads the same leniently, trimmed or
// not; whatever encrypts decrypts strictly to exactly the text, in both
// forms and encodings, and trimmed (command form) to the text as the
// plugin's trimming leaves it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "host/trim_spaces.h"
#include "kestu_cipher/kestu_cipher.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

// A UTF-8 text without the spaces (ASCII and U+3000, the full-width space)
// at both ends: what the plugin's trimming of its GBK leaves, read back.
std::string_view TrimmedUtf8(std::string_view text) {
  constexpr std::string_view kFullWidth = "\xE3\x80\x80";
  for (;;) {
    if (!text.empty() && text.front() == ' ')
      text.remove_prefix(1);
    else if (text.substr(0, 3) == kFullWidth)
      text.remove_prefix(3);
    else if (!text.empty() && text.back() == ' ')
      text.remove_suffix(1);
    else if (text.size() >= 3 && text.substr(text.size() - 3) == kFullWidth)
      text.remove_suffix(3);
    else
      return text;
  }
}

struct Outcome {
  kestu_cipher_status status;
  std::string text;
};

Outcome One(bool encrypt, const kestu_cipher_key* key, kestu_cipher_form form, kestu_cipher_flags flags,
            std::string_view text) {
  auto call = encrypt ? kestu_cipher_key_encrypt : kestu_cipher_key_decrypt;
  std::size_t length = 0;
  kestu_cipher_detail detail{};
  kestu_cipher_status status = call(key, form, flags, text.data(), text.size(), nullptr, 0, &length, &detail);
  if (status != KESTU_CIPHER_ERROR_OUTPUT_TOO_SMALL) return {status, {}};
  // Exactly the length asked for plus its NUL: any overrun shows under ASan.
  std::vector<char> out(length + 1);
  status = call(key, form, flags, text.data(), text.size(), out.data(), out.size(), &length, &detail);
  Require(status != KESTU_CIPHER_OK || length + 1 == out.size());
  return {status, status == KESTU_CIPHER_OK ? std::string(out.data(), length) : std::string()};
}

std::vector<Outcome> Batch(bool encrypt, const kestu_cipher_key* key, kestu_cipher_form form,
                           kestu_cipher_flags flags, const std::vector<std::string_view>& texts) {
  auto call = encrypt ? kestu_cipher_key_encrypt_batch : kestu_cipher_key_decrypt_batch;
  std::vector<kestu_cipher_span> spans;
  for (std::string_view text : texts) spans.push_back({text.data(), text.size()});
  std::vector<kestu_cipher_result> results(texts.size());
  std::size_t length = 0;
  kestu_cipher_status status =
      call(key, form, flags, spans.data(), spans.size(), nullptr, 0, &length, results.data());
  std::vector<char> out(length);
  if (status == KESTU_CIPHER_ERROR_OUTPUT_TOO_SMALL)
    status =
        call(key, form, flags, spans.data(), spans.size(), out.data(), out.size(), &length, results.data());
  Require(status == KESTU_CIPHER_OK);
  std::vector<Outcome> outcomes;
  for (const kestu_cipher_result& r : results)
    outcomes.push_back({r.status, r.status == KESTU_CIPHER_OK ? std::string(out.data() + r.offset, r.length)
                                                              : std::string()});
  return outcomes;
}

}  // namespace

// Input: a byte of settings, a byte of key length, the key, then the texts
// separated by line feeds.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const unsigned settings = data[0];
  const auto form = (settings & 1) ? KESTU_CIPHER_FORM_RAW : KESTU_CIPHER_FORM_COMMAND;
  const auto encoding = (settings & 2) ? KESTU_CIPHER_ENCODING_GBK : KESTU_CIPHER_ENCODING_UTF8;
  const kestu_cipher_flags escape = (settings & 4) ? KESTU_CIPHER_FLAG_NO_ESCAPE : KESTU_CIPHER_FLAG_NONE;
  const std::size_t keyLength = std::min<std::size_t>(data[1] % 32, size - 2);
  const std::string_view key(reinterpret_cast<const char*>(data) + 2, keyLength);
  const std::string_view rest(reinterpret_cast<const char*>(data) + 2 + keyLength, size - 2 - keyLength);

  kestu_cipher_key* made = nullptr;
  kestu_cipher_detail detail{};
  if (kestu_cipher_key_new(encoding, key.data(), key.size(), &made, &detail) != KESTU_CIPHER_OK) {
    Require(made == nullptr && detail.input == KESTU_CIPHER_INPUT_KEY && detail.offset <= key.size());
    return 0;
  }

  std::vector<std::string_view> texts;
  for (std::size_t start = 0;;) {
    const std::size_t end = rest.find('\n', start);
    texts.push_back(rest.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }

  // Every text as plain text and as a cipher text.
  const std::vector<Outcome> encrypted = Batch(true, made, form, escape, texts);
  const std::vector<Outcome> strict = Batch(false, made, form, KESTU_CIPHER_FLAG_NONE, texts);
  const std::vector<Outcome> lenient = Batch(false, made, form, KESTU_CIPHER_FLAG_LENIENT, texts);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const Outcome oneEncrypted = One(true, made, form, escape, texts[i]);
    Require(oneEncrypted.status == encrypted[i].status && oneEncrypted.text == encrypted[i].text);
    const Outcome oneStrict = One(false, made, form, KESTU_CIPHER_FLAG_NONE, texts[i]);
    Require(oneStrict.status == strict[i].status && oneStrict.text == strict[i].text);
    const Outcome oneLenient = One(false, made, form, KESTU_CIPHER_FLAG_LENIENT, texts[i]);
    Require(oneLenient.status == lenient[i].status && oneLenient.text == lenient[i].text);
    if (strict[i].status == KESTU_CIPHER_OK)
      Require(lenient[i].status == KESTU_CIPHER_OK && lenient[i].text == strict[i].text);

    if (encrypted[i].status != KESTU_CIPHER_OK) continue;
    const Outcome back = One(false, made, form, KESTU_CIPHER_FLAG_NONE, encrypted[i].text);
    Require(back.status == KESTU_CIPHER_OK && back.text == texts[i]);
    if (form == KESTU_CIPHER_FORM_RAW) continue;
    const Outcome trimmed = One(false, made, form, KESTU_CIPHER_FLAG_TRIM, encrypted[i].text);
    Require(trimmed.status == KESTU_CIPHER_OK);
    Require(trimmed.text == (encoding == KESTU_CIPHER_ENCODING_GBK ? TrimSpaces(texts[i])
                                                                   : std::string(TrimmedUtf8(texts[i]))));
    const Outcome asThePlugin =
        One(false, made, form, KESTU_CIPHER_FLAG_TRIM | KESTU_CIPHER_FLAG_LENIENT, encrypted[i].text);
    Require(asThePlugin.status == KESTU_CIPHER_OK && asThePlugin.text == trimmed.text);
  }
  kestu_cipher_key_free(made);
  return 0;
}
