#include "kestu_cipher/cli/result_estimate.h"

namespace kestu_cipher::cli {

namespace {

constexpr std::size_t kByteOrderMark = 3, kBlock = 8;

// Base64 of `bytes` once padded to whole blocks.
std::size_t CipherTextLength(std::size_t bytes) {
  const std::size_t padded = (bytes / kBlock + 1) * kBlock;
  return (padded + 2) / 3 * 4;
}

std::size_t Estimate(bool encrypt, kestu_cipher_form form, kestu_cipher_encoding encoding,
                     std::size_t length) {
  const bool command = form == KESTU_CIPHER_FORM_COMMAND;
  const bool utf8 = encoding == KESTU_CIPHER_ENCODING_UTF8;
  if (encrypt) {
    // What is enciphered: the command form's UTF-8 (from GBK a Chinese
    // character grows from two bytes to three), the raw form's GBK (never
    // longer than the caller's text).
    const std::size_t plain = command ? (utf8 ? length : length + length / 2) + kByteOrderMark : length;
    const std::size_t base64 = CipherTextLength(plain);
    // Escaping: '+' and '/' are one character in 32 of random Base64 and
    // grow by two; an eighth more covers them with a wide margin. The '='
    // at the end grow by at most four.
    return command ? base64 + base64 / 8 + 4 : base64;
  }
  const std::size_t deciphered = length / 4 * 3 + 3;
  // Only the raw form's GBK grows when given in UTF-8 (two bytes to three).
  return !command && utf8 ? deciphered + deciphered / 2 : deciphered;
}

}  // namespace

std::size_t ResultBound(bool encrypt, kestu_cipher_form form, kestu_cipher_encoding encoding,
                        std::size_t length) {
  return encrypt ? kestu_cipher_encrypt_bound(form, encoding, length)
                 : kestu_cipher_decrypt_bound(form, encoding, length);
}

std::size_t EstimateResult(bool encrypt, kestu_cipher_form form, kestu_cipher_encoding encoding,
                           std::size_t length) {
  const std::size_t estimate = Estimate(encrypt, form, encoding, length);
  const std::size_t bound = ResultBound(encrypt, form, encoding, length);
  return estimate < bound ? estimate : bound;
}

}  // namespace kestu_cipher::cli
