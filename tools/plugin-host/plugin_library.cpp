/*
 * Holds one loaded DLL and looks each routine up by name at the moment it is called, so only the
 * module handle is kept. Load must succeed first, and FirstMissingDiscoveryExport must find
 * nothing missing before a discovery method is used. ReadCommandTable then collects the record
 * pointers that FindCommand searches; use them only while the PluginLibrary exists.
 */
#include "tools/plugin-host/plugin_library.h"

namespace {

template <class Routine>
Routine ExportAs(const PluginLibrary& plugin, const char* name) {
  return reinterpret_cast<Routine>(reinterpret_cast<void*>(plugin.Export(name)));
}

// The call form without its parameter list: "取系统时间()" -> "取系统时间".
std::string NameOfCallForm(const std::string& callForm) { return callForm.substr(0, callForm.find('(')); }

}  // namespace

PluginLibrary::~PluginLibrary() {
  if (module_) FreeLibrary(module_);
}

bool PluginLibrary::Load(const std::string& path, DWORD& error) {
  module_ = LoadLibraryA(path.c_str());
  error = module_ ? 0 : GetLastError();
  return module_ != nullptr;
}

FARPROC PluginLibrary::Export(const char* name) const {
  return module_ ? GetProcAddress(module_, name) : nullptr;
}

std::string PluginLibrary::Description() const {
  return TextAt(ExportAs<DescriptionExport>(*this, kDescriptionExport)());
}

std::int32_t PluginLibrary::FormatVersion() const {
  return ExportAs<NumberExport>(*this, kFormatVersionExport)();
}

std::int32_t PluginLibrary::CommandCount() const {
  return ExportAs<NumberExport>(*this, kCommandCountExport)();
}

CommandRecord** PluginLibrary::CommandSlot(std::int32_t index) const {
  return ExportAs<CommandExport>(*this, kCommandExport)(index);
}

const char* FirstMissingDiscoveryExport(const PluginLibrary& plugin) {
  for (const char* name : {kDescriptionExport, kFormatVersionExport, kCommandCountExport, kCommandExport})
    if (!plugin.Export(name)) return name;
  return nullptr;
}

std::vector<const CommandRecord*> ReadCommandTable(const PluginLibrary& plugin) {
  std::vector<const CommandRecord*> table;
  std::int32_t count = plugin.CommandCount();
  // An empty slot goes in as null, so positions equal plugin indexes; a count of zero or less
  // gives an empty table.
  for (std::int32_t i = 0; i < count; ++i) table.push_back(*plugin.CommandSlot(i));
  return table;
}

const CommandRecord* FindCommand(const std::vector<const CommandRecord*>& table, const std::string& wanted) {
  for (const CommandRecord* record : table) {
    if (!record) continue;
    std::string prototype = TextAt(record->CommandPrototype);
    // The first match in slot order wins. A form without a parenthesis is compared whole, since
    // find then gives npos.
    if (wanted == TextAt(record->CommandName) || wanted == prototype || wanted == NameOfCallForm(prototype))
      return record;
  }
  return nullptr;
}
