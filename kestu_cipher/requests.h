#pragma once
// One encryption or decryption as the C interface asks for it: the caller's
// texts checked and turned into the GBK a script would hold, the form's path,
// and the result turned back into the caller's encoding.

#include <string>
#include <string_view>

#include "kestu_cipher/kestu_cipher.h"

namespace kestu_cipher {

kestu_cipher_status Encrypt(kestu_cipher_form form, kestu_cipher_encoding encoding, std::string_view text,
                            std::string_view key, std::string& result);

kestu_cipher_status Decrypt(kestu_cipher_form form, kestu_cipher_encoding encoding,
                            std::string_view cipherText, std::string_view key, std::string& result);

}  // namespace kestu_cipher
