#include "commands/crypto_commands.h"

#include "host/handler_helpers.h"

// Not built yet: deliver the empty text.
char* KESTU_STDCALL EncryptionCommand(const char*, char* resultBuffer) {
  return DeliverResult({}, resultBuffer, false);
}

char* KESTU_STDCALL DecryptionCommand(const char*, char* resultBuffer) {
  return DeliverResult({}, resultBuffer, true);
}
