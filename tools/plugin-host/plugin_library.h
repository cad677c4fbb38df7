#pragma once
// The plugin as the host knows it: a DLL reached only through LoadLibrary and
// GetProcAddress, its discovery exports and the 16-byte command records.

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// The routine that runs one command: stdcall (ParameterText, ResultBuffer)
// -> the ResultBuffer address, or 0 for an empty result.
using HandlerRoutine = char*(__stdcall*)(const char* parameterText, char* resultBuffer);
// The direct cipher exports: stdcall (text, key) -> text or null.
using CipherRoutine = const char*(__stdcall*)(const char* text, const char* key);

// The record the host reads for one command: four 32-bit fields.
struct HostCommandRecord {
  const char* name;
  const char* prototype;
  HandlerRoutine handler;
  std::int32_t parameterCount;
};
static_assert(sizeof(HostCommandRecord) == 16, "the host reads four 32-bit fields");

// Export names; the cipher ones are GBK bytes.
inline constexpr char kDescriptionExport[] = "GetPluginDescription";
inline constexpr char kFormatVersionExport[] = "GetFormatVersion";
inline constexpr char kCommandCountExport[] = "GetCommandCount";
inline constexpr char kCommandExport[] = "GetCommand";
// "DES标准加密"
inline constexpr char kEncryptExport[] = "DES\xB1\xEA\xD7\xBC\xBC\xD3\xC3\xDC";
// "DES标准解密"
inline constexpr char kDecryptExport[] = "DES\xB1\xEA\xD7\xBC\xBD\xE2\xC3\xDC";

class PluginLibrary {
 public:
  PluginLibrary() = default;
  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;
  ~PluginLibrary();

  // Loads the DLL; false with the system's error code when it cannot.
  bool Load(const std::string& path, DWORD& error);
  FARPROC Export(const char* name) const;

  // The discovery exports; each needs its export (check with Export first).
  std::string Description() const;
  std::int32_t FormatVersion() const;
  std::int32_t CommandCount() const;
  // GetCommand(index): the slot address. An index outside the table ends in
  // the plugin's fatal-error report.
  HostCommandRecord** CommandSlot(std::int32_t index) const;

 private:
  HMODULE module_ = nullptr;
};

// The exports every listing or call needs; the first one missing, or null.
const char* FirstMissingDiscoveryExport(const PluginLibrary& plugin);

// The records in slot order.
std::vector<const HostCommandRecord*> ReadCommandTable(const PluginLibrary& plugin);

// The record whose name or call form is the given text; a call form also
// matches without its parameter list ("取系统时间" for "取系统时间()").
const HostCommandRecord* FindCommand(const std::vector<const HostCommandRecord*>& table,
                                     const std::string& wanted);

// A record text for printing: null reads as empty.
inline std::string TextAt(const char* address) { return address ? std::string(address) : std::string(); }
