#pragma once
// The plugin's two cipher paths on GBK texts:
// - command form: what the Encryption command delivers and the Decryption
//   command accepts and gives back, by the plugin's own composition of the
//   steps (commands/command_form.h) over the library's re-encoding;
// - raw form: what the direct exports give (bytes as they are, plain Base64).
// The caller's own encoding is handled around these (requests.h).

#include <string>
#include <string_view>

namespace kestu_cipher {

enum class FormStatus {
  kOk,
  kUndecodable,  // deciphered bytes that are not UTF-8: wrong key, or not this form's cipher text
  kUnavailable,  // no converter between GBK and UTF-8
  kTooLarge,     // more than the converter takes at once
};

// Letters, digits and the escapes %2B, %2F and %3D; never empty.
FormStatus EncryptCommandForm(std::string_view gbkText, std::string_view gbkKey, std::string& cipherText);

// Takes the delivered text with its escapes undone (UndoBase64Escapes), all
// ASCII (the command reads its text as UTF-8 into GBK, which leaves ASCII as
// it is: anything else is not a text the Encryption command delivers); gives
// the GBK text, trimmed of spaces at both ends as the command delivers it
// when asked to trim.
// For kUndecodable, failedAt is the first deciphered byte that is not UTF-8
// (counted from the first deciphered byte, byte-order mark included).
FormStatus DecryptCommandForm(std::string_view base64, std::string_view gbkKey, bool trim,
                              std::string& gbkText, std::size_t& failedAt);

// Plain Base64 of the bytes as they are; never empty.
void EncryptRawForm(std::string_view text, std::string_view key, std::string& cipherText);

// The deciphered bytes up to the first zero byte.
void DecryptRawForm(std::string_view cipherText, std::string_view key, std::string& text);

// Undoes the three escapes that the Encryption command puts into Base64
// text (%2B, %2F, %3D, either case); any other "%" stays as it is.
std::string UndoBase64Escapes(std::string_view text);

// Where character `position` of UndoBase64Escapes(text) came from in text
// (text.size() for the end).
std::size_t EscapedPosition(std::string_view text, std::size_t position);

}  // namespace kestu_cipher
