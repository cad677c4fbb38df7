#pragma once
// Cutting a command's parameter text into its comma-separated pieces.

#include <string_view>
#include <vector>

#include "core/values.h"

// Cuts at every "," that is not the second byte of a GBK character. An empty
// piece between two commas is kept; a comma at the very end adds no piece.
std::vector<TextValue> SplitParameterText(std::string_view text);
