// Soak and leak test: drives Kestu.dll as the host does, through the command
// records and the direct cipher exports, tens of thousands of times, and
// loads and unloads it a thousand times. The process's private bytes are
// taken after a warm-up and again at the end, with the plugin loaded and
// the same calls made before each reading; growth above 1 MiB fails.
//
// Plain C-style on purpose: the own-file digest command hashes this
// program's file on every call, so the program stays small.
#include <windows.h>
#include <ole2.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "tests/support/escaped_base64.h"
#include "tests/win32/load_cycles.h"
#include "tests/win32/plugin_under_test.h"

namespace {

// "soak测试" and "密钥" in GBK.
constexpr char kPlain[] = "soak\xB2\xE2\xCA\xD4";
constexpr char kKey[] = "\xC3\xDC\xD4\xBF";

constexpr int kCalls = 20000;
constexpr int kWarmUpCalls = 200;
constexpr int kLoadCycles = 1000;
constexpr int kWarmUpCycles = 20;
constexpr long kAllowedGrowth = 1 << 20;

// Loaded on construction; the command handlers are read by Resolve.
struct Plugin : plugin_under_test::Plugin {
  CommandHandler encryption = nullptr, decryption = nullptr, date = nullptr, cpuId = nullptr,
                 fileMd5 = nullptr;
};

int failures = 0;

void Fail(const char* what, int call) {
  if (++failures <= 20) std::printf("FAILED: %s (call %d)\n", what, call);
}

bool Resolve(Plugin& plugin) {
  if (!plugin.Loaded()) return false;
  plugin.encryption = plugin.HandlerOf(plugin_under_test::kEncryptionIndex);
  plugin.decryption = plugin.HandlerOf(plugin_under_test::kDecryptionIndex);
  plugin.date = plugin.HandlerOf(plugin_under_test::kDateIndex);
  plugin.cpuId = plugin.HandlerOf(plugin_under_test::kCpuIdIndex);
  plugin.fileMd5 = plugin.HandlerOf(plugin_under_test::kFileMd5Index);
  return plugin.encryption && plugin.decryption && plugin.date && plugin.cpuId && plugin.fileMd5;
}

bool Load(Plugin& plugin) { return plugin.Load() && Resolve(plugin); }

void Unload(Plugin& plugin) {
  plugin.Unload();
  plugin.encryption = plugin.decryption = plugin.date = plugin.cpuId = plugin.fileMd5 = nullptr;
}

using load_cycles::MemoryReading;
using load_cycles::NextTlsIndex;
using load_cycles::ReadMemory;

LARGE_INTEGER counterFrequency;

double Seconds() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) / static_cast<double>(counterFrequency.QuadPart);
}

// What every call must give back, taken from the first calls.
struct Expected {
  char encryptionParameters[64];
  char encrypted[256];             // Encryption's result, escaped
  char decryptionParameters[320];  // its unescaped Base64 and the key
  char bareCipher[256];            // DES标准加密's result
  char cpuId[256];
  bool cpuIdReturned = false;
  char digest[64];
};
Expected expected;

bool IsLowerHex(const char* text, std::size_t length) {
  if (std::strlen(text) != length) return false;
  for (std::size_t i = 0; i < length; ++i)
    if (!((text[i] >= '0' && text[i] <= '9') || (text[i] >= 'a' && text[i] <= 'f'))) return false;
  return true;
}

// "text,key" into out.
void JoinParameters(char* out, const char* text, const char* key) {
  std::strcpy(out, text);
  std::strcat(out, ",");
  std::strcat(out, key);
}

bool TakeExpected(const Plugin& plugin) {
  char buffer[512];
  JoinParameters(expected.encryptionParameters, kPlain, kKey);
  if (plugin.encryption(expected.encryptionParameters, buffer) != buffer) return false;
  std::strcpy(expected.encrypted, buffer);
  char base64[256];
  escaped_base64::Unescape(expected.encrypted, base64);
  JoinParameters(expected.decryptionParameters, base64, kKey);

  const char* bare = plugin.encrypt(kPlain, kKey);
  if (!bare) return false;
  std::strcpy(expected.bareCipher, bare);

  expected.cpuIdReturned = plugin.cpuId(nullptr, buffer) == buffer;
  std::strcpy(expected.cpuId, buffer);

  if (plugin.fileMd5(nullptr, buffer) != buffer || !IsLowerHex(buffer, 32)) return false;
  std::strcpy(expected.digest, buffer);
  std::printf("cipher text %s, processor id \"%s\", own digest %s\n", expected.encrypted, expected.cpuId,
              expected.digest);
  return true;
}

// One call of a kind, checked against what the rules give for it.
enum class Call { kEncryption, kDecryption, kDate, kCpuId, kFileMd5, kEncrypt, kDecrypt };
constexpr Call kAllCalls[] = {Call::kEncryption, Call::kDecryption, Call::kDate,   Call::kCpuId,
                              Call::kFileMd5,    Call::kEncrypt,    Call::kDecrypt};
const char* NameOf(Call call) {
  switch (call) {
    case Call::kEncryption:
      return "Encryption";
    case Call::kDecryption:
      return "Decryption";
    case Call::kDate:
      return "date";
    case Call::kCpuId:
      return "processor id";
    case Call::kFileMd5:
      return "own-file digest";
    case Call::kEncrypt:
      return "DES standard encrypt";
    case Call::kDecrypt:
      return "DES standard decrypt";
  }
  return "";
}

void MakeCall(const Plugin& plugin, Call call, int index) {
  char buffer[512];
  buffer[0] = plugin_under_test::kFill;
  switch (call) {
    case Call::kEncryption:
      if (plugin.encryption(expected.encryptionParameters, buffer) != buffer ||
          std::strcmp(buffer, expected.encrypted) != 0)
        Fail("Encryption gives its first result", index);
      break;
    case Call::kDecryption:
      if (plugin.decryption(expected.decryptionParameters, buffer) != buffer ||
          std::strcmp(buffer, kPlain) != 0)
        Fail("Decryption gives the plain text back", index);
      break;
    case Call::kDate: {
      std::size_t length = plugin.date(nullptr, buffer) == buffer ? std::strlen(buffer) : 0;
      if (length < 14 || length > 19) Fail("the date text has 14 to 19 characters", index);
      break;
    }
    case Call::kCpuId:
      if ((plugin.cpuId(nullptr, buffer) == buffer) != expected.cpuIdReturned ||
          std::strcmp(buffer, expected.cpuId) != 0)
        Fail("the processor id stays the same", index);
      break;
    case Call::kFileMd5:
      if (plugin.fileMd5(nullptr, buffer) != buffer || std::strcmp(buffer, expected.digest) != 0)
        Fail("the own-file digest stays the same", index);
      break;
    case Call::kEncrypt: {
      const char* result = plugin.encrypt(kPlain, kKey);
      if (!result || std::strcmp(result, expected.bareCipher) != 0)
        Fail("DES standard encrypt is stable", index);
      break;
    }
    case Call::kDecrypt: {
      const char* result = plugin.decrypt(expected.bareCipher, kKey);
      if (!result || std::strcmp(result, kPlain) != 0)
        Fail("DES standard decrypt gives the text back", index);
      break;
    }
  }
}

void EveryCallOnce(const Plugin& plugin) {
  for (Call call : kAllCalls) MakeCall(plugin, call, 0);
}

// Loads the plugin, makes every call once, reads the description, unloads
// it and checks that it is really gone from the process.
void LoadCycles(int count, bool report) {
  double start = Seconds();
  load_cycles::Outcome cycles = load_cycles::Run<Plugin>(count, [](Plugin& plugin) {
    if (!Resolve(plugin)) return false;
    if (!plugin.description()) Fail("the description is there", 0);
    EveryCallOnce(plugin);
    return true;
  });
  if (!cycles.Passed()) Fail(cycles.failure, cycles.passed);
  if (report)
    std::printf("%d load/unload cycles: %.1f s (%.2f ms a cycle)\n", count, Seconds() - start,
                (Seconds() - start) * 1000 / count);
}

// Bare load/unload cycles, more than a process has indexes (1088): every
// one must give back what the load took, or the loader's TlsAlloc fails
// and the host process ends.
int TlsCycles() {
  constexpr int kCycles = 1200;
  DWORD first = NextTlsIndex();
  int cycle = 0;
  load_cycles::Outcome cycles = load_cycles::Run(kCycles, [&cycle](plugin_under_test::Plugin&) {
    if (cycle++ % 100 == 0) std::printf("cycle %d: next free index %lu\n", cycle - 1, NextTlsIndex());
    return true;
  });
  if (!cycles.Passed()) {
    std::printf("FAILED: %s (cycle %d)\n", cycles.failure, cycles.passed);
    return 1;
  }
  DWORD last = NextTlsIndex();
  std::printf("%d load/unload cycles: next free thread-local storage index %lu before, %lu after\n", kCycles,
              first, last);
  if (last > first + 8) {
    std::printf("FAILED: each load keeps a thread-local storage index\n");
    return 1;
  }
  std::printf("load cycles passed\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  setvbuf(stdout, nullptr, _IONBF, 0);
  QueryPerformanceFrequency(&counterFrequency);
  // Like a windowed host with OLE, keep user32 and OLE up for the whole run:
  // otherwise each unload of the plugin would unload user32 too (and Wine
  // opens a new display connection at every reload), and the COM
  // components would be loaded afresh at every cycle.
  GetSystemMetrics(SM_CXSCREEN);
  OleInitialize(nullptr);
  if (argc > 1 && std::strcmp(argv[1], "--tls") == 0) return TlsCycles();
  double begin = Seconds();
  Plugin plugin;
  if (!Resolve(plugin) || !TakeExpected(plugin)) {
    std::printf("FAILED: Kestu.dll does not load or its first calls fail\n");
    return 1;
  }

  // Warm-up: every kind of call and a few load cycles, so that the heaps,
  // COM and the components have grown to their working size.
  for (int i = 0; i < kWarmUpCalls; ++i) EveryCallOnce(plugin);
  Unload(plugin);
  LoadCycles(kWarmUpCycles, false);
  Load(plugin);
  for (int i = 0; i < kWarmUpCalls; ++i) EveryCallOnce(plugin);
  MemoryReading before = ReadMemory();
  std::printf("private bytes after warm-up: %lu (PrivateUsage %lu, committed private pages %lu)\n",
              static_cast<unsigned long>(before.Bytes()), static_cast<unsigned long>(before.privateUsage),
              static_cast<unsigned long>(before.committedPrivate));

  for (Call call : kAllCalls) {
    double start = Seconds();
    for (int i = 0; i < kCalls; ++i) MakeCall(plugin, call, i);
    double seconds = Seconds() - start;
    std::printf("%d calls of %s: %.1f s (%.1f us a call), private bytes %lu\n", kCalls, NameOf(call), seconds,
                seconds * 1e6 / kCalls, static_cast<unsigned long>(ReadMemory().Bytes()));
  }

  Unload(plugin);
  DWORD tlsBefore = NextTlsIndex();
  LoadCycles(kLoadCycles, true);
  std::printf("next free thread-local storage index: %lu before the cycles, %lu after\n", tlsBefore,
              NextTlsIndex());

  // The same state as at the first reading: loaded, every call made.
  Load(plugin);
  for (int i = 0; i < kWarmUpCalls; ++i) EveryCallOnce(plugin);
  MemoryReading after = ReadMemory();
  Unload(plugin);

  long growth = static_cast<long>(after.Bytes() - before.Bytes());
  std::printf(
      "private bytes at the end: %lu (PrivateUsage %lu, committed private pages %lu), growth %ld bytes "
      "(limit %ld)\n",
      static_cast<unsigned long>(after.Bytes()), static_cast<unsigned long>(after.privateUsage),
      static_cast<unsigned long>(after.committedPrivate), growth, kAllowedGrowth);
  std::printf("soak took %.1f s\n", Seconds() - begin);
  if (growth > kAllowedGrowth) Fail("private bytes grow by 1 MiB at the most", 0);
  if (failures) {
    std::printf("%d failures\n", failures);
    return 1;
  }
  std::printf("soak passed\n");
  return 0;
}
