#pragma once
// Kestu.dll as the host meets it: loaded with LoadLibrary from beside the
// running program, its discovery exports, command records and direct cipher
// exports found with GetProcAddress, the record layout as the host knows it.
// Plain on purpose (no GoogleTest, no containers): the soak test includes it
// and must stay small, because the own-file digest hashes the calling program.
#include <windows.h>

#include <cstdint>
#include <cstring>

namespace plugin_under_test {

using Handler = char*(__stdcall*)(const char* parameterText, char* resultBuffer);
using Cipher = const char*(__stdcall*)(const char* text, const char* key);
using TextExport = const char* (*)();
using NumberExport = std::int32_t (*)();

// The host's view of one command: four 32-bit fields.
struct CommandRecord {
  const char* name;
  const char* prototype;
  Handler handler;
  std::int32_t parameterCount;
};
static_assert(sizeof(CommandRecord) == 16);
using CommandExport = CommandRecord**(__stdcall*)(std::int32_t index);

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

// "DES标准加密" and "DES标准解密" as GBK bytes.
inline constexpr char kEncryptExport[] = "DES\xB1\xEA\xD7\xBC\xBC\xD3\xC3\xDC";
inline constexpr char kDecryptExport[] = "DES\xB1\xEA\xD7\xBC\xBD\xE2\xC3\xDC";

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
    description = Export<TextExport>("GetPluginDescription");
    commandCount = Export<NumberExport>("GetCommandCount");
    formatVersion = Export<NumberExport>("GetFormatVersion");
    getCommand = Export<CommandExport>("GetCommand");
    encrypt = Export<Cipher>(kEncryptExport);
    decrypt = Export<Cipher>(kDecryptExport);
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
      if (record && record->name && std::strcmp(record->name, name) == 0) return record;
    }
    return nullptr;
  }
  Handler HandlerOf(int index) const {
    const CommandRecord* record = Record(index);
    return record ? record->handler : nullptr;
  }

  TextExport description = nullptr;
  NumberExport commandCount = nullptr, formatVersion = nullptr;
  CommandExport getCommand = nullptr;
  Cipher encrypt = nullptr, decrypt = nullptr;

 private:
  HMODULE module_ = nullptr;
  DWORD loadError_ = 0;
};

}  // namespace plugin_under_test
