// The notice box for unusable parameters: caption "信息：", the message, one
// OK button, no icon, and task-modal: while it is shown the calling thread's
// other windows are disabled.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <string>

#include "host/handler_helpers.h"
#include "host/messages.h"
#include "tools/box-watcher/box_watcher.h"

namespace {

// "信息："
constexpr char kCaption[] = "\xD0\xC5\xCF\xA2\xA3\xBA";
// "按键无法正常接收参数#3861"
constexpr char kMessage[] =
    "\xB0\xB4\xBC\xFC\xCE\xDE\xB7\xA8\xD5\xFD\xB3\xA3\xBD\xD3\xCA\xD5\xB2\xCE\xCA\xFD#3861";

TEST(ShowNotice, IsATaskModalOkBoxWithoutIcon) {
  // A window of this thread, as the host's own window would be.
  HWND hostWindow = CreateWindowExA(0, "STATIC", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                                    nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(hostWindow, nullptr);
  ASSERT_TRUE(IsWindowEnabled(hostWindow));

  SeenBox seen;
  std::atomic<int> boxes{0};
  std::atomic<bool> hostEnabledDuringBox{true};
  {
    BoxWatcher watcher(GetCurrentProcessId(), [&](const SeenBox& box) {
      if (boxes++ == 0) seen = box;
      hostEnabledDuringBox = IsWindowEnabled(hostWindow) != FALSE;
    });
    ShowNotice(messages::kParameterNotice);
  }
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(seen.caption, kCaption);
  EXPECT_EQ(seen.text, kMessage);
  EXPECT_FALSE(seen.showsIcon);
  EXPECT_EQ(seen.buttonCount, 1);
  EXPECT_FALSE(hostEnabledDuringBox) << "task-modal: the thread's windows are disabled";
  EXPECT_TRUE(IsWindowEnabled(hostWindow)) << "and enabled again afterwards";
  DestroyWindow(hostWindow);
}

}  // namespace
