#pragma once
// The Windows tests' one way of calling the plugin: a command handler called
// as the host calls it, into a result buffer prefilled with kFill, every
// message box it shows recorded and closed with OK, so a test sees exactly
// what was written and shown; and the direct cipher exports on texts.
// Programs using it link kestu_box_watcher.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "tools/box-watcher/box_watcher.h"
#include "tests/win32/plugin_under_test.h"

namespace plugin_under_test {

struct CallResult {
  char* returned = nullptr;
  bool returnedBuffer = false;  // the result buffer's address (else it must be null)
  bool returnedOther = false;   // neither the address nor null
  std::string delivered;        // the bytes before the first NUL
  bool untouched = false;       // the buffer still holds only the fill
  bool nothingPastNul = false;  // nothing written after the NUL
  std::vector<SeenBox> boxes;

  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const SeenBox& box : boxes) texts.push_back(box.text);
    return texts;
  }
};

// Room for whatever a command can deliver for a parameter text of this many
// bytes, and 64 KiB more that must stay untouched. The longest result is
// Encryption's: the text as UTF-8 (at most 3 bytes for 2, plus the
// byte-order mark), padded to whole blocks, as Base64, every character
// possibly escaped into three.
inline std::size_t ResultRoom(std::size_t parameterBytes) {
  std::size_t utf8 = parameterBytes * 3 / 2 + 3 + 8;
  return (utf8 + 2) / 3 * 4 * 3 + (1 << 16);
}

// One handler call with a buffer of bufferSize bytes; a null parameterText
// passes a null address.
inline CallResult Call(CommandHandler handler, const char* parameterText, std::size_t bufferSize) {
  std::vector<char> buffer(bufferSize, kFill);
  CallResult result;
  std::mutex boxesLock;
  {
    BoxWatcher watcher(GetCurrentProcessId(), [&](const SeenBox& box) {
      std::lock_guard<std::mutex> hold(boxesLock);
      result.boxes.push_back(box);
    });
    result.returned = handler(parameterText, buffer.data());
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
inline CallResult Call(CommandHandler handler, const char* parameterText) {
  return Call(handler, parameterText, ResultRoom(parameterText ? std::strlen(parameterText) : 0));
}
inline CallResult Call(CommandHandler handler, const std::string& parameterText) {
  return Call(handler, parameterText.c_str(), ResultRoom(parameterText.size()));
}

// A direct export's result as a text: a null address reads as empty.
inline std::string TextOf(const char* result) { return result ? result : ""; }

// "DES标准加密" and "DES标准解密" of the plugin on exactly these bytes.
inline std::string DirectEncrypt(const Plugin& plugin, const std::string& text, const std::string& key) {
  return TextOf(plugin.encrypt(text.c_str(), key.c_str()));
}
inline std::string DirectDecrypt(const Plugin& plugin, const std::string& text, const std::string& key) {
  return TextOf(plugin.decrypt(text.c_str(), key.c_str()));
}

}  // namespace plugin_under_test
