/*
 * Runs the plugin's command and raw forms on the host, with iconv doing the character conversions.
 * The command functions hand a fresh recoder to the plugin's form code, which calls back into it
 * whenever a text must change charset. The raw functions go straight to the text cipher, with no
 * recoder and no trimming.
 */
#include "tests/support/plugin-oracle/plugin_oracle.h"

#include <iconv.h>

#include "cipher/text_cipher.h"
#include "commands/charset_recoder.h"
#include "commands/command_form.h"
#include "host/trim_spaces.h"

namespace plugin_oracle {

namespace {

std::string Convert(const char* to, const char* from, std::string_view text) {
  iconv_t descriptor = iconv_open(to, from);
  if (descriptor == reinterpret_cast<iconv_t>(-1)) return {};
  // Ample for both directions: a two-byte GBK character takes three bytes in UTF-8.
  std::string in(text), out(4 * text.size() + 16, '\0');
  char* inPtr = in.data();
  char* outPtr = out.data();
  std::size_t inLeft = in.size(), outLeft = out.size();
  const std::size_t done = iconv(descriptor, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(descriptor);
  // An invalid or cut-short sequence discards the whole result, even the part already converted.
  if (done == static_cast<std::size_t>(-1)) return {};
  out.resize(out.size() - outLeft);
  return out;
}

// The stream component's reading and writing, for texts that GBK holds: UTF-8
// written behind the mark, a mark read skipped.
class Cp936Recoder final : public CharsetRecoder {
 public:
  // The target alone picks the direction: anything but exactly "utf-8" is taken as a request for
  // GBK. A text that fails to convert to UTF-8 still comes back as the bare mark.
  TextValue Recode(std::string_view text, const char*, const char* targetCharset) override {
    if (std::string_view(targetCharset) == "utf-8") return "\xEF\xBB\xBF" + GbkToUtf8(text);
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    const std::string gbk = Utf8ToGbk(text);
    // The GBK result ends before its first zero byte; without one, find gives npos and all of it
    // is kept.
    return gbk.substr(0, gbk.find('\0'));
  }
};

}  // namespace

std::string GbkToUtf8(std::string_view gbk) { return Convert("UTF-8", "CP936", gbk); }
std::string Utf8ToGbk(std::string_view utf8) { return Convert("CP936", "UTF-8", utf8); }

std::string EncryptCommand(std::string_view text, std::string_view key) {
  Cp936Recoder recoder;
  return EncryptCommandForm(text, key, recoder).text;
}

std::string DecryptCommand(std::string_view cipherText, std::string_view key) {
  Cp936Recoder recoder;
  const CommandFormResult form = DecryptCommandForm(cipherText, key, recoder, nullptr);
  // The form code only reports whether spaces are to be trimmed, so the trimming is done here.
  return form.trimming == Trimming::kTrimSpaces ? TrimSpaces(form.text) : form.text;
}

std::string Trim(std::string_view gbk) { return TrimSpaces(gbk); }

std::string EncryptRaw(std::string_view text, std::string_view key) { return EncryptText(text, key); }
std::string DecryptRaw(std::string_view cipherText, std::string_view key) {
  return DecryptText(cipherText, key);
}

}  // namespace plugin_oracle
