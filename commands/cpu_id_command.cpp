// "取CpuID()": runs kCpuIdScript in the script control. COM is already
// initialised on the calling thread (the library does it at load).
#include "commands/cpu_id_script.h"
#include "commands/machine_commands.h"
#include "host/handler_helpers.h"
#include "core/owned_text.h"
#include "platform/com.h"

namespace {

// The text the latest query produced, untrimmed; null while none has yet
// produced a non-empty one.
char* CpuIdCache = nullptr;

bool CpuIdCacheIsEmpty() { return !CpuIdCache || CpuIdCache[0] == '\0'; }

}  // namespace

extern "C" char* KESTU_STDCALL Orvak_GetCpuId(const char*, char* resultBuffer) {
  using namespace platform::com;
  // Declared first so that it is released last, after the delivery.
  ComPtr<IDispatch> scriptControl;
  if (CpuIdCacheIsEmpty()) {
    // Each step runs whatever the earlier ones achieved: on an empty object
    // the calls do nothing and the run yields an empty value.
    scriptControl = CreateObject("ScriptControl");
    PutProperty(scriptControl, L"Language", Variant::AnsiText("VBScript"));
    Variant script = Variant::AnsiText(kCpuIdScript);
    CallMethod(scriptControl, L"ExecuteStatement", {&script});
    Variant procedure = Variant::AnsiText(kCpuIdProcedure);
    HRESULT outcome;
    Variant returned = CallMethod(scriptControl, L"Run", {&procedure}, &outcome);
    if (outcome == DISP_E_BADPARAMCOUNT) {
      // Wine's script control insists on Run's parameter array, which the
      // platform's own lets a caller leave out: give it an empty one.
      Variant noParameters = Variant::EmptyVariantArray();
      Variant reference = Variant::ReferenceTo(noParameters);
      returned = CallMethod(scriptControl, L"Run", {&procedure, &reference});
    }
    TextValue identifier = TextOfVariant(returned);
    returned = Variant();
    ReleaseText(CpuIdCache);
    CpuIdCache = NewTextCopy(identifier);
  }
  return DeliverResult(ViewText(CpuIdCache), resultBuffer, Trimming::kTrimSpaces);
}

void ReleaseCpuIdCache() { ReleaseText(CpuIdCache); }
