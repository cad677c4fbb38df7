#include "tools/plugin-host/terminal_output.h"

#include <windows.h>

#include <mutex>

#include "core/hex_digits.h"
#include "platform/wide_text.h"

namespace {

// The box watcher prints from its own thread.
std::mutex OutputLock;

// A lead byte and its trail byte that decode to one character a person can
// read: not invalid in the code page, not a control, not a private-use
// (user-defined) character.
bool IsReadableDoubleByte(const char* pair) {
  if (!IsDBCSLeadByte(static_cast<BYTE>(pair[0]))) return false;
  wchar_t wide[2];
  if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, pair, 2, wide, 2) != 1) return false;
  WORD type = 0;
  if (!GetStringTypeW(CT_CTYPE1, wide, 1, &type) || (type & C1_CNTRL)) return false;
  return !(wide[0] >= 0xE000 && wide[0] <= 0xF8FF) && wide[0] != 0xFFFD;
}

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

static constexpr char kDigits[] = "0123456789ABCDEF";

std::string HexOf(std::string_view bytes) {
  std::string hex;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i) hex += ' ';
    AppendHexByte(hex, static_cast<std::uint8_t>(bytes[i]), kUpperHexDigits);
  }
  return hex;
}

std::string ReadableOf(std::string_view ansiText) {
  std::string shown;
  for (std::size_t i = 0; i < ansiText.size(); ++i) {
    auto value = static_cast<unsigned char>(ansiText[i]);
    if (value == '\\') {
      shown += "\\\\";
    } else if (value >= 0x20 && value < 0x7F) {
      shown += static_cast<char>(value);
    } else if (i + 1 < ansiText.size() && IsReadableDoubleByte(ansiText.data() + i)) {
      shown.append(ansiText.data() + i, 2);
      ++i;
    } else {
      shown += "\\x";
      shown += kDigits[value >> 4];
      shown += kDigits[value & 15];
    }
  }
  return shown;
}
