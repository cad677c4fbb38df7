// "取自身MD5()": the digest of the host's executable, read whole on every call.
#include "commands/file_digest.h"
#include "commands/machine_commands.h"
#include "host/handler_helpers.h"
#include "host/host_path.h"
#include "host/module_state.h"

extern "C" char* KESTU_STDCALL Orvak_FileMD5(const char*, char* resultBuffer) {
  return DeliverResult(FileDigestText(JoinHostPath(Module().Host)), resultBuffer, Trimming::kTrimSpaces);
}
