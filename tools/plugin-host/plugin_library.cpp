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
  return TextAt(ExportAs<const char* (*)()>(*this, kDescriptionExport)());
}

std::int32_t PluginLibrary::FormatVersion() const {
  return ExportAs<std::int32_t (*)()>(*this, kFormatVersionExport)();
}

std::int32_t PluginLibrary::CommandCount() const {
  return ExportAs<std::int32_t (*)()>(*this, kCommandCountExport)();
}

HostCommandRecord** PluginLibrary::CommandSlot(std::int32_t index) const {
  return ExportAs<HostCommandRecord**(__stdcall*)(std::int32_t)>(*this, kCommandExport)(index);
}

const char* FirstMissingDiscoveryExport(const PluginLibrary& plugin) {
  for (const char* name : {kDescriptionExport, kFormatVersionExport, kCommandCountExport, kCommandExport})
    if (!plugin.Export(name)) return name;
  return nullptr;
}

std::vector<const HostCommandRecord*> ReadCommandTable(const PluginLibrary& plugin) {
  std::vector<const HostCommandRecord*> table;
  std::int32_t count = plugin.CommandCount();
  for (std::int32_t i = 0; i < count; ++i) table.push_back(*plugin.CommandSlot(i));
  return table;
}

const HostCommandRecord* FindCommand(const std::vector<const HostCommandRecord*>& table,
                                     const std::string& wanted) {
  for (const HostCommandRecord* record : table) {
    if (!record) continue;
    std::string prototype = TextAt(record->prototype);
    if (wanted == TextAt(record->name) || wanted == prototype || wanted == NameOfCallForm(prototype))
      return record;
  }
  return nullptr;
}
