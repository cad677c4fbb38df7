#include "commands/crypto_commands.h"

#include <utility>
#include <vector>

#include "commands/command_form.h"
#include "commands/parameter_text.h"
#include "host/handler_helpers.h"
#include "host/messages.h"
#include "platform/message_pump.h"
#include "transport/charset_converter.h"

namespace {

// The plugin's re-encoding: the charset converter over the stream
// component, silent on failure (an empty result is the only sign of it).
class StreamRecoder final : public CharsetRecoder {
 public:
  TextValue Recode(std::string_view text, const char* sourceCharset, const char* targetCharset) override {
    return AsText(CharsetConverter(AsBytes(text), sourceCharset, targetCharset));
  }
};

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

}  // namespace

char* KESTU_STDCALL EncryptionCommand(const char* parameterText, char* resultBuffer) {
  TextValue plain, key;
  if (!ReadTextAndKey(parameterText, plain, key)) return resultBuffer;
  StreamRecoder recoder;
  CommandFormResult form = EncryptCommandForm(plain, key, recoder);
  return DeliverResult(form.text, resultBuffer, form.trimming);
}

char* KESTU_STDCALL DecryptionCommand(const char* parameterText, char* resultBuffer) {
  TextValue cipherText, key;
  if (!ReadTextAndKey(parameterText, cipherText, key)) return resultBuffer;
  // The host's window messages are handled while the decoder works.
  StreamRecoder recoder;
  CommandFormResult form = DecryptCommandForm(cipherText, key, recoder, platform::DispatchWaitingMessages);
  return DeliverResult(form.text, resultBuffer, form.trimming);
}
