#pragma once
// Base64 (RFC 4648, section 4) with a lenient decoder that never fails and
// dispatches the thread's waiting window messages after every group.

#include <string_view>

#include "host/values.h"

TextValue Base64Encode(const ByteArray& bytes);
ByteArray Base64Decode(std::string_view text);
