#pragma once
// Re-encodes bytes between two named character sets through the platform's
// stream component ("Adodb.Stream"). Silent on failure: an empty result is
// the only sign that the component could not do the work.

#include "core/values.h"

// Writes the input into a byte-mode stream, reads it back as text under
// sourceCharset, writes that text under targetCharset into a fresh stream and
// returns all of its bytes from the first (so "utf-8" output starts with the
// byte-order mark EF BB BF). Characters the ANSI code page cannot hold
// become "?".
ByteArray CharsetConverter(const ByteArray& input, const char* sourceCharset, const char* targetCharset);
