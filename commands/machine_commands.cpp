/*
 * Both exports ignore their parameter text and deliver an empty result, so the release function
 * has nothing to free.
 */
#include "commands/machine_commands.h"

#include "host/handler_helpers.h"

// Not built yet: deliver the empty text.
extern "C" char* KESTU_STDCALL Orvak_GetCpuId(const char*, char* resultBuffer) {
  return DeliverResult({}, resultBuffer, true);
}

extern "C" char* KESTU_STDCALL Orvak_FileMD5(const char*, char* resultBuffer) {
  return DeliverResult({}, resultBuffer, true);
}

void ReleaseCpuIdCache() {}
