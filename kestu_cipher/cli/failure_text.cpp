/*
 * Builds one message from up to three parts: which input was at fault, what is wrong with it, and
 * at which byte. The wording falls back on the library's own text for a status that is not
 * reworded here.
 */
#include "kestu_cipher/cli/failure_text.h"

namespace kestu_cipher::cli {

namespace {

const char* Meaning(kestu_cipher_status status, kestu_cipher_encoding encoding) {
  switch (status) {
    case KESTU_CIPHER_ERROR_INVALID_ENCODING:
      return encoding == KESTU_CIPHER_ENCODING_GBK ? "not valid GBK" : "not valid UTF-8";
    case KESTU_CIPHER_ERROR_NOT_IN_GBK:
      return "a character that GBK cannot hold";
    case KESTU_CIPHER_ERROR_ZERO_BYTE:
      return "a zero byte";
    case KESTU_CIPHER_ERROR_NOT_CIPHER_TEXT:
      return "not a cipher text: a character outside ASCII";
    default:
      return kestu_cipher_status_text(status);
  }
}

}  // namespace

std::string DescribeFailure(kestu_cipher_status status, const kestu_cipher_detail& detail,
                            kestu_cipher_encoding encoding) {
  std::string message;
  if (detail.input != KESTU_CIPHER_INPUT_NONE)
    message.append(detail.input == KESTU_CIPHER_INPUT_KEY ? "the key: " : "the text: ");
  message.append(Meaning(status, encoding));
  // An offset is given only together with the input it counts in; without that, the number would
  // refer to nothing.
  if (detail.input != KESTU_CIPHER_INPUT_NONE && detail.offset != KESTU_CIPHER_NO_OFFSET)
    message.append(" at byte ").append(std::to_string(detail.offset));
  return message;
}

}  // namespace kestu_cipher::cli
