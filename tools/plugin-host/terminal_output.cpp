#include "tools/plugin-host/terminal_output.h"

#include <windows.h>

#include <mutex>

#include "core/hex_digits.h"
#include "platform/wide_text.h"

namespace {

// The box watcher prints from its own thread.
std::mutex OutputLock;

void WriteAll(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    if (!WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) || !written)
      return;
    bytes.remove_prefix(written);
  }
}

}  // namespace

std::string AnsiToUtf8(std::string_view ansiText) {
  return platform::WideToUtf8(platform::AnsiToWide(ansiText));
}

void WriteText(Stream stream, std::string_view ansiText) {
  std::lock_guard<std::mutex> hold(OutputLock);
  HANDLE handle = GetStdHandle(stream == Stream::kOut ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode)) {
    std::wstring wide = platform::AnsiToWide(ansiText);
    DWORD written = 0;
    WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
  }
  // Written straight away, unbuffered: a fatal-error report may end the
  // process right after a box has been printed.
  WriteAll(handle, AnsiToUtf8(ansiText));
}

std::string HexOf(std::string_view bytes) {
  std::string hex;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i) hex += ' ';
    AppendHexByte(hex, static_cast<std::uint8_t>(bytes[i]), kUpperHexDigits);
  }
  return hex;
}
