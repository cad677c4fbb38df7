#include "commands/command_form.h"

#include <algorithm>

#include "cipher/text_cipher.h"
#include "commands/percent_escape.h"

namespace {

// GBK is named "GBK" for the texts a script hands in and "gbk" for the
// deciphered text handed back. The stream component reads both alike; the
// two spellings are passed on purpose, so that the component sees exactly
// the calls it has always seen from the plugin.
constexpr char kScriptGbk[] = "GBK";
constexpr char kResultGbk[] = "gbk";
constexpr char kUtf8[] = "utf-8";

}  // namespace

CommandFormResult EncryptCommandForm(std::string_view text, std::string_view key, CharsetRecoder& recoder) {
  CommandFormResult form;
  // The cipher runs on UTF-8 behind its byte-order mark, as the stream
  // writes it: for the empty text too, which enciphers the mark alone.
  const TextValue marked = recoder.Recode(text, kScriptGbk, kUtf8);
  // A text the converter lost (the plugin's stream component missing or
  // failing) is not enciphered as the empty text: the empty result tells the
  // script that it failed. An empty text (",key") still goes on, whatever
  // the conversion gave.
  if (!text.empty() && marked.empty()) return form;
  form.text = PercentEscape(EncryptText(marked, key));
  form.trimming = Trimming::kKeepSpaces;
  return form;
}

CommandFormResult DecryptCommandForm(std::string_view cipherText, std::string_view key,
                                     CharsetRecoder& recoder, Base64GroupAction afterEachGroup) {
  CommandFormResult form;
  TextValue base64 = recoder.Recode(cipherText, kUtf8, kScriptGbk);
  // Characters the conversion could not carry came out as "?": none is Base64.
  base64.erase(std::remove(base64.begin(), base64.end(), '?'), base64.end());
  form.text = recoder.Recode(DecryptText(base64, key, afterEachGroup), kUtf8, kResultGbk);
  form.trimming = Trimming::kTrimSpaces;
  return form;
}
