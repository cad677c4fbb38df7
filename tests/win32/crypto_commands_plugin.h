#pragma once
// Reaches the plugin's Encryption and Decryption handlers as the host does:
// Kestu.dll from the program's folder, GetCommand, the record's Handler.
// Calls run with a watcher that records and closes every message box.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace plugin {

struct CommandRecord {
  const char* CommandName;
  const char* CommandPrototype;
  char*(__stdcall* Handler)(const char* parameterText, char* resultBuffer);
  std::int32_t ParameterCount;
};
using GetCommandFunction = CommandRecord**(__stdcall*)(std::int32_t index);

struct Box {
  std::string caption, text;
};

// Finds each dialog box of this process that appears while a call runs (other
// programs in the same prefix may show theirs), keeps its caption and the
// text of its Static control, and closes it with OK.
class BoxWatcher {
 public:
  BoxWatcher() : thread_([this] { Watch(); }) {}
  ~BoxWatcher() { Stop(); }
  std::vector<Box> Stop() {
    if (thread_.joinable()) {
      done_ = true;
      thread_.join();
    }
    return boxes_;
  }

 private:
  void Watch() {
    while (!done_) {
      HWND box = nullptr;
      EnumWindows(FindOwnBox, reinterpret_cast<LPARAM>(&box));
      if (!box || box == last_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        continue;
      }
      Box seen;
      char buffer[512] = {};
      GetWindowTextA(box, buffer, sizeof buffer);
      seen.caption = buffer;
      EnumChildWindows(box, CollectStaticText, reinterpret_cast<LPARAM>(&seen.text));
      boxes_.push_back(seen);
      last_ = box;
      PostMessageA(box, WM_COMMAND, IDOK, 0);
    }
  }
  static BOOL CALLBACK FindOwnBox(HWND window, LPARAM found) {
    char name[32] = {};
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != GetCurrentProcessId() || !GetClassNameA(window, name, sizeof name) ||
        std::strcmp(name, "#32770") != 0 || !IsWindowVisible(window))
      return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  static BOOL CALLBACK CollectStaticText(HWND child, LPARAM text) {
    char name[32] = {}, buffer[512] = {};
    GetClassNameA(child, name, sizeof name);
    if (lstrcmpiA(name, "Static") == 0 && GetWindowTextA(child, buffer, sizeof buffer) > 0)
      *reinterpret_cast<std::string*>(text) += buffer;
    return TRUE;
  }

  std::atomic<bool> done_{false};
  HWND last_ = nullptr;
  std::vector<Box> boxes_;
  std::thread thread_;
};

// What one handler call did: the result, the buffer's bytes and the boxes.
struct CallResult {
  bool returnedBuffer = false;  // the ResultBuffer address (else it must be 0)
  bool returnedOther = false;   // neither the address nor 0
  std::string delivered;        // the bytes before the first NUL
  bool bufferUntouched = false;
  bool nothingPastTheNul = false;
  std::vector<Box> boxes;
};

constexpr char kFill = '\x5A';

class Plugin {
 public:
  Plugin() : module_(LoadLibraryA("Kestu.dll")) {
    if (!module_) return;
    auto getCommand =
        reinterpret_cast<GetCommandFunction>(reinterpret_cast<void*>(GetProcAddress(module_, "GetCommand")));
    if (!getCommand) return;
    encryption_ = *getCommand(0);
    decryption_ = *getCommand(1);
  }
  ~Plugin() {
    if (module_) FreeLibrary(module_);
  }
  bool Loaded() const { return encryption_ && decryption_; }
  const CommandRecord* Encryption() const { return encryption_; }
  const CommandRecord* Decryption() const { return decryption_; }

  // parameterText null passes a null address.
  static CallResult Call(const CommandRecord* command, const char* parameterText,
                         std::size_t bufferSize = 1 << 16) {
    std::vector<char> buffer(bufferSize, kFill);
    CallResult result;
    BoxWatcher watcher;
    char* returned = command->Handler(parameterText, buffer.data());
    result.boxes = watcher.Stop();
    result.returnedBuffer = returned == buffer.data();
    result.returnedOther = returned != nullptr && returned != buffer.data();
    result.bufferUntouched = std::all_of(buffer.begin(), buffer.end(), [](char c) { return c == kFill; });
    auto nul = std::find(buffer.begin(), buffer.end(), '\0');
    if (nul != buffer.end()) {
      result.delivered.assign(buffer.begin(), nul);
      result.nothingPastTheNul = std::all_of(nul + 1, buffer.end(), [](char c) { return c == kFill; });
    }
    return result;
  }
  static CallResult Call(const CommandRecord* command, const std::string& parameterText) {
    return Call(command, parameterText.c_str(), parameterText.size() * 8 + 1024);
  }

 private:
  HMODULE module_;
  const CommandRecord* encryption_ = nullptr;
  const CommandRecord* decryption_ = nullptr;
};

}  // namespace plugin
