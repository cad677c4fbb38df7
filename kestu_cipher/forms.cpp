#include "kestu_cipher/forms.h"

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
// A failed conversion leaves where it stopped in failedAt, counted in the
// text as given (a skipped mark included).
class LibraryRecoder final : public CharsetRecoder {
 public:
  Conversion Recode(std::string_view text, const char*, const char* targetCharset,
                    TextValue& result) override {
    if (std::strcmp(targetCharset, "utf-8") == 0) {
      std::string utf8;
      Conversion conversion = GbkToUtf8(text, utf8, &failedAt);
      if (conversion != Conversion::kOk) return conversion;
      result.assign(kByteOrderMark);
      result += utf8;
      return Conversion::kOk;
    }
    std::size_t skipped = 0;
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
      text.remove_prefix(kByteOrderMark.size());
      skipped = kByteOrderMark.size();
    }
    Conversion conversion = Utf8ToGbk(text, Unmappable::kQuestionMark, result, &failedAt);
    failedAt += skipped;
    return conversion;
  }

  std::size_t failedAt = 0;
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

namespace {

// The character that text[i] begins once the escapes are undone, and how
// many bytes of text it takes: 3 for an escape of "+", "/" or "=", else 1.
std::size_t UnescapedAt(std::string_view text, std::size_t i, char& character) {
  character = text[i];
  if (text[i] == '%' && i + 2 < text.size() && HexDigitValue(text[i + 1]) >= 0 &&
      HexDigitValue(text[i + 2]) >= 0) {
    char byte = static_cast<char>(HexDigitValue(text[i + 1]) * 16 + HexDigitValue(text[i + 2]));
    if (byte == '+' || byte == '/' || byte == '=') {
      character = byte;
      return 3;
    }
  }
  return 1;
}

}  // namespace

std::string UndoBase64Escapes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  char character;
  for (std::size_t i = 0; i < text.size();) {
    i += UnescapedAt(text, i, character);
    out.push_back(character);
  }
  return out;
}

std::size_t EscapedPosition(std::string_view text, std::size_t position) {
  std::size_t i = 0;
  char character;
  for (; i < text.size() && position > 0; --position) i += UnescapedAt(text, i, character);
  return i;
}

FormStatus EncryptCommandForm(std::string_view gbkText, std::string_view gbkKey, std::string& cipherText) {
  LibraryRecoder recoder;
  CommandFormResult form = ::EncryptCommandForm(gbkText, gbkKey, recoder);
  cipherText = std::move(form.text);
  return StatusOf(form.conversion);
}

FormStatus DecryptCommandForm(std::string_view base64, std::string_view gbkKey, bool trim,
                              std::string& gbkText, std::size_t& failedAt) {
  gbkText.clear();
  // The library's callers keep their own window messages: nothing runs
  // between the decoder's groups. The cipher text is ASCII, so only the
  // deciphered bytes' conversion can fail.
  LibraryRecoder recoder;
  CommandFormResult form = ::DecryptCommandForm(base64, gbkKey, recoder, nullptr);
  failedAt = recoder.failedAt;
  if (form.conversion != Conversion::kOk) return StatusOf(form.conversion);
  gbkText = trim ? TrimSpaces(form.text) : std::move(form.text);
  return FormStatus::kOk;
}

void EncryptRawForm(std::string_view text, std::string_view key, std::string& cipherText) {
  cipherText = EncryptText(text, key);
}

void DecryptRawForm(std::string_view cipherText, std::string_view key, std::string& text) {
  text = DecryptText(cipherText, key);
}

}  // namespace kestu_cipher
