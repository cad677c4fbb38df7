#pragma once
// Escaping of the Encryption command's Base64 result.

#include <string_view>

#include "core/values.h"

// Letters and digits stay; every other byte becomes "%" and its value in
// upper-case hexadecimal without leading zeros ("%A" for a line feed).
TextValue PercentEscape(std::string_view text);
