#include "platform/read_file.h"

#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/wide_text.h"

namespace platform {

namespace {

struct FileHandleTraits {
  using Value = HANDLE;
  static HANDLE Empty() { return INVALID_HANDLE_VALUE; }
  static bool IsEmpty(HANDLE handle) { return handle == INVALID_HANDLE_VALUE; }
  static void Close(HANDLE handle) { CloseHandle(handle); }
};
using FileHandle = UniqueAny<FileHandleTraits>;

// The path in UTF-16 as CreateFileW takes it. The ANSI file functions stop
// at MAX_PATH characters; the "\\?\" form of a full path has no such limit.
std::wstring WidePath(const std::string& path) {
  std::wstring wide = AnsiToWide(path);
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
  if (!file) return std::nullopt;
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
