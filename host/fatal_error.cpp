#include "host/fatal_error.h"

#include <cstdio>
#include <cstring>

#include "host/messages.h"
#include "platform/message_box.h"

namespace {

// Appends text to out while room is left; out stays NUL-terminated.
struct ReportWriter {
  char* out;
  std::size_t capacity;
  std::size_t length = 0;

  void Append(const char* text) {
    while (*text && length + 1 < capacity) out[length++] = *text++;
    if (capacity) out[length] = '\0';
  }
};

bool FatalExitHasStarted = false;

}  // namespace

bool FatalExitStarted() { return FatalExitHasStarted; }

std::size_t BuildFatalReport(int code, const char* message, char* out, std::size_t capacity) {
  ReportWriter report{out, capacity};
  report.Append(messages::kErrorHeading);
  report.Append("\r\n\r\n");
  if (code != 0) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", code);
    report.Append(messages::kErrorCodeLabel);
    report.Append(digits);
    report.Append("\r\n\r\n");
  }
  if (message && *message) {
    report.Append(messages::kErrorMessageLabel);
    report.Append(message);
    report.Append("\r\n");
  }
  return report.length;
}

void ReportFatalError(int code, const char* message) {
  // Built on the stack: this also runs when memory is exhausted.
  char report[1024];
  BuildFatalReport(code, message, report, sizeof report);
  platform::ShowMessageBox(report, messages::kErrorCaption, platform::kBoxOk | platform::kBoxIconError);
  FatalExitHasStarted = true;
  platform::EndProcess(0xFFFFFFFFu);
}

void ReportIndexFailure(IndexFailure failure) {
  if (failure == IndexFailure::kBelowFirst) ReportFatalError(4, messages::kIndexBelowFirst);
  ReportFatalError(1, messages::kIndexBeyondLast);
}

void ReportAllocationFailure(std::size_t bytes) {
  // The message's "%d" stands for the byte count; counts above 2^31 are
  // still written as the unsigned number that was requested.
  const char* format = messages::kAllocationFailed;
  const char* mark = std::strstr(format, "%d");
  char message[128];
  std::snprintf(message, sizeof message, "%.*s%zu%s", static_cast<int>(mark - format), format, bytes,
                mark + 2);
  ReportFatalError(0, message);
}
