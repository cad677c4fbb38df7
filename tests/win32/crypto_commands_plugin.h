#pragma once
// Reaches the plugin's Encryption and Decryption handlers as the host does:
// Kestu.dll from the program's folder, GetCommand, the record's handler.
// Calls run with a watcher that records and closes every message box.
#include <string>

#include "tests/win32/plugin_call.h"
#include "tests/win32/plugin_under_test.h"

namespace plugin {

using plugin_under_test::CallResult;
using plugin_under_test::CommandRecord;

class Plugin {
 public:
  Plugin() {
    if (!plugin_.Loaded()) return;
    encryption_ = plugin_.Record(0);
    decryption_ = plugin_.Record(1);
  }
  bool Loaded() const { return encryption_ && decryption_; }
  const CommandRecord* Encryption() const { return encryption_; }
  const CommandRecord* Decryption() const { return decryption_; }
  // "DES标准加密", the text cipher on exactly the bytes given.
  plugin_under_test::Cipher DirectEncrypt() const { return plugin_.encrypt; }

  // parameterText null passes a null address.
  static CallResult Call(const CommandRecord* command, const char* parameterText,
                         std::size_t bufferSize = 1 << 16) {
    return plugin_under_test::CallWatchingBoxes(command->handler, parameterText, bufferSize);
  }
  static CallResult Call(const CommandRecord* command, const std::string& parameterText) {
    return Call(command, parameterText.c_str(), parameterText.size() * 8 + 1024);
  }

 private:
  plugin_under_test::Plugin plugin_;
  const CommandRecord* encryption_ = nullptr;
  const CommandRecord* decryption_ = nullptr;
};

}  // namespace plugin
