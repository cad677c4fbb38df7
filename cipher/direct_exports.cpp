#include "cipher/direct_exports.h"

#include <string>

#include "cipher/text_cipher.h"
#include "core/owned_text.h"
#include "core/values.h"

namespace {

// The text each export returned last; owned by the module, null when empty.
char* LastEncryptResult = nullptr;
char* LastDecryptResult = nullptr;
// What the decryption's decoder does after each group; set at load.
Base64GroupAction DecryptGroupAction = nullptr;

TextValue Encrypt(std::string_view text, std::string_view key) { return EncryptText(text, key); }
TextValue Decrypt(std::string_view text, std::string_view key) {
  return DecryptText(text, key, DecryptGroupAction);
}

// Runs the cipher on module copies of the caller's texts and only then
// replaces the slot, so a result is released once a later call has finished
// (an inner call made while the decoder dispatches messages included).
const char* RunIntoSlot(TextValue (*cipher)(std::string_view, std::string_view), char*& slot,
                        const char* text, const char* key) {
  const std::string textCopy(ViewText(text));
  const std::string keyCopy(ViewText(key));
  char* result = NewTextCopy(cipher(textCopy, keyCopy));
  ReleaseText(slot);
  slot = result;
  return slot;
}

}  // namespace

extern "C" const char* KESTU_STDCALL DesStandardEncrypt(const char* text, const char* key) {
  return RunIntoSlot(Encrypt, LastEncryptResult, text, key);
}

extern "C" const char* KESTU_STDCALL DesStandardDecrypt(const char* text, const char* key) {
  return RunIntoSlot(Decrypt, LastDecryptResult, text, key);
}

void SetDirectDecryptGroupAction(Base64GroupAction afterEachGroup) { DecryptGroupAction = afterEachGroup; }

void ReleaseDirectResults() {
  ReleaseText(LastEncryptResult);
  ReleaseText(LastDecryptResult);
}
