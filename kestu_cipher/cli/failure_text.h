#pragma once
// What a library status means for the person reading the message, and where.

#include <string>

#include "kestu_cipher/kestu_cipher.h"

namespace kestu_cipher::cli {

// "the key: not valid UTF-8 at byte 3".
std::string DescribeFailure(kestu_cipher_status status, const kestu_cipher_detail& detail,
                            kestu_cipher_encoding encoding);

}  // namespace kestu_cipher::cli
