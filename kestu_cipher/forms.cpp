#include "kestu_cipher/forms.h"

#include <algorithm>

#include "cipher/text_cipher.h"
#include "commands/percent_escape.h"
#include "host/trim_spaces.h"
#include "kestu_cipher/charset.h"

namespace kestu_cipher {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

FormStatus StatusOf(Conversion conversion) {
  switch (conversion) {
    case Conversion::kOk:
      return FormStatus::kOk;
    case Conversion::kUnavailable:
      return FormStatus::kUnavailable;
    case Conversion::kTooLarge:
      return FormStatus::kTooLarge;
    default:
      return FormStatus::kUndecodable;
  }
}

}  // namespace

std::string UndoBase64Escapes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      char byte = static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      if (byte == '+' || byte == '/' || byte == '=') {
        out.push_back(byte);
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

FormStatus EncryptCommandForm(std::string_view gbkText, std::string_view gbkKey, std::string& cipherText) {
  cipherText.clear();
  // The cipher runs on UTF-8 behind the byte-order mark, as the stream writes
  // it: for the empty text too, which enciphers the mark alone.
  std::string utf8;
  Conversion conversion = GbkToUtf8(gbkText, utf8);
  if (conversion != Conversion::kOk) return StatusOf(conversion);
  std::string marked(kByteOrderMark);
  marked += utf8;
  cipherText = PercentEscape(EncryptText(marked, gbkKey));
  return FormStatus::kOk;
}

FormStatus DecryptCommandForm(std::string_view cipherText, std::string_view gbkKey, std::string& gbkText) {
  gbkText.clear();
  std::string base64 = UndoBase64Escapes(cipherText);
  // The command reads its text as UTF-8 into GBK, which leaves ASCII as it
  // is; anything else is not a text the Encryption command delivers.
  if (std::any_of(base64.begin(), base64.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
    return FormStatus::kNotCipherText;
  base64.erase(std::remove(base64.begin(), base64.end(), '?'), base64.end());

  std::string plainBytes = DecryptText(base64, gbkKey);
  std::string_view deciphered = plainBytes;
  if (deciphered.substr(0, kByteOrderMark.size()) == kByteOrderMark)
    deciphered.remove_prefix(kByteOrderMark.size());
  std::string gbk;
  Conversion conversion = Utf8ToGbk(deciphered, Unmappable::kQuestionMark, gbk);
  if (conversion != Conversion::kOk) return StatusOf(conversion);
  gbkText = TrimSpaces(gbk);
  return FormStatus::kOk;
}

void EncryptRawForm(std::string_view text, std::string_view key, std::string& cipherText) {
  cipherText = EncryptText(text, key);
}

void DecryptRawForm(std::string_view cipherText, std::string_view key, std::string& text) {
  text = DecryptText(cipherText, key);
}

}  // namespace kestu_cipher
