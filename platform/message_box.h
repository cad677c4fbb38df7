#pragma once
// Message boxes and process exit: the only user-visible output besides results.

namespace platform {

// Style bits as the Windows API numbers them.
inline constexpr unsigned kBoxOk = 0x0;
inline constexpr unsigned kBoxIconError = 0x10;
inline constexpr unsigned kBoxTaskModal = 0x2000;

// Shows a box with no owner window; texts are in the ANSI code page.
// Returns when the user closes it, with the platform's answer code.
int ShowMessageBox(const char* text, const char* caption, unsigned style);

// Ends the whole process at once with the given exit code.
[[noreturn]] void EndProcess(unsigned exitCode);

}  // namespace platform
