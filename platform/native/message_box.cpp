// Native stand-ins for the message box seam: the portable code's tests run
// on the build machine, where a box becomes a line on standard error.
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "platform/message_box.h"

namespace platform {

int ShowMessageBox(const char* text, const char* caption, unsigned style) {
  std::fprintf(stderr, "[box %#x] %s\n%s\n", style, caption, text);
  std::fflush(stderr);
  return 1;  // IDOK
}

void EndProcess(unsigned exitCode) {
  std::fflush(nullptr);
  _exit(static_cast<int>(exitCode & 0xFF));
}

}  // namespace platform
