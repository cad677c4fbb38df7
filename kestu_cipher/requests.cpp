#include "kestu_cipher/requests.h"

#include <utility>

#include "kestu_cipher/charset.h"
#include "kestu_cipher/forms.h"

namespace kestu_cipher {

namespace {

kestu_cipher_status StatusOf(Conversion conversion) {
  switch (conversion) {
    case Conversion::kOk:
      return KESTU_CIPHER_OK;
    case Conversion::kInvalid:
      return KESTU_CIPHER_ERROR_INVALID_ENCODING;
    case Conversion::kUnmappable:
      return KESTU_CIPHER_ERROR_NOT_IN_GBK;
    case Conversion::kTooLarge:
      return KESTU_CIPHER_ERROR_OUT_OF_MEMORY;
    case Conversion::kUnavailable:
      return KESTU_CIPHER_ERROR_NO_CONVERTER;
  }
  return KESTU_CIPHER_ERROR_NO_CONVERTER;
}

kestu_cipher_status StatusOf(FormStatus status) {
  switch (status) {
    case FormStatus::kOk:
      return KESTU_CIPHER_OK;
    case FormStatus::kNotCipherText:
      return KESTU_CIPHER_ERROR_NOT_CIPHER_TEXT;
    case FormStatus::kUndecodable:
      return KESTU_CIPHER_ERROR_UNDECODABLE;
    case FormStatus::kUnavailable:
      return KESTU_CIPHER_ERROR_NO_CONVERTER;
    case FormStatus::kTooLarge:
      return KESTU_CIPHER_ERROR_OUT_OF_MEMORY;
  }
  return KESTU_CIPHER_ERROR_NO_CONVERTER;
}

// The caller's text as the GBK bytes a script would hold. A zero byte would
// end a script's text there and lose the rest, so it is refused.
kestu_cipher_status ScriptText(kestu_cipher_encoding encoding, std::string_view text, std::string& gbk) {
  if (text.find('\0') != std::string_view::npos) return KESTU_CIPHER_ERROR_ZERO_BYTE;
  if (encoding == KESTU_CIPHER_ENCODING_UTF8) return StatusOf(Utf8ToGbk(text, Unmappable::kReject, gbk));
  std::string checked;
  kestu_cipher_status status = StatusOf(GbkToUtf8(text, checked));
  if (status == KESTU_CIPHER_OK) gbk.assign(text);
  return status;
}

// A GBK result in the caller's encoding.
kestu_cipher_status CallerText(kestu_cipher_encoding encoding, std::string&& gbk, std::string& result) {
  if (encoding == KESTU_CIPHER_ENCODING_GBK) {
    result = std::move(gbk);
    return KESTU_CIPHER_OK;
  }
  Conversion conversion = GbkToUtf8(gbk, result);
  return conversion == Conversion::kInvalid ? KESTU_CIPHER_ERROR_UNDECODABLE : StatusOf(conversion);
}

// A request's two inputs, the text (or cipher text) first, as script texts.
kestu_cipher_status ScriptTexts(kestu_cipher_encoding encoding, std::string_view text, std::string_view key,
                                std::string& gbkText, std::string& gbkKey) {
  kestu_cipher_status status = ScriptText(encoding, text, gbkText);
  return status == KESTU_CIPHER_OK ? ScriptText(encoding, key, gbkKey) : status;
}

}  // namespace

kestu_cipher_status Encrypt(kestu_cipher_form form, kestu_cipher_encoding encoding, std::string_view text,
                            std::string_view key, std::string& result) {
  result.clear();
  std::string gbkText, gbkKey;
  kestu_cipher_status status = ScriptTexts(encoding, text, key, gbkText, gbkKey);
  if (status != KESTU_CIPHER_OK) return status;
  if (form == KESTU_CIPHER_FORM_RAW) {
    EncryptRawForm(gbkText, gbkKey, result);
    return KESTU_CIPHER_OK;
  }
  return StatusOf(EncryptCommandForm(gbkText, gbkKey, result));
}

kestu_cipher_status Decrypt(kestu_cipher_form form, kestu_cipher_encoding encoding,
                            std::string_view cipherText, std::string_view key, std::string& result) {
  result.clear();
  std::string gbkCipherText, gbkKey, gbkText;
  kestu_cipher_status status = ScriptTexts(encoding, cipherText, key, gbkCipherText, gbkKey);
  if (status != KESTU_CIPHER_OK) return status;
  if (form == KESTU_CIPHER_FORM_RAW) {
    DecryptRawForm(gbkCipherText, gbkKey, gbkText);
  } else {
    status = StatusOf(DecryptCommandForm(gbkCipherText, gbkKey, gbkText));
    if (status != KESTU_CIPHER_OK) return status;
  }
  return CallerText(encoding, std::move(gbkText), result);
}

}  // namespace kestu_cipher
