#pragma once
// Loads Kestu.dll from beside the test program and calls one handler into a
// buffer prefilled with a marker, so a test sees exactly what was written.

#include <windows.h>

#include <cstring>
#include <string>

#include "tests/win32/plugin_under_test.h"

namespace machine_test {

using plugin_under_test::Handler;

struct Delivery {
  char* returned;
  char* buffer;
  std::string text;
  bool untouchedBeyond;  // nothing written after the text's NUL
};

class Plugin {
 public:
  explicit Plugin(const char* handlerName) : handler_(plugin_.Export<Handler>(handlerName)) {}
  bool Loaded() const { return handler_ != nullptr; }

  Delivery Call() {
    std::memset(buffer_, 0x7F, sizeof buffer_);
    Delivery delivery{handler_("ignored", buffer_), buffer_, std::string(buffer_), false};
    delivery.untouchedBeyond = buffer_[delivery.text.size() + 1] == 0x7F;
    return delivery;
  }

 private:
  plugin_under_test::Plugin plugin_;
  Handler handler_;
  char buffer_[256];
};

}  // namespace machine_test
