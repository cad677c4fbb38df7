#pragma once
// Loading and unloading the plugin many times, and the process figures that
// show what a load or a call leaves behind: private bytes, heap bytes in use
// and the next free thread-local storage index. Plain (no containers, no
// GoogleTest): the soak test includes it.
#include <windows.h>
#include <psapi.h>

#include "tests/win32/plugin_under_test.h"

namespace load_cycles {

// Committed private pages of the process, summed region by region.
inline SIZE_T CommittedPrivateBytes() {
  SIZE_T committed = 0;
  MEMORY_BASIC_INFORMATION region;
  for (const char* address = nullptr; VirtualQuery(address, &region, sizeof region) == sizeof region;) {
    if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) committed += region.RegionSize;
    const char* next = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
    if (next <= address) break;
    address = next;
  }
  return committed;
}

// The process's private bytes: PrivateUsage where the system fills it in;
// Wine leaves it 0, so there the committed private pages stand for it.
struct MemoryReading {
  SIZE_T privateUsage;
  SIZE_T committedPrivate;
  SIZE_T Bytes() const { return privateUsage ? privateUsage : committedPrivate; }
};

inline MemoryReading ReadMemory() {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  // K32GetProcessMemoryInfo in kernel32 (psapi.h maps the name).
  if (!GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                            sizeof counters))
    counters.PrivateUsage = 0;
  return {counters.PrivateUsage, CommittedPrivateBytes()};
}

// Bytes in use in every heap of the process (the C runtime's included): a
// block the plugin keeps shows up here however small it is. -1 when the
// heaps cannot be walked.
inline long long HeapBytesInUse() {
  HANDLE heaps[64];
  DWORD count = GetProcessHeaps(64, heaps);
  if (count == 0 || count > 64) return -1;
  long long total = 0;
  for (DWORD i = 0; i < count; ++i) {
    if (!HeapLock(heaps[i])) return -1;
    PROCESS_HEAP_ENTRY entry{};
    while (HeapWalk(heaps[i], &entry))
      if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) total += entry.cbData;
    HeapUnlock(heaps[i]);
  }
  return total;
}

// The lowest free thread-local storage index: it climbs when something
// takes an index at load and never gives it back.
inline DWORD NextTlsIndex() {
  DWORD index = TlsAlloc();
  TlsFree(index);
  return index;
}

struct Outcome {
  int passed;           // cycles that passed before the first failure
  const char* failure;  // what went wrong in the next one; null when none did
  bool Passed() const { return failure == nullptr; }
};

// Loads the plugin count times as PluginType (plugin_under_test::Plugin or
// a type derived from it), hands each load to use (false: a call failed),
// unloads it and checks that it is gone from the process.
template <class PluginType = plugin_under_test::Plugin, class Use>
Outcome Run(int count, Use&& use) {
  for (int i = 0; i < count; ++i) {
    PluginType plugin;
    if (!plugin.Loaded()) return {i, "the plugin does not load"};
    if (!use(plugin)) return {i, "a call on the loaded plugin failed"};
    plugin.Unload();
    if (GetModuleHandleA(plugin_under_test::PluginPath::kName)) return {i, "the library stayed loaded"};
  }
  return {count, nullptr};
}

}  // namespace load_cycles
