#include "platform/executable_path.h"

#include <windows.h>

namespace platform {

std::string ExecutablePath() {
  // GetModuleFileNameA cuts the path to the buffer and says so by filling
  // it; grow until the whole path fits.
  std::string path(MAX_PATH, '\0');
  for (;;) {
    DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return std::string();
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    if (path.size() >= 0x100000) return std::string();
    path.resize(path.size() * 2);
  }
}

}  // namespace platform
