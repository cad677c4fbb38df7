#pragma once
// How much room a result is given before the library is asked: the size a
// realistic text needs, never more than the library's bound. A result that
// does not fit is reported with its exact length and run once more.

#include <cstddef>

#include "kestu_cipher/kestu_cipher.h"

namespace kestu_cipher::cli {

std::size_t EstimateResult(bool encrypt, kestu_cipher_form form, kestu_cipher_encoding encoding,
                           std::size_t length);

// The library's bound of the result.
std::size_t ResultBound(bool encrypt, kestu_cipher_form form, kestu_cipher_encoding encoding,
                        std::size_t length);

}  // namespace kestu_cipher::cli
