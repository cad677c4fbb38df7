#pragma once
// The command form of the text cipher, composed once: what the
// "Encryption(a,b)" command delivers and what "Decryption(a,b)" takes and
// delivers, over a re-encoding given by the caller (the plugin's own, or a
// test's).

#include <string_view>

#include "cipher/base64.h"
#include "commands/charset_recoder.h"
#include "core/values.h"
#include "host/trim_spaces.h"

struct CommandFormResult {
  TextValue text;                             // the result before delivery
  Trimming trimming = Trimming::kKeepSpaces;  // how it is delivered
};

// The GBK text re-encoded to UTF-8 behind the byte-order mark, enciphered
// under the key text, Base64, every byte but letters and digits percent-
// escaped; delivered as it is.
CommandFormResult EncryptCommandForm(std::string_view text, std::string_view key, CharsetRecoder& recoder);

// The cipher text (plain Base64) read from UTF-8 into GBK with every "?"
// removed, deciphered under the key text, the bytes read from UTF-8 into
// GBK; delivered trimmed of spaces. Nothing is percent-unescaped. The
// Base64 decoder runs afterEachGroup after every group of four characters.
CommandFormResult DecryptCommandForm(std::string_view cipherText, std::string_view key,
                                     CharsetRecoder& recoder, Base64GroupAction afterEachGroup);
