#include "platform/read_file.h"

#include <windows.h>

#include <cstdint>
#include <string>

namespace platform {

namespace {

class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  HANDLE Get() const { return handle_; }

 private:
  HANDLE handle_;
};

// The path in UTF-16 as CreateFileW takes it. The ANSI file functions stop
// at MAX_PATH characters; the "\\?\" form of a full path has no such limit.
std::wstring WidePath(const std::string& path) {
  int length = MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
  if (length <= 0) return std::wstring();
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), wide.data(), length);
  if (wide.size() < MAX_PATH || wide.rfind(L"\\\\?\\", 0) == 0) return wide;
  if (wide.size() > 2 && wide[1] == L':' && wide[2] == L'\\') return L"\\\\?\\" + wide;
  if (wide.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + wide.substr(2);
  return wide;
}

}  // namespace

std::optional<FileBytes> ReadWholeFile(const std::string& path) {
  std::wstring widePath = WidePath(path);
  if (widePath.empty()) return std::nullopt;
  FileHandle file(CreateFileW(widePath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.Get() == INVALID_HANDLE_VALUE) return std::nullopt;
  LARGE_INTEGER length;
  if (!GetFileSizeEx(file.Get(), &length) || length.QuadPart < 0) return std::nullopt;
  if (length.QuadPart == 0) return FileBytes();
  // One read request carries at most a DWORD's worth.
  if (static_cast<std::uint64_t>(length.QuadPart) > MAXDWORD) return std::nullopt;
  auto size = static_cast<DWORD>(length.QuadPart);
  auto* block = static_cast<std::uint8_t*>(std::malloc(size));
  if (!block) return std::nullopt;
  FileBytes content(block, size);
  DWORD arrived = 0;
  if (!ReadFile(file.Get(), block, size, &arrived, nullptr)) return std::nullopt;
  content.Shorten(arrived);
  return content;
}

}  // namespace platform
