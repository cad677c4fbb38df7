#pragma once
// Trimming of a result's spaces, in a file of its own: the server-side
// library trims as the plugin does, without the plugin's message boxes.

#include <string_view>

#include "core/values.h"

// Removes ASCII spaces and GBK full-width spaces (A1 A1) from both ends,
// walking whole GBK characters; an incomplete last character is dropped.
TextValue TrimSpaces(std::string_view text);

// How a command's result is delivered: as it is, or trimmed by TrimSpaces.
enum class Trimming {
  kKeepSpaces,
  kTrimSpaces,
};
