/*
 * Carries texts between the host's buffers and the command handlers, and shows their notices.
 */
#include "host/handler_helpers.h"

#include <cstring>

#include "host/messages.h"
#include "platform/message_box.h"

TextValue ReadParameterText(const char* parameterText) { return TextValue(ViewText(parameterText)); }

char* DeliverResult(std::string_view result, char* resultBuffer, Trimming trimming) {
  result = result.substr(0, result.find('\0'));
  TextValue trimmed;
  std::string_view delivered = result;
  if (trimming == Trimming::kTrimSpaces) {
    // trimmed owns the bytes that delivered views, so it has to live until the copy below is done.
    trimmed = TrimSpaces(result);
    delivered = trimmed;
  }
  std::memcpy(resultBuffer, delivered.data(), delivered.size());
  resultBuffer[delivered.size()] = '\0';
  // Tests the text before trimming: a result that trimming empties still returns the buffer, which
  // then holds just the NUL.
  return result.empty() ? nullptr : resultBuffer;
}

void ShowNotice(const char* message) {
  platform::ShowMessageBox(message, messages::kNoticeCaption, platform::kBoxOk | platform::kBoxTaskModal);
}
