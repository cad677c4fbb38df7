#include "commands/date_command.h"

#include <cstdio>

#include "host/handler_helpers.h"

TextValue FormatDateText(const platform::LocalTime& time) {
  char text[80];
  int length = std::snprintf(text, sizeof text, "%d-%d-%d %d:%d:%d", time.year, time.month, time.day,
                             time.hour, time.minute, time.second);
  return TextValue(text, static_cast<std::size_t>(length));
}

extern "C" char* KESTU_STDCALL Orvak_GetDate(const char*, char* resultBuffer) {
  // One clock reading, so the six fields always belong to one moment.
  return DeliverResult(FormatDateText(platform::ReadLocalClock()), resultBuffer, Trimming::kTrimSpaces);
}
