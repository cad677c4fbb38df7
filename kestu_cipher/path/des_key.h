#pragma once
// The DES key of a key text, as the plugin derives it: the first 8
// lower-case hexadecimal digits of the MD5 digest of the key's GBK bytes,
// taken as 8 ASCII bytes.

#include <cstdint>
#include <string_view>

namespace kestu_cipher::path {

void DeriveDesKey(std::string_view gbkKey, std::uint8_t desKey[8]);

}  // namespace kestu_cipher::path
