#include "kestu_cipher/path/bounds.h"

#include <cstdint>

namespace kestu_cipher::path {

namespace {

// a * b + c, or SIZE_MAX when it does not fit.
std::size_t Saturated(std::size_t a, std::size_t b, std::size_t c) {
  if (b != 0 && a > (SIZE_MAX - c) / b) return SIZE_MAX;
  return a * b + c;
}

}  // namespace

// The enciphered bytes: the text's bytes as the form takes them (a GBK
// text's UTF-8 takes at most 3 bytes per byte: a lone 0x80, the euro sign,
// takes 3), the mark, 1 to 8 bytes of padding. Base64 writes 4 characters
// per 3 bytes or part of 3; an escape writes 3 for 1.
std::size_t EncryptBound(kestu_cipher_form form, kestu_cipher_encoding encoding, std::size_t textLength) {
  const bool command = form == KESTU_CIPHER_FORM_COMMAND;
  const std::size_t perByte = command && encoding == KESTU_CIPHER_ENCODING_GBK ? 3 : 1;
  const std::size_t enciphered = Saturated(textLength, perByte, command ? 3 + 8 : 8);
  const std::size_t base64 = Saturated(enciphered / 3 + 1, 4, 0);
  return command ? Saturated(base64, 3, 0) : base64;
}

// Any decoding gives at most 3 bytes per 4 characters or part of 4, and the
// text is never more than the deciphered bytes in GBK. In UTF-8 a command
// form's text is its deciphered UTF-8 (strict) or at most 3 bytes for every
// 2 of them (lenient: what GBK makes of them); a raw form's GBK takes up to
// 3 bytes per byte (the euro sign).
std::size_t DecryptBound(kestu_cipher_form form, kestu_cipher_encoding encoding,
                         std::size_t cipherTextLength) {
  const std::size_t deciphered = Saturated(cipherTextLength / 4 + 1, 3, 0);
  if (encoding == KESTU_CIPHER_ENCODING_GBK) return deciphered;
  if (form == KESTU_CIPHER_FORM_COMMAND) return Saturated(deciphered / 2 + 1, 3, 0);
  return Saturated(deciphered, 3, 0);
}

}  // namespace kestu_cipher::path
