#pragma once
// The plugin as the host meets it: the routines it calls, the command record
// it reads and the names it looks the exports up by. Declarations only, so
// that the plugin, plugin-host and the Windows tests share one copy without
// taking in any of the plugin's code.

#include <cstdint>

#include "core/calling_convention.h"

// The routine the host calls to run one command: (ParameterText,
// ResultBuffer) -> the ResultBuffer address, or null for an empty result.
using CommandHandler = char*(KESTU_STDCALL*)(const char* parameterText, char* resultBuffer);

// The record the host reads for one command: four 32-bit fields.
struct CommandRecord {
  char* CommandName;
  char* CommandPrototype;
  CommandHandler Handler;
  std::int32_t ParameterCount;
};

#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(CommandRecord) == 16, "the host reads four 32-bit fields");
#endif

// The discovery exports: GetPluginDescription; GetFormatVersion and
// GetCommandCount; GetCommand(index), the address of that index's slot.
using DescriptionExport = const char* (*)();
using NumberExport = std::int32_t (*)();
using CommandExport = CommandRecord**(KESTU_STDCALL*)(std::int32_t index);
// The direct cipher exports: (text, key) -> the result text, or null.
using DirectCipherExport = const char*(KESTU_STDCALL*)(const char* text, const char* key);

inline constexpr char kDescriptionExport[] = "GetPluginDescription";
inline constexpr char kFormatVersionExport[] = "GetFormatVersion";
inline constexpr char kCommandCountExport[] = "GetCommandCount";
inline constexpr char kCommandExport[] = "GetCommand";
// "DES标准加密" and "DES标准解密" as GBK bytes.
inline constexpr char kEncryptExport[] = "DES\xB1\xEA\xD7\xBC\xBC\xD3\xC3\xDC";
inline constexpr char kDecryptExport[] = "DES\xB1\xEA\xD7\xBC\xBD\xE2\xC3\xDC";
