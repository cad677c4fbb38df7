#pragma once
// One command handler call as the host makes it, into a result buffer
// prefilled with a guard byte, every message box it shows recorded and
// closed with OK, so a test sees exactly what was written and shown.
// Programs using it link kestu_box_watcher.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "tests/win32/plugin_under_test.h"
#include "tools/plugin-host/box_watcher.h"

namespace plugin_under_test {

inline constexpr char kFill = '\x5A';

struct CallResult {
  char* returned = nullptr;
  bool returnedBuffer = false;  // the result buffer's address (else it must be null)
  bool returnedOther = false;   // neither the address nor null
  std::string delivered;        // the bytes before the first NUL
  bool untouched = false;       // the buffer still holds only the fill
  bool nothingPastNul = false;  // nothing written after the NUL
  std::vector<SeenBox> boxes;
  double seconds = 0;  // the handler's own time, without the box watcher's

  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const SeenBox& box : boxes) texts.push_back(box.text);
    return texts;
  }
};

// A null parameterText passes a null address.
inline CallResult CallWatchingBoxes(Handler handler, const char* parameterText, std::size_t bufferSize) {
  std::vector<char> buffer(bufferSize, kFill);
  CallResult result;
  std::mutex boxesLock;
  {
    BoxWatcher watcher(GetCurrentProcessId(), [&](const SeenBox& box) {
      std::lock_guard<std::mutex> hold(boxesLock);
      result.boxes.push_back(box);
    });
    auto start = std::chrono::steady_clock::now();
    result.returned = handler(parameterText, buffer.data());
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  result.returnedBuffer = result.returned == buffer.data();
  result.returnedOther = result.returned != nullptr && !result.returnedBuffer;
  result.untouched = std::all_of(buffer.begin(), buffer.end(), [](char c) { return c == kFill; });
  auto nul = std::find(buffer.begin(), buffer.end(), '\0');
  if (nul != buffer.end()) {
    result.delivered.assign(buffer.begin(), nul);
    result.nothingPastNul = std::all_of(nul + 1, buffer.end(), [](char c) { return c == kFill; });
  }
  return result;
}

}  // namespace plugin_under_test
