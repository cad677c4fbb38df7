#pragma once
// The MD5 digest of a whole file.

#include <string>

#include "core/values.h"

// 32 lower-case hexadecimal digits of the file's bytes (an empty file gives
// the digest of zero bytes); the empty text when the file cannot be read.
TextValue FileDigestText(const std::string& path);
