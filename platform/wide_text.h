#pragma once
// Texts between the ANSI code page (CP_ACP: GBK on the plugin's machines)
// and UTF-16, for every text the plugin exchanges with a wide interface of
// Windows (COM components, file names) and for plugin-host's output.
#ifdef _WIN32

#include <string>
#include <string_view>

namespace platform {

// Empty for an empty text or one the code page cannot read.
std::wstring AnsiToWide(std::string_view text);
// Characters the code page cannot hold become its default replacement ("?").
std::string WideToAnsi(std::wstring_view text);
std::string WideToUtf8(std::wstring_view text);

}  // namespace platform

#endif  // _WIN32
