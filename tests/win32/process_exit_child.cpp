// A child for the exit tests: loads the exit observer, then the plugin,
// hands the observer record 0 and ends the process one of two ways.
//   fatal: GetCommand(5), whose fatal-error report ends the process
//   exit:  a plain ExitProcess(0), as a host ending normally
#include <windows.h>

#include <cstring>

#include "tests/win32/plugin_under_test.h"

int main(int argc, char** argv) {
  const char* how = argc > 1 ? argv[1] : "";
  HMODULE observer = LoadLibraryA("process-exit-observer.dll");
  auto watch = reinterpret_cast<void (*)(const void*)>(
      reinterpret_cast<void*>(GetProcAddress(observer, "WatchRecord")));
  plugin_under_test::Plugin plugin;
  if (!watch || !plugin.Loaded()) return 2;
  watch(plugin.Record(0));
  if (std::strcmp(how, "fatal") == 0) plugin.getCommand(5);
  if (std::strcmp(how, "exit") == 0) ExitProcess(0);
  return 3;
}
