#include "commands/crypto_commands.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "cipher/text_cipher.h"
#include "commands/parameter_text.h"
#include "commands/percent_escape.h"
#include "host/handler_helpers.h"
#include "host/messages.h"
#include "transport/charset_converter.h"

namespace {

// The script's (a, b) as pieces 1 and 2; false, after the notice, when the
// parameter text holds fewer than two pieces.
bool ReadTextAndKey(const char* parameterText, TextValue& text, TextValue& key) {
  std::vector<TextValue> pieces = SplitParameterText(ReadParameterText(parameterText));
  if (pieces.size() < 2) {
    ShowNotice(messages::kParameterNotice);
    return false;
  }
  text = std::move(pieces[0]);
  key = std::move(pieces[1]);
  return true;
}

TextValue Convert(std::string_view text, const char* sourceCharset, const char* targetCharset) {
  return AsText(CharsetConverter(AsBytes(text), sourceCharset, targetCharset));
}

}  // namespace

char* KESTU_STDCALL EncryptionCommand(const char* parameterText, char* resultBuffer) {
  TextValue plain, key;
  if (!ReadTextAndKey(parameterText, plain, key)) return resultBuffer;
  // The cipher works on UTF-8 with its byte-order mark, as the stream writes it.
  TextValue utf8 = Convert(plain, "GBK", "utf-8");
  // A text the stream component lost (missing or failing) is not enciphered
  // as the empty text: the empty result and 0 tell the script it failed.
  // An empty text (",key") still goes on, whatever the conversion gave.
  if (!plain.empty() && utf8.empty()) return DeliverResult(utf8, resultBuffer, false);
  TextValue escaped = PercentEscape(EncryptText(utf8, key));
  return DeliverResult(escaped, resultBuffer, false);
}

char* KESTU_STDCALL DecryptionCommand(const char* parameterText, char* resultBuffer) {
  TextValue cipherText, key;
  if (!ReadTextAndKey(parameterText, cipherText, key)) return resultBuffer;
  TextValue base64 = Convert(cipherText, "utf-8", "GBK");
  // Characters the conversion could not carry came out as "?": none is Base64.
  base64.erase(std::remove(base64.begin(), base64.end(), '?'), base64.end());
  TextValue plain = Convert(DecryptText(base64, key), "utf-8", "gbk");
  return DeliverResult(plain, resultBuffer, true);
}
