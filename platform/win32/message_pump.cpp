#include "platform/message_pump.h"

#include <windows.h>

namespace platform {

void DispatchWaitingMessages() {
  MSG msg;
  // Look first without removing, so that a quit message stays queued.
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
    if (msg.message == WM_QUIT) return;
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) return;
    if (msg.message == WM_QUIT) {
      // Something slipped ahead of the message we looked at; put it back.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

}  // namespace platform
