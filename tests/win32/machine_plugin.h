#pragma once
// Loads Kestu.dll from beside the test program and calls one handler into a
// buffer prefilled with a marker, so a test sees exactly what was written.

#include <windows.h>

#include <cstring>
#include <string>

namespace machine_test {

using Handler = char*(__stdcall*)(const char*, char*);

struct Delivery {
  char* returned;
  char* buffer;
  std::string text;
  bool untouchedBeyond;  // nothing written after the text's NUL
};

class Plugin {
 public:
  explicit Plugin(const char* handlerName) : module_(LoadLibraryA("Kestu.dll")) {
    if (module_)
      handler_ = reinterpret_cast<Handler>(reinterpret_cast<void*>(GetProcAddress(module_, handlerName)));
  }
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;
  ~Plugin() {
    if (module_) FreeLibrary(module_);
  }
  bool Loaded() const { return handler_ != nullptr; }

  Delivery Call() {
    std::memset(buffer_, 0x7F, sizeof buffer_);
    Delivery delivery{handler_("ignored", buffer_), buffer_, std::string(buffer_), false};
    delivery.untouchedBeyond = buffer_[delivery.text.size() + 1] == 0x7F;
    return delivery;
  }

 private:
  HMODULE module_;
  Handler handler_ = nullptr;
  char buffer_[256];
};

}  // namespace machine_test
