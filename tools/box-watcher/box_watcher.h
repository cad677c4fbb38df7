#pragma once
// Answers the message boxes of one process from a thread of its own: each
// box is read (caption, text, icon, buttons), handed to a callback, then
// closed with its OK button, as a user clicking it would.

#include <windows.h>

#include <atomic>
#include <functional>
#include <set>
#include <string>
#include <thread>

struct SeenBox {
  HWND window = nullptr;
  std::string caption;  // ANSI code page, as the box holds it
  std::string text;
  bool showsIcon = false;
  int buttonCount = 0;
};

class BoxWatcher {
 public:
  using Callback = std::function<void(const SeenBox&)>;

  // Watches the boxes of the given process (any process id, this one included).
  BoxWatcher(DWORD processId, Callback onBox);
  BoxWatcher(const BoxWatcher&) = delete;
  BoxWatcher& operator=(const BoxWatcher&) = delete;
  ~BoxWatcher();

  // Stops watching; boxes that appear afterwards stay open.
  void Stop();

 private:
  void Run();
  void AnswerOpenBoxes();

  DWORD processId_;
  Callback onBox_;
  std::set<HWND> answered_;
  std::atomic<bool> stopping_{false};
  HANDLE wake_;  // set by Stop, so the thread ends without waiting out its pause
  std::thread thread_;
};

// Reads one box as it is shown now.
SeenBox ReadBox(HWND box);
