#pragma once
// A caller's text or key, checked as a text a script could hold: no zero
// byte (a script's text ends at one), valid in the caller's encoding, and
// every character one that GBK holds exactly (to GBK and back unchanged).

#include <string_view>

#include "kestu_cipher/fault.h"
#include "kestu_cipher/kestu_cipher.h"

namespace kestu_cipher::path {

// The first byte that fails, in the text as given (the input unnamed).
Failure CheckCallerText(kestu_cipher_encoding encoding, std::string_view text);

}  // namespace kestu_cipher::path
