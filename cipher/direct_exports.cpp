#include "cipher/direct_exports.h"

#include <string>

#include "cipher/text_cipher.h"
#include "host/owned_text.h"
#include "host/values.h"

namespace {

// The text each export returned last; owned by the module, null when empty.
char* LastEncryptResult = nullptr;
char* LastDecryptResult = nullptr;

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
  return RunIntoSlot(EncryptText, LastEncryptResult, text, key);
}

extern "C" const char* KESTU_STDCALL DesStandardDecrypt(const char* text, const char* key) {
  return RunIntoSlot(DecryptText, LastDecryptResult, text, key);
}

void ReleaseDirectResults() {
  ReleaseText(LastEncryptResult);
  ReleaseText(LastDecryptResult);
}
