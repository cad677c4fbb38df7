#pragma once
// Base64 (RFC 4648, section 4) with a lenient decoder that never fails.

#include <string_view>

#include "core/values.h"

// What the decoder does after each group of four characters: the plugin
// dispatches the thread's waiting window messages there, so that its host
// stays responsive during a long decryption; null does nothing.
using Base64GroupAction = void (*)();

// The value (0..63) of an alphabet character, or -1 for any other byte.
int Base64Value(char c);

TextValue Base64Encode(const ByteArray& bytes);
ByteArray Base64Decode(std::string_view text, Base64GroupAction afterEachGroup = nullptr);
