// The library entry: load-time set-up, the command table, and unload.
// This is the one file that knows every command.
#include <windows.h>

#include <type_traits>

#include "cipher/direct_exports.h"
#include "commands/crypto_commands.h"
#include "commands/date_command.h"
#include "commands/machine_commands.h"
#include "core/one_based_array.h"
#include "core/owned_text.h"
#include "host/fatal_error.h"
#include "host/host_interface.h"
#include "host/messages.h"
#include "host/module_state.h"
#include "platform/com.h"
#include "platform/executable_path.h"
#include "platform/message_pump.h"

// Releases the C++ runtime's own lasting allocations (libstdc++).
namespace __gnu_cxx {
void __freeres() noexcept;
}

// Callers in the process reach the direct exports through this type.
static_assert(std::is_same_v<decltype(&DesStandardEncrypt), DirectCipherExport>);
static_assert(std::is_same_v<decltype(&DesStandardDecrypt), DirectCipherExport>);

namespace {

// OLE on the loading thread, from load to unload. A thread that is in the
// multithreaded apartment already cannot take it; its COM is left as it is.
platform::com::ApartmentScope OleApartment;

void RegisterCommands(ModuleState& module) {
  ReleaseText(module.PluginDescription);
  module.PluginDescription = NewTextCopy(messages::kPluginDescription);
  CommandRegistry& registry = module.Registry;
  AddCommand(registry, "Encryption", "Encryption(a,b)", EncryptionCommand, 2);
  AddCommand(registry, "Decryption", "Decryption(a,b)", DecryptionCommand, 2);
  AddCommand(registry, "Orvak_GetDate", messages::kDatePrototype, Orvak_GetDate, 0);
  AddCommand(registry, "Orvak_GetCpuId", messages::kCpuIdPrototype, Orvak_GetCpuId, 0);
  AddCommand(registry, "Orvak_FileMD5", messages::kFileMd5Prototype, Orvak_FileMD5, 0);
}

void PluginCleanup(ModuleState& module) {
  ReleaseCpuIdCache();
  ReleaseText(module.PluginDescription);
  ReleaseRegistry(module.Registry);
  ReleaseText(module.LastDescriptionCopy);
  ReleaseDirectResults();
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  ModuleState& module = Module();
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      SetIndexFailureHandler(ReportIndexFailure);
      SetDirectDecryptGroupAction(platform::DispatchWaitingMessages);
      OleApartment = platform::com::ApartmentScope::EnterOle();
      module.Host = SplitHostPath(platform::ExecutablePath());
      module.Registry = CommandRegistry{};
      RegisterCommands(module);
      break;
    case DLL_PROCESS_DETACH:
      // The fatal-error report ends the process as it stands, in the middle
      // of whatever call failed: nothing is released on that path.
      if (FatalExitStarted()) {
        OleApartment.Abandon();
        break;
      }
      PluginCleanup(module);
      // When the whole process is ending, other modules may already be gone:
      // leave COM alone then, as the system reclaims everything anyway.
      if (reserved) {
        OleApartment.Abandon();
        break;
      }
      OleApartment.Leave();
      // The statically linked C++ runtime keeps an emergency exception
      // arena (about 19 KB) that nothing frees; without this every load and
      // unload of the library would lose it.
      __gnu_cxx::__freeres();
      break;
    default:
      break;
  }
  return TRUE;
}
