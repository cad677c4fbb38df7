#pragma once
// The text cipher: DES-ECB under a key derived from the key text's MD5,
// carried as Base64. Bytes go through as they are; no re-encoding.

#include <string_view>

#include "cipher/base64.h"
#include "core/values.h"

// The first 8 hexadecimal digits of Md5Hex(key text).
TextValue DerivedKey(std::string_view keyText);

// Base64 of the DES-ECB encipherment of the text's bytes; never empty.
TextValue EncryptText(std::string_view text, std::string_view keyText);

// The deciphered bytes up to the first zero byte; possibly empty. The
// Base64 decoder runs afterEachGroup after every group of four characters.
TextValue DecryptText(std::string_view text, std::string_view keyText,
                      Base64GroupAction afterEachGroup = nullptr);
