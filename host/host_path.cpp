#include "host/host_path.h"

HostPath SplitHostPath(std::string_view path) {
  std::size_t lastBackslash = std::string_view::npos;
  for (std::size_t pos = 0; pos < path.size();) {
    auto byte = static_cast<unsigned char>(path[pos]);
    if (byte == '\\') lastBackslash = pos;
    pos += byte >= 0x80 ? 2 : 1;
  }
  if (lastBackslash == std::string_view::npos) return {TextValue(), TextValue(path)};
  return {TextValue(path.substr(0, lastBackslash)), TextValue(path.substr(lastBackslash + 1))};
}

TextValue JoinHostPath(const HostPath& path) {
  return path.directory + "\\" + path.fileName;
}
