#include "kestu_cipher/requests.h"

#include <optional>
#include <utility>

#include "cipher/text_cipher.h"
#include "kestu_cipher/charset.h"
#include "kestu_cipher/forms.h"
#include "kestu_cipher/strict_reading.h"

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
    case FormStatus::kUndecodable:
      return KESTU_CIPHER_ERROR_UNDECODABLE;
    case FormStatus::kUnavailable:
      return KESTU_CIPHER_ERROR_NO_CONVERTER;
    case FormStatus::kTooLarge:
      return KESTU_CIPHER_ERROR_OUT_OF_MEMORY;
  }
  return KESTU_CIPHER_ERROR_NO_CONVERTER;
}

// Offsets are only meaningful for failures about a character of the input.
Outcome Failure(kestu_cipher_status status, kestu_cipher_input input, std::size_t offset) {
  const bool located = status == KESTU_CIPHER_ERROR_INVALID_ENCODING ||
                       status == KESTU_CIPHER_ERROR_NOT_IN_GBK || status == KESTU_CIPHER_ERROR_ZERO_BYTE ||
                       status == KESTU_CIPHER_ERROR_NOT_CIPHER_TEXT ||
                       status == KESTU_CIPHER_ERROR_UNDECODABLE;
  if (!located) return {status, KESTU_CIPHER_INPUT_NONE, 0};
  return {status, input, offset};
}

// The caller's text as the GBK bytes a script would hold. A zero byte would
// end a script's text there and lose the rest, so it is refused.
Outcome ScriptText(kestu_cipher_encoding encoding, kestu_cipher_input input, std::string_view text,
                   std::string& gbk) {
  const std::size_t zero = text.find('\0');
  if (zero != std::string_view::npos) return Failure(KESTU_CIPHER_ERROR_ZERO_BYTE, input, zero);
  std::size_t failedAt = 0;
  if (encoding == KESTU_CIPHER_ENCODING_UTF8) {
    kestu_cipher_status status = StatusOf(Utf8ToGbk(text, Unmappable::kReject, gbk, &failedAt));
    return Failure(status, input, failedAt);
  }
  std::string checked;
  kestu_cipher_status status = StatusOf(GbkToUtf8(text, checked, &failedAt));
  if (status == KESTU_CIPHER_OK) gbk.assign(text);
  return Failure(status, input, failedAt);
}

// A GBK result in the caller's encoding; failedAt: where the GBK failed.
kestu_cipher_status CallerText(kestu_cipher_encoding encoding, std::string&& gbk, std::string& result,
                               std::size_t& failedAt) {
  if (encoding == KESTU_CIPHER_ENCODING_GBK) {
    result = std::move(gbk);
    return KESTU_CIPHER_OK;
  }
  Conversion conversion = GbkToUtf8(gbk, result, &failedAt);
  return conversion == Conversion::kInvalid ? KESTU_CIPHER_ERROR_UNDECODABLE : StatusOf(conversion);
}

bool Has(kestu_cipher_flags flags, kestu_cipher_flags flag) { return (flags & flag) != 0; }

}  // namespace

Key::Key(kestu_cipher_encoding encoding, std::string_view keyText) : encoding_(encoding) {
  checked_ = ScriptText(encoding, KESTU_CIPHER_INPUT_KEY, keyText, gbk_);
  if (!checked_.Ok()) return;
  engine_ = DesEngine::Create();
  const ByteArray derived = engine_->NormaliseKey(DerivedKey(gbk_));
  engine_->BuildRoundKeys(derived);
  bitslice::ScheduleKey(derived.data(), schedule_);
}

Outcome Key::Encrypt(kestu_cipher_form form, kestu_cipher_flags flags, std::string_view text,
                     std::string& result) const {
  result.clear();
  std::string gbkText;
  Outcome outcome = ScriptText(encoding_, KESTU_CIPHER_INPUT_TEXT, text, gbkText);
  if (!outcome.Ok()) return outcome;
  if (form == KESTU_CIPHER_FORM_RAW) {
    EncryptRawForm(gbkText, gbk_, result);
    return {};
  }
  kestu_cipher_status status = StatusOf(EncryptCommandForm(gbkText, gbk_, result));
  if (status != KESTU_CIPHER_OK) return Failure(status, KESTU_CIPHER_INPUT_TEXT, 0);
  if (Has(flags, KESTU_CIPHER_FLAG_NO_ESCAPE)) result = UndoBase64Escapes(result);
  return {};
}

Outcome Key::Decrypt(kestu_cipher_form form, kestu_cipher_flags flags, std::string_view cipherText,
                     std::string& result) const {
  result.clear();
  std::string given;
  Outcome outcome = ScriptText(encoding_, KESTU_CIPHER_INPUT_TEXT, cipherText, given);
  if (!outcome.Ok()) return outcome;
  const bool command = form == KESTU_CIPHER_FORM_COMMAND;
  const bool strict = !Has(flags, KESTU_CIPHER_FLAG_LENIENT);
  // Positions in the Base64 become positions in the text as given. Before
  // any byte outside ASCII both encodings agree byte for byte, and the
  // escapes are the only other difference.
  const std::string base64 = command ? UndoBase64Escapes(given) : std::move(given);
  auto inGiven = [&](std::size_t position) {
    return command ? EscapedPosition(cipherText, position) : position;
  };
  auto fail = [&](kestu_cipher_status status, std::size_t position) {
    return Failure(status, KESTU_CIPHER_INPUT_TEXT, inGiven(position));
  };
  // A deciphered byte maps to a character only when the text is plain Base64.
  auto failDeciphered = [&](kestu_cipher_status status, std::size_t byte) {
    return strict ? fail(status, Base64PositionOfByte(byte))
                  : Failure(status, KESTU_CIPHER_INPUT_TEXT, KESTU_CIPHER_NO_OFFSET);
  };

  // No Encryption result holds a byte outside ASCII.
  if (command) {
    std::size_t outside = 0;
    while (outside < base64.size() && static_cast<unsigned char>(base64[outside]) < 0x80) ++outside;
    if (outside < base64.size()) return fail(KESTU_CIPHER_ERROR_NOT_CIPHER_TEXT, outside);
  }
  if (strict) {
    std::optional<std::size_t> failed = StrictReadingFailure(base64, *engine_);
    if (failed) return fail(KESTU_CIPHER_ERROR_UNDECODABLE, *failed);
  }

  std::string gbkText;
  std::size_t failedAt = 0;
  if (command) {
    kestu_cipher_status status = StatusOf(DecryptCommandForm(base64, gbk_, Has(flags, KESTU_CIPHER_FLAG_TRIM), gbkText, failedAt));
    if (status != KESTU_CIPHER_OK) return failDeciphered(status, failedAt);
  } else {
    DecryptRawForm(base64, gbk_, gbkText);
  }
  kestu_cipher_status status = CallerText(encoding_, std::move(gbkText), result, failedAt);
  // The raw form's GBK is the deciphered bytes themselves. The command
  // form's fails only where the plugin's trimming cut a character in two (a
  // lone 0x80, the euro sign, read as a lead byte): no one character is to blame.
  if (status != KESTU_CIPHER_OK) {
    if (command) return Failure(status, KESTU_CIPHER_INPUT_TEXT, KESTU_CIPHER_NO_OFFSET);
    return failDeciphered(status, failedAt);
  }
  return {};
}

}  // namespace kestu_cipher
