// OLE from load to unload: the plugin gives back at unload exactly what its
// initialisation at load took, so the loading thread's COM ends as it began,
// whatever apartment the thread was in before. Wine forgives an unbalanced
// OleUninitialize, so the plugin's own calls are counted as well, through
// its import of OleUninitialize.
#include <gtest/gtest.h>
#include <objbase.h>
#include <ole2.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "tests/win32/plugin_under_test.h"

namespace {

using Uninitialize = void(WINAPI*)();
Uninitialize realOleUninitialize = nullptr;
std::atomic<int> pluginUninitialisations{0};

void WINAPI CountingOleUninitialize() {
  ++pluginUninitialisations;
  realOleUninitialize();
}

// Points the module's import of ole32!OleUninitialize at the counter.
bool CountOleUninitialize(HMODULE module) {
  auto* base = reinterpret_cast<std::uint8_t*>(module);
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
  const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (!directory.VirtualAddress) return false;
  for (auto* import = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
       import->Name; ++import) {
    if (lstrcmpiA(reinterpret_cast<const char*>(base + import->Name), "ole32.dll") != 0) continue;
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + import->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + import->FirstThunk);
    for (; names->u1.AddressOfData; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(byName->Name), "OleUninitialize") != 0) continue;
      DWORD protection;
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &protection);
      realOleUninitialize = reinterpret_cast<Uninitialize>(slots->u1.Function);
      slots->u1.Function = reinterpret_cast<DWORD_PTR>(&CountingOleUninitialize);
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, protection, &protection);
      return true;
    }
  }
  return false;
}

enum class Apartment { kNone, kSingleThreaded, kMultithreaded };

// CoInitializeEx once more tells where the thread is: S_FALSE in the asked
// apartment, RPC_E_CHANGED_MODE in the other one, S_OK in none.
HRESULT InitialiseAgain(DWORD model) {
  HRESULT result = CoInitializeEx(nullptr, model);
  if (SUCCEEDED(result)) CoUninitialize();
  return result;
}

TEST(OleApartment, UnloadGivesBackOnlyWhatLoadTook) {
  const struct {
    const char* name;
    Apartment before;
    int uninitialisations;  // by the plugin at unload
    DWORD probe;            // the model asked for after the unload
    HRESULT afterUnload;    // its answer: the thread is where it was before
  } cases[] = {
      {"no apartment", Apartment::kNone, 1, COINIT_APARTMENTTHREADED, S_OK},
      {"single-threaded apartment", Apartment::kSingleThreaded, 1, COINIT_APARTMENTTHREADED, S_FALSE},
      // OleInitialize fails on this thread and takes nothing: giving back
      // at unload would take the caller's own reference.
      {"multithreaded apartment", Apartment::kMultithreaded, 0, COINIT_MULTITHREADED, S_FALSE},
  };
  for (const auto& c : cases) {
    HRESULT entered = S_OK, afterUnload = E_FAIL;
    bool loaded = false, described = false, counted = false;
    pluginUninitialisations = 0;
    std::thread([&] {
      if (c.before == Apartment::kSingleThreaded) entered = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
      if (c.before == Apartment::kMultithreaded) entered = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
      {
        plugin_under_test::Plugin plugin;
        loaded = plugin.Loaded();
        described = loaded && plugin.description() != nullptr;
        counted = loaded && CountOleUninitialize(plugin.Module());
      }
      afterUnload = InitialiseAgain(c.probe);
      if (c.before != Apartment::kNone) CoUninitialize();
    }).join();
    EXPECT_EQ(entered, S_OK) << c.name;
    EXPECT_TRUE(described) << c.name;
    ASSERT_TRUE(counted) << c.name << ": the plugin imports no OleUninitialize";
    EXPECT_EQ(pluginUninitialisations, c.uninitialisations) << c.name;
    EXPECT_EQ(afterUnload, c.afterUnload) << c.name;
  }
}

}  // namespace
