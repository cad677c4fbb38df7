/*
 * Passes message boxes and process exit on to Windows, with style bits and exit code unchanged.
 */
#include "platform/message_box.h"

#include <windows.h>

namespace platform {

int ShowMessageBox(const char* text, const char* caption, unsigned style) {
  return MessageBoxA(nullptr, text, caption, style);
}

void EndProcess(unsigned exitCode) { ExitProcess(exitCode); }

}  // namespace platform
