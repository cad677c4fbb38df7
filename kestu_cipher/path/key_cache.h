#pragma once
// The keys that the one-shot calls of a thread derived last: a server that
// calls kestu_cipher_decrypt with the same key text again and again derives
// it once. Each thread keeps its own few; a key dropped from them, and every
// key at the thread's end, is wiped.

#include <string_view>

#include "kestu_cipher/fault.h"
#include "kestu_cipher/kestu_cipher.h"
#include "kestu_cipher/path/key.h"

namespace kestu_cipher::path {

inline constexpr int kRecentKeys = 4;

// The key of this key text, derived now or kept from before; null with
// `failure` set when the text is no key (such a text is not kept). Valid
// until the thread's next call.
const Key* RecentKey(kestu_cipher_encoding encoding, std::string_view keyText, Failure& failure);

}  // namespace kestu_cipher::path
