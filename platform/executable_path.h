#pragma once

#include <string>

namespace platform {

// The full path of the running process's executable file (not of a DLL), in
// the ANSI code page, however long; empty if the platform cannot tell.
std::string ExecutablePath();

}  // namespace platform
