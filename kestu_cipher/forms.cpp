#include "kestu_cipher/forms.h"

#include <algorithm>
#include <cstring>

#include "cipher/text_cipher.h"
#include "commands/command_form.h"
#include "core/hex_digits.h"
#include "host/trim_spaces.h"
#include "kestu_cipher/charset.h"

namespace kestu_cipher {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The library's re-encoding, as the plugin's stream component does it:
// UTF-8 written behind the byte-order mark, a mark on UTF-8 read skipped,
// "?" for a character that GBK cannot hold.
class LibraryRecoder final : public CharsetRecoder {
 public:
  Conversion Recode(std::string_view text, const char*, const char* targetCharset,
                    TextValue& result) override {
    if (std::strcmp(targetCharset, "utf-8") == 0) {
      std::string utf8;
      Conversion conversion = GbkToUtf8(text, utf8);
      if (conversion != Conversion::kOk) return conversion;
      result.assign(kByteOrderMark);
      result += utf8;
      return Conversion::kOk;
    }
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
    return Utf8ToGbk(text, Unmappable::kQuestionMark, result);
  }
};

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
    if (text[i] == '%' && i + 2 < text.size() && HexDigitValue(text[i + 1]) >= 0 &&
        HexDigitValue(text[i + 2]) >= 0) {
      char byte = static_cast<char>(HexDigitValue(text[i + 1]) * 16 + HexDigitValue(text[i + 2]));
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
  LibraryRecoder recoder;
  CommandFormResult form = ::EncryptCommandForm(gbkText, gbkKey, recoder);
  cipherText = std::move(form.text);
  return StatusOf(form.conversion);
}

FormStatus DecryptCommandForm(std::string_view cipherText, std::string_view gbkKey, std::string& gbkText) {
  gbkText.clear();
  const std::string base64 = UndoBase64Escapes(cipherText);
  // The command reads its text as UTF-8 into GBK, which leaves ASCII as it
  // is; anything else is not a text the Encryption command delivers.
  if (std::any_of(base64.begin(), base64.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
    return FormStatus::kNotCipherText;
  // The library's callers keep their own window messages: nothing runs
  // between the decoder's groups.
  LibraryRecoder recoder;
  CommandFormResult form = ::DecryptCommandForm(base64, gbkKey, recoder, nullptr);
  if (form.conversion != Conversion::kOk) return StatusOf(form.conversion);
  gbkText = form.trimming == Trimming::kTrimSpaces ? TrimSpaces(form.text) : std::move(form.text);
  return FormStatus::kOk;
}

void EncryptRawForm(std::string_view text, std::string_view key, std::string& cipherText) {
  cipherText = EncryptText(text, key);
}

void DecryptRawForm(std::string_view cipherText, std::string_view key, std::string& text) {
  text = DecryptText(cipherText, key);
}

}  // namespace kestu_cipher
