#pragma once
// Kestu.dll as the host meets it: loaded with LoadLibrary from beside the
// running program, its discovery exports, command records and direct cipher
// exports found with GetProcAddress, typed as host/host_interface.h says.
// Plain on purpose (no GoogleTest, no containers): the soak test includes it
// and must stay small, because the own-file digest hashes the calling program.
#include <windows.h>

#include <cstdint>
#include <cstring>

#include "host/host_interface.h"

namespace plugin_under_test {

// Where each command stands in the table GetCommand reads from.
enum CommandIndex : std::int32_t {
  kEncryptionIndex = 0,
  kDecryptionIndex = 1,
  kDateIndex = 2,
  kCpuIdIndex = 3,
  kFileMd5Index = 4,
};

// What every result buffer holds before a call, so a test sees exactly
// which bytes a handler wrote.
inline constexpr char kFill = '\x5A';

// Kestu.dll in the running program's folder. A program path too long for
// the buffer leaves the bare name, which the loader looks up in the
// program's folder first.
struct PluginPath {
  static constexpr char kName[] = "Kestu.dll";
  char text[MAX_PATH] = {};
  PluginPath() {
    DWORD length = GetModuleFileNameA(nullptr, text, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) length = 0;
    while (length > 0 && text[length - 1] != '\\') --length;
    if (length + sizeof kName > MAX_PATH) length = 0;
    std::memcpy(text + length, kName, sizeof kName);
  }
};

template <class Routine>
Routine ExportOf(HMODULE module, const char* name) {
  return reinterpret_cast<Routine>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

class Plugin {
 public:
  Plugin() { Load(); }
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;
  ~Plugin() { Unload(); }

  // Loads the plugin (again) and resolves the exports the host resolves;
  // false when the library or one of them is missing. The records are read
  // only when asked for, so a test sees the plugin as freshly loaded.
  bool Load() {
    Unload();
    module_ = LoadLibraryA(PluginPath().text);
    if (!module_) {
      loadError_ = GetLastError();
      return false;
    }
    description = Export<DescriptionExport>(kDescriptionExport);
    commandCount = Export<NumberExport>(kCommandCountExport);
    formatVersion = Export<NumberExport>(kFormatVersionExport);
    getCommand = Export<CommandExport>(kCommandExport);
    encrypt = Export<DirectCipherExport>(kEncryptExport);
    decrypt = Export<DirectCipherExport>(kDecryptExport);
    return Loaded();
  }
  void Unload() {
    if (module_) FreeLibrary(module_);
    module_ = nullptr;
    loadError_ = 0;
    description = nullptr;
    commandCount = formatVersion = nullptr;
    getCommand = nullptr;
    encrypt = decrypt = nullptr;
  }

  HMODULE Module() const { return module_; }
  DWORD LoadError() const { return loadError_; }  // GetLastError of a failed load
  bool Loaded() const {
    return module_ && description && commandCount && formatVersion && getCommand && encrypt && decrypt;
  }
  template <class Routine>
  Routine Export(const char* name) const {
    return ExportOf<Routine>(module_, name);
  }

  // The record GetCommand gives for an index, as the host reads it.
  const CommandRecord* Record(int index) const { return getCommand ? *getCommand(index) : nullptr; }
  // The record of the command with this name, or null.
  const CommandRecord* RecordNamed(const char* name) const {
    if (!commandCount) return nullptr;
    for (int i = 0; i < commandCount(); ++i) {
      const CommandRecord* record = Record(i);
      if (record && record->CommandName && std::strcmp(record->CommandName, name) == 0) return record;
    }
    return nullptr;
  }
  CommandHandler HandlerOf(int index) const {
    const CommandRecord* record = Record(index);
    return record ? record->Handler : nullptr;
  }

  DescriptionExport description = nullptr;
  NumberExport commandCount = nullptr, formatVersion = nullptr;
  CommandExport getCommand = nullptr;
  DirectCipherExport encrypt = nullptr, decrypt = nullptr;

 private:
  HMODULE module_ = nullptr;
  DWORD loadError_ = 0;
};

}  // namespace plugin_under_test
