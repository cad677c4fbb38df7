#pragma once
// The plugin as the host knows it: a DLL reached only through LoadLibrary and
// GetProcAddress, its discovery exports and the 16-byte command records
// (declared in host/host_interface.h).

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/host_interface.h"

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
  CommandRecord** CommandSlot(std::int32_t index) const;

 private:
  HMODULE module_ = nullptr;
};

// The exports every listing or call needs; the first one missing, or null.
const char* FirstMissingDiscoveryExport(const PluginLibrary& plugin);

// The records in slot order.
std::vector<const CommandRecord*> ReadCommandTable(const PluginLibrary& plugin);

// The record whose name or call form is the given text; a call form also
// matches without its parameter list ("取系统时间" for "取系统时间()").
const CommandRecord* FindCommand(const std::vector<const CommandRecord*>& table, const std::string& wanted);

// A record text for printing: null reads as empty.
inline std::string TextAt(const char* address) { return address ? std::string(address) : std::string(); }
