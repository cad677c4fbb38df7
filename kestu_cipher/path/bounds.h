#pragma once
// The most bytes one result can take (without its NUL), for a text or
// cipher text of the given length, whatever the flags; SIZE_MAX when that
// does not fit in a size_t.

#include <cstddef>

#include "kestu_cipher/kestu_cipher.h"

namespace kestu_cipher::path {

std::size_t EncryptBound(kestu_cipher_form form, kestu_cipher_encoding encoding, std::size_t textLength);
std::size_t DecryptBound(kestu_cipher_form form, kestu_cipher_encoding encoding,
                         std::size_t cipherTextLength);

}  // namespace kestu_cipher::path
