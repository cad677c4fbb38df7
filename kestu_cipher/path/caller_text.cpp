#include "kestu_cipher/path/caller_text.h"

#include "kestu_cipher/text/cp936.h"

namespace kestu_cipher::path {

// The code page 936 checks refuse a zero byte too, before anything else.
Failure CheckCallerText(kestu_cipher_encoding encoding, std::string_view text) {
  return (encoding == KESTU_CIPHER_ENCODING_UTF8 ? cp936::CheckUtf8ToGbk(text) : cp936::CheckGbkToUtf8(text))
      .AsFailure();
}

}  // namespace kestu_cipher::path
