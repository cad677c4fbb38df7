#include "kestu_cipher/path/caller_text.h"

#include <cstring>

#include "kestu_cipher/text/cp936.h"

namespace kestu_cipher::path {

Failure CheckCallerText(kestu_cipher_encoding encoding, std::string_view text) {
  if (const void* zero = std::memchr(text.data(), 0, text.size()))
    return FailureAt(Fault::kZeroByte,
                     static_cast<std::size_t>(static_cast<const char*>(zero) - text.data()));
  return (encoding == KESTU_CIPHER_ENCODING_UTF8 ? cp936::CheckUtf8ToGbk(text) : cp936::CheckGbkToUtf8(text))
      .AsFailure();
}

}  // namespace kestu_cipher::path
