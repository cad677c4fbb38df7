// Encryption and Decryption under Wine: one call of each through the plugin's
// registry for plain texts of 16 B to 1 MiB, and how the time splits between
// the conversions, the DES engine, Base64 and the decoder's message dispatch;
// then the two direct cipher exports on the same texts. The cipher core
// itself beside OpenSSL: cipher_bench (scripts/bench runs both).
//
// Every queue look (PeekMessageA) of this program and of Kestu.dll goes
// through a counting hook in the import tables, so the dispatch is measured
// by itself, not estimated.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "cipher/base64.h"
#include "cipher/des_engine.h"
#include "cipher/text_cipher.h"
#include "commands/percent_escape.h"
#include "tests/support/escaped_base64.h"
#include "tests/win32/plugin_under_test.h"
#include "transport/charset_converter.h"

namespace {

// ---- timing and the counting queue look ----

double Seconds() {
  // The counter's frequency is fixed while the system runs, so it is asked for once, on the first
  // call.
  static const double frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart);
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) / frequency;
}

using PeekFunction = BOOL(WINAPI*)(LPMSG, HWND, UINT, UINT, UINT);
// State shared by the hook and Time. HookQueueLooks must set realPeek before CountingPeek can be
// called. The two totals only grow; Time takes differences and never resets them.
PeekFunction realPeek = nullptr;
long long queueLooks = 0;
double queueSeconds = 0;

// Has the exact signature and calling convention of PeekMessageA, since callers reach it through
// their import slot. Arguments and result pass through unchanged, so message handling behaves as
// before.
BOOL WINAPI CountingPeek(LPMSG msg, HWND window, UINT first, UINT last, UINT flags) {
  double start = Seconds();
  BOOL result = realPeek(msg, window, first, last, flags);
  queueSeconds += Seconds() - start;
  ++queueLooks;
  return result;
}

// Points the module's import of user32!PeekMessageA at the counting hook.
bool HookQueueLooks(HMODULE module) {
  // A module handle is the address at which the image is mapped, and the offsets in its headers
  // are relative to it.
  auto* base = reinterpret_cast<std::uint8_t*>(module);
  auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (!directory.VirtualAddress) return false;
  bool hooked = false;
  // The descriptor array carries no count; an entry whose Name is zero ends it.
  for (auto* import = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
       import->Name; ++import) {
    if (lstrcmpiA(reinterpret_cast<const char*>(base + import->Name), "user32.dll") != 0) continue;
    // The loader overwrites FirstThunk with function addresses, while OriginalFirstThunk still
    // leads to the names. The two arrays run in parallel, so the name is found in one and the
    // pointer replaced at the same index in the other.
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + import->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + import->FirstThunk);
    for (; names->u1.AddressOfData; ++names, ++slots) {
      // An import by ordinal has no name, and its value must not be followed as an offset.
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(byName->Name), "PeekMessageA") != 0) continue;
      DWORD protection;
      // The import table may be read-only, so the slot is made writable for the change and its old
      // protection is put back afterwards.
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &protection);
      // Must come before the slot is overwritten. The test keeps the first address found: if a
      // module were hooked twice, its slot would already hold CountingPeek, and saving that would
      // make the hook call itself without end.
      if (!realPeek) realPeek = reinterpret_cast<PeekFunction>(slots->u1.Function);
      slots->u1.Function = reinterpret_cast<DWORD_PTR>(&CountingPeek);
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, protection, &protection);
      hooked = true;
    }
  }
  return hooked;
}

// ---- measuring ----

struct Measure {
  double seconds = 0;      // median time of one run
  double looks = 0;        // queue looks per run
  double lookSeconds = 0;  // time in queue looks per run
};

// Needs at least one run. The time is the median, so a few disturbed runs do not shift it, while
// the queue figures are means over all runs. With 5 runs the sorted element 2 is taken.
Measure Time(int runs, const std::function<void()>& work) {
  std::vector<double> times;
  long long looks = 0;
  double lookSeconds = 0;
  for (int i = 0; i < runs; ++i) {
    // The totals are read before the timer starts, so that only looks made during this run are
    // added.
    long long looksBefore = queueLooks;
    double queueBefore = queueSeconds;
    double start = Seconds();
    work();
    times.push_back(Seconds() - start);
    looks += queueLooks - looksBefore;
    lookSeconds += queueSeconds - queueBefore;
  }
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], static_cast<double>(looks) / runs, lookSeconds / runs};
}

// Plain GBK text of exactly `size` bytes: Chinese characters, ASCII and spaces.
std::string PlainText(std::size_t size) {
  // "中文" then ASCII: 4 + 12 bytes
  const std::string kPattern = "\xD6\xD0\xCE\xC4 mixed text";
  // Only whole copies of the pattern are added, so no two-byte character is cut; the rest is
  // filled with 'x'. The text for 16 bytes is one copy and a final 'x'. It contains no comma,
  // which separates text from key in the command parameters.
  std::string text;
  while (text.size() + kPattern.size() <= size) text += kPattern;
  while (text.size() < size) text += 'x';
  return text;
}

double Milliseconds(double seconds) { return seconds * 1e3; }

}  // namespace

int main() {
  plugin_under_test::Plugin kestu;
  CommandHandler encryption = kestu.HandlerOf(plugin_under_test::kEncryptionIndex);
  CommandHandler decryption = kestu.HandlerOf(plugin_under_test::kDecryptionIndex);
  if (!kestu.Loaded() || !encryption || !decryption) {
    std::printf("Kestu.dll or its commands not found\n");
    return 1;
  }
  // The plugin's queue looks are what is measured; this program's own, if it
  // makes any, are counted too.
  if (!HookQueueLooks(kestu.Module())) {
    // Without the hook the dispatch columns would read zero and look like a result, so the program
    // stops.
    std::printf("could not hook Kestu.dll's PeekMessageA\n");
    return 1;
  }
  // The result is ignored because this program need not import PeekMessageA. If it does, the
  // decoder linked into it is counted too, which supplies the dispatch column of the split table.
  HookQueueLooks(GetModuleHandleA(nullptr));

  const std::string key = "bench key";
  // The closing ratios use rows[1] and rows[3] as 1 KiB and 1 MiB, so this order and those indices
  // must change together.
  const std::size_t kSizes[] = {16, 1024, 64 * 1024, 1024 * 1024};
  std::printf("Times in ms (median of the runs); dispatch = time inside PeekMessageA.\n\n");
  std::printf("%8s %5s | %9s %9s %9s | %9s %9s %9s %6s\n", "plain", "runs", "Encrypt", "Decrypt", "round",
              "dispatch", "non-disp", "ns/byte", "looks/");
  std::printf("%8s %5s | %9s %9s %9s | %9s %9s %9s %6s\n", "bytes", "", "(registry)", "(registry)", "trip",
              "", "", "(non-d.)", "group");
  struct Row {
    std::size_t size;
    double encrypt, decrypt, dispatch, nonDispatch;
    Measure split[8];
    Measure directEncrypt, directDecrypt;
  };
  std::vector<Row> rows;
  bool allRight = true;
  for (std::size_t size : kSizes) {
    // Larger texts get fewer runs to limit the total time. All counts are odd, so the median is a
    // measured value; at 1 MiB it is the single run.
    const int runs = size <= 1024 ? 41 : size <= 64 * 1024 ? 5 : 1;
    const std::string plain = PlainText(size);
    const std::string encryptParameters = plain + "," + key;
    // Room for the growth of the steps: UTF-8 makes three bytes of a two-byte character, Base64
    // adds a third, and a %XX escape triples a character. Together that is 1.5 * 4/3 * 3 = 6 times
    // at worst, below the 8 allowed.
    std::vector<char> buffer(plain.size() * 8 + 1024);

    Measure encrypt = Time(runs, [&] { encryption(encryptParameters.c_str(), buffer.data()); });
    // Copied out before the decryption, which writes into the same buffer.
    const std::string cipherText = escaped_base64::Unescape(buffer.data());
    const std::string decryptParameters = cipherText + "," + key;
    Measure decrypt = Time(runs, [&] { decryption(decryptParameters.c_str(), buffer.data()); });
    // Trailing spaces are removed from the expected text before the comparison. PlainText ends in
    // 't' or 'x', so here nothing is lost. A mismatch is recorded and the remaining sizes still
    // run.
    if (std::string(buffer.data()) != plain.substr(0, plain.find_last_not_of(' ') + 1)) {
      std::printf("round trip of %zu bytes did not give the text back\n", size);
      allRight = false;
    }
    // Base64 groups of four characters, rounded up: 22 characters give 25 / 4 = 6.
    const std::size_t groups = (cipherText.size() + 3) / 4;

    // The same steps with the product's pieces linked in.
    Row row{size, encrypt.seconds, decrypt.seconds, 0, 0, {}, {}, {}};
    // Each step leaves its result here for a later one, so the timed calls below must keep their
    // order. Repeated runs overwrite the same value.
    ByteArray utf8, enciphered, decoded, deciphered;
    TextValue base64, fromUtf8;
    DesEnginePtr engine = DesEngine::Create();
    // Derived once outside the timing, so the split has no column for it.
    const TextValue derived = DerivedKey(key);
    row.split[0] = Time(runs, [&] { utf8 = CharsetConverter(AsBytes(plain), "GBK", "utf-8"); });
    row.split[1] = Time(runs, [&] { enciphered = DesEngine::Create()->Encrypt(utf8, derived); });
    row.split[2] = Time(runs, [&] { base64 = Base64Encode(enciphered); });
    row.split[3] = Time(runs, [&] { PercentEscape(base64); });
    // Starts from the text the plugin returned, not from the base64 made above, so the decoding
    // steps work on the plugin's own output.
    row.split[4] =
        Time(runs, [&] { fromUtf8 = AsText(CharsetConverter(AsBytes(cipherText), "utf-8", "GBK")); });
    row.split[5] = Time(runs, [&] { decoded = Base64Decode(fromUtf8); });
    row.split[6] = Time(runs, [&] { deciphered = DesEngine::Create()->Decrypt(decoded, derived); });
    row.split[7] = Time(runs, [&] { CharsetConverter(deciphered, "utf-8", "gbk"); });

    // The direct exports on the plain text itself: no conversion, no escape.
    const char* bareCipher = nullptr;
    row.directEncrypt = Time(runs, [&] { bareCipher = kestu.encrypt(plain.c_str(), key.c_str()); });
    // Held as a string of its own, so the decrypting call does not depend on the pointer the first
    // export returned. A null result becomes an empty text and is then caught by the comparison.
    const std::string bareCipherText = bareCipher ? bareCipher : "";
    const char* barePlain = nullptr;
    row.directDecrypt = Time(runs, [&] { barePlain = kestu.decrypt(bareCipherText.c_str(), key.c_str()); });
    // Null is tested first because a std::string must not be compared with a null pointer.
    if (!barePlain || plain != barePlain) {
      std::printf("the direct exports did not give the %zu bytes back\n", size);
      allRight = false;
    }

    row.dispatch = decrypt.lookSeconds + encrypt.lookSeconds;
    // Median call times less the mean time spent in queue looks, for both directions together.
    row.nonDispatch = encrypt.seconds + decrypt.seconds - row.dispatch;
    double looksPerGroup = (decrypt.looks + encrypt.looks) / static_cast<double>(groups);
    std::printf("%8zu %5d | %9.3f %9.3f %9.3f | %9.3f %9.3f %9.1f %6.2f\n", size, runs,
                Milliseconds(encrypt.seconds), Milliseconds(decrypt.seconds),
                Milliseconds(encrypt.seconds + decrypt.seconds), Milliseconds(row.dispatch),
                Milliseconds(row.nonDispatch), row.nonDispatch * 1e9 / size, looksPerGroup);
    rows.push_back(row);
  }

  std::printf("\nSplit of the round trip in ms, the product's pieces called directly:\n");
  // The order must match the indices of row.split; the labels are tied to the times by position
  // alone.
  const char* names[] = {"GBK>utf-8", "DES enc",  "B64 enc", "escape",
                         "utf-8>GBK", "B64 dec*", "DES dec", "utf-8>gbk"};
  std::printf("%8s |", "bytes");
  for (const char* name : names) std::printf(" %9s", name);
  std::printf(" | %9s\n", "dispatch");
  for (const Row& row : rows) {
    std::printf("%8zu |", row.size);
    for (const Measure& m : row.split) std::printf(" %9.3f", Milliseconds(m.seconds));
    std::printf(" | %9.3f\n", Milliseconds(row.split[5].lookSeconds));
  }
  std::printf("* Base64 decoding includes its message dispatch (last column).\n\n");

  std::printf("The direct exports on the same texts, in ms (median of the runs):\n");
  std::printf("%8s | %12s %12s %9s | %9s %9s\n", "bytes", "DES encrypt", "DES decrypt", "dispatch", "ns/byte",
              "ns/byte");
  std::printf("%8s | %12s %12s %9s | %9s %9s\n", "", "(export)", "(export)", "", "(encrypt)", "(decrypt)");
  for (const Row& row : rows)
    std::printf("%8zu | %12.3f %12.3f %9.3f | %9.1f %9.1f\n", row.size,
                Milliseconds(row.directEncrypt.seconds), Milliseconds(row.directDecrypt.seconds),
                Milliseconds(row.directDecrypt.lookSeconds), row.directEncrypt.seconds * 1e9 / row.size,
                row.directDecrypt.seconds * 1e9 / row.size);
  std::printf("\n");

  const Row& kib = rows[1];
  const Row& mib = rows[3];
  // 1.0 means that time grows in step with size. If 1 KiB took 1 ms and 1 MiB took 1536 ms, the
  // ratio would be 1.5, as 1 MiB is 1024 times as long.
  double perByteRatio = (mib.nonDispatch / mib.size) / (kib.nonDispatch / kib.size);
  double encryptRatio = (mib.encrypt / mib.size) / (kib.encrypt / kib.size);
  double decryptRatio = (mib.decrypt / mib.size) / (kib.decrypt / kib.size);
  std::printf("1 KiB round trip without dispatch: %.3f ms (target < 2 ms)\n", Milliseconds(kib.nonDispatch));
  std::printf(
      "time per byte, 1 MiB over 1 KiB: Encryption %.2fx, Decryption %.2fx, non-dispatch %.2fx (target <= "
      "2x)\n",
      encryptRatio, decryptRatio, perByteRatio);
  std::printf("time per byte, 1 MiB over 1 KiB: DES standard encrypt %.2fx, DES standard decrypt %.2fx\n",
              (mib.directEncrypt.seconds / mib.size) / (kib.directEncrypt.seconds / kib.size),
              (mib.directDecrypt.seconds / mib.size) / (kib.directDecrypt.seconds / kib.size));
  // The exit status reflects only whether the texts came back intact; a missed time target is
  // visible in the printed figures but does not fail the run.
  return allRight ? 0 : 1;
}
