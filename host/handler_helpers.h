#pragma once
// What every command handler uses: reading its parameters, trimming and
// delivering its result, and the notice box for unusable parameters.

#include <string_view>

#include "core/values.h"
#include "host/host_interface.h"
#include "host/trim_spaces.h"

// A copy of the host's NUL-terminated parameter text; null reads as empty.
TextValue ReadParameterText(const char* parameterText);

// Writes the result (up to its first NUL, trimmed when asked) and a NUL into
// the host's buffer. Returns the buffer's address, or null when the
// untrimmed result is empty.
char* DeliverResult(std::string_view result, char* resultBuffer, Trimming trimming);

// The informational box: caption "信息：", OK only, task-modal, no icon.
void ShowNotice(const char* message);
