// Native stand-in: POSIX has no share modes, so only the reading is alike.
#include "platform/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace platform {

std::optional<FileBytes> ReadWholeFile(const std::string& path) {
  if (path.empty()) return std::nullopt;
  int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return std::nullopt;
  // Stays without a value until the read succeeds, so every failure after the open still reaches
  // the one close below.
  std::optional<FileBytes> result;
  struct stat status;
  if (fstat(file, &status) == 0 && S_ISREG(status.st_mode)) {
    auto size = static_cast<std::size_t>(status.st_size);
    // malloc(0) may return null, which would look like a failure, so an empty file is answered
    // first.
    if (size == 0) {
      result.emplace();
    } else if (auto* block = static_cast<std::uint8_t*>(std::malloc(size))) {
      // Owns the block from here on, so a failed read frees it at the end of this scope.
      FileBytes content(block, size);
      ssize_t arrived;
      do arrived = read(file, block, size);
      while (arrived < 0 && errno == EINTR);
      if (arrived >= 0) {
        content.Shorten(static_cast<std::size_t>(arrived));
        result = std::move(content);
      }
    }
  }
  close(file);
  return result;
}

}  // namespace platform
