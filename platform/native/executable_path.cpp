/*
 * Finds the running program by resolving one symbolic link in the proc file system.
 */
#include "platform/executable_path.h"

#include <filesystem>
#include <system_error>

namespace platform {

std::string ExecutablePath() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : path.string();
}

}  // namespace platform
