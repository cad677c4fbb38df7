// A DLL that looks at one command record of the plugin when the process
// ends. Loaded before the plugin, it is told of the process end after the
// plugin, so it sees whether the plugin released its records on the way
// out: a released record no longer holds its name where it did.
#include <windows.h>

namespace {

const char* const* watchedName = nullptr;
const char* nameSeen = nullptr;

void Say(const char* text) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, lstrlenA(text), &written, nullptr);
}

}  // namespace

// record: the address of a 16-byte command record; its first field is the name.
extern "C" __declspec(dllexport) void WatchRecord(const void* record) {
  watchedName = static_cast<const char* const*>(record);
  nameSeen = *watchedName;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_DETACH && watchedName)
    Say(*watchedName == nameSeen ? "records kept at exit\n" : "records released at exit\n");
  return TRUE;
}
