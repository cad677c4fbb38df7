// The four functions through which the host discovers the commands.
#include <cstdint>
#include <type_traits>

#include "core/calling_convention.h"
#include "core/owned_text.h"
#include "host/host_interface.h"
#include "host/module_state.h"

extern "C" {

const char* GetPluginDescription() {
  ModuleState& module = Module();
  char* copy = NewTextCopy(ViewText(module.PluginDescription));
  ReleaseText(module.LastDescriptionCopy);
  module.LastDescriptionCopy = copy;
  return copy;
}

std::int32_t GetFormatVersion() { return 3; }

std::int32_t GetCommandCount() { return Module().Registry.count; }

CommandRecord** KESTU_STDCALL GetCommand(std::int32_t index) { return CommandSlot(Module().Registry, index); }

}  // extern "C"

// The host calls them through these types.
static_assert(std::is_same_v<decltype(&GetPluginDescription), DescriptionExport>);
static_assert(std::is_same_v<decltype(&GetFormatVersion), NumberExport>);
static_assert(std::is_same_v<decltype(&GetCommandCount), NumberExport>);
static_assert(std::is_same_v<decltype(&GetCommand), CommandExport>);
