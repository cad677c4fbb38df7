// The discovery exports as the host meets them: the plugin loaded with
// LoadLibrary, its description, format version, command count and records
// read as the host reads them, its export table, the calling convention of
// every routine with arguments, and the date command reached by its export.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/win32/plugin_call.h"

namespace {

using plugin_under_test::ExportOf;
using plugin_under_test::kDateIndex;
using plugin_under_test::kFileMd5Index;
using plugin_under_test::Plugin;

// "Kestu软件管理系统插件" and its NUL: 22 bytes.
constexpr char kDescription[] = "Kestu\xC8\xED\xBC\xFE\xB9\xDC\xC0\xED\xCF\xB5\xCD\xB3\xB2\xE5\xBC\xFE";
// The comparisons below use sizeof on this array, so the terminating NUL is checked along with the
// 21 text bytes.
static_assert(sizeof kDescription == 22);

// Calls a routine with 32-bit arguments pushed as for stdcall and cdecl alike,
// and returns how many argument bytes it left on the stack (0 for stdcall).
extern "C" std::uint32_t ProbeArgumentCleanup(const void* routine, std::uint32_t count,
                                              const std::uint32_t* arguments);
// The leading underscore is how 32-bit Windows decorates a C name. The loop pushes from the last
// argument down, so arguments[0] ends on top as the routine's first parameter. ESI keeps the old
// stack pointer across the call because both conventions make the callee preserve it. Afterwards
// ESI minus ESP is what is left: with two arguments, 0 if the routine popped them and 8 if it did
// not. ESP is then reset from ESI, so the saved registers pop correctly in either case. The
// routine's own result in EAX is overwritten.
asm(".text\n"
    ".globl _ProbeArgumentCleanup\n"
    "_ProbeArgumentCleanup:\n"
    "  pushl %ebp\n"
    "  movl %esp, %ebp\n"
    "  pushl %esi\n"
    "  pushl %edi\n"
    "  pushl %ebx\n"
    "  movl %esp, %esi\n"  // the stack before the arguments
    "  movl 12(%ebp), %ecx\n"
    "  movl 16(%ebp), %edx\n"
    "1:\n"
    "  testl %ecx, %ecx\n"
    "  jz 2f\n"
    "  decl %ecx\n"
    "  pushl (%edx,%ecx,4)\n"
    "  jmp 1b\n"
    "2:\n"
    "  call *8(%ebp)\n"
    "  movl %esi, %eax\n"
    "  subl %esp, %eax\n"
    "  movl %esi, %esp\n"
    "  popl %ebx\n"
    "  popl %edi\n"
    "  popl %esi\n"
    "  popl %ebp\n"
    "  ret\n");

// The count may be at most 2, the size of the array; with 1, only the first value is pushed and
// the second is ignored.
std::uint32_t BytesLeftOnStack(const void* routine, std::uint32_t first, std::uint32_t second, int count) {
  const std::uint32_t arguments[] = {first, second};
  return ProbeArgumentCleanup(routine, static_cast<std::uint32_t>(count), arguments);
}

class DiscoveryExports : public ::testing::Test {
 protected:
  // A failed ASSERT here keeps the test body from running, so the tests use module_ and
  // getCommand_ without checking them again.
  void SetUp() override {
    module_ = plugin_.Module();
    ASSERT_NE(module_, nullptr) << plugin_under_test::PluginPath().text << " error " << plugin_.LoadError();
    getCommand_ = plugin_.getCommand;
    ASSERT_NE(getCommand_, nullptr);
  }

  Plugin plugin_;
  HMODULE module_ = nullptr;
  CommandExport getCommand_ = nullptr;
};

TEST_F(DiscoveryExports, ReportsFiveCommandsAndFormatVersionThree) {
  auto count = ExportOf<NumberExport>(module_, "GetCommandCount");
  auto version = ExportOf<NumberExport>(module_, "GetFormatVersion");
  // Checked before the calls, so a missing export fails the test instead of jumping through a null
  // pointer.
  ASSERT_TRUE(count && version);
  EXPECT_EQ(count(), 5);
  EXPECT_EQ(version(), 3);
}

TEST_F(DiscoveryExports, EachDescriptionCallReturnsAFreshCopy) {
  auto describe = ExportOf<DescriptionExport>(module_, "GetPluginDescription");
  ASSERT_NE(describe, nullptr);
  const char* first = describe();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(std::memcmp(first, kDescription, sizeof kDescription), 0);
  // Copied before the next call, so the later comparison does not depend on the first buffer
  // surviving it.
  std::string firstText(first);
  const char* second = describe();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(std::memcmp(second, kDescription, sizeof kDescription), 0);
  EXPECT_EQ(firstText, std::string(second));
  const char* third = describe();
  // Addresses are compared between neighbouring calls only; the third is not compared with the
  // first.
  EXPECT_NE(third, second);
  EXPECT_EQ(std::memcmp(third, kDescription, sizeof kDescription), 0);
}

TEST_F(DiscoveryExports, SlotsAreContiguousAndHoldTheRecordsInOrder) {
  struct Expected {
    const char* name;
    std::string prototype;  // exact bytes
    std::int32_t parameterCount;
  } table[] = {
      {"Encryption", "Encryption(a,b)", 2},
      {"Decryption", "Decryption(a,b)", 2},
      {"Orvak_GetDate", "\xC8\xA1\xCF\xB5\xCD\xB3\xCA\xB1\xBC\xE4()", 0},  // "取系统时间()"
      {"Orvak_GetCpuId",
       "\xC8\xA1"
       "CpuID()",
       0},  // "取CpuID()"
      {"Orvak_FileMD5",
       "\xC8\xA1\xD7\xD4\xC9\xED"
       "MD5()",
       0},  // "取自身MD5()"
  };
  // The sizes guard the escaped literals: a hex escape takes in every hex digit that follows, so
  // "\xA1" directly before "CpuID" would swallow the C. Two bytes for each Chinese character give
  // 10 + 2, 2 + 7 and 6 + 5.
  ASSERT_EQ(table[2].prototype.size(), 12u);
  ASSERT_EQ(table[3].prototype.size(), 9u);
  ASSERT_EQ(table[4].prototype.size(), 11u);

  CommandRecord** firstSlot = getCommand_(0);
  ASSERT_NE(firstSlot, nullptr);
  std::vector<const CommandRecord*> seen;
  for (std::int32_t i = 0; i < 5; ++i) {
    CommandRecord** slot = getCommand_(i);
    // A slot is one 32-bit pointer, so slot 3 must lie 12 bytes after slot 0.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(slot), reinterpret_cast<std::uintptr_t>(firstSlot) + 4u * i);
    EXPECT_EQ(getCommand_(i), slot) << "the slot address stays the same";
    const CommandRecord* record = *slot;
    ASSERT_NE(record, nullptr) << i;
    ASSERT_NE(record->CommandName, nullptr) << i;
    ASSERT_NE(record->CommandPrototype, nullptr) << i;
    EXPECT_STREQ(record->CommandName, table[i].name);
    EXPECT_EQ(std::string(record->CommandPrototype), table[i].prototype) << i;
    EXPECT_NE(record->Handler, nullptr) << i;
    EXPECT_EQ(record->ParameterCount, table[i].parameterCount) << i;
    seen.push_back(record);
  }
  // Five records of their own, each with its own texts.
  for (std::size_t i = 0; i < seen.size(); ++i)
    for (std::size_t j = i + 1; j < seen.size(); ++j) {
      EXPECT_NE(seen[i], seen[j]);
      // These are pointer comparisons: two records sharing one string would fail even though each
      // text had matched the table.
      EXPECT_NE(seen[i]->CommandName, seen[j]->CommandName);
      EXPECT_NE(seen[i]->Handler, seen[j]->Handler) << i << " " << j;
    }
}

TEST_F(DiscoveryExports, InformationRecordsHoldTheExportedHandlers) {
  for (std::int32_t i = kDateIndex; i <= kFileMd5Index; ++i) {
    const CommandRecord* record = *getCommand_(i);
    // The lookup uses the record's own name, which ties the command name, the export name and the
    // handler address together.
    void* exported = reinterpret_cast<void*>(GetProcAddress(module_, record->CommandName));
    ASSERT_NE(exported, nullptr) << record->CommandName;
    EXPECT_EQ(reinterpret_cast<void*>(record->Handler), exported) << record->CommandName;
  }
  // The two cipher commands are reached through the registry only, but
  // their handlers are the plugin's own code like the rest.
  for (std::int32_t i = 0; i < 5; ++i) {
    MEMORY_BASIC_INFORMATION region{};
    // For code in a loaded image, AllocationBase is the address the module was mapped at, which is
    // also the value of its HMODULE. A handler in another module or in heap memory would give a
    // different base.
    ASSERT_NE(VirtualQuery(reinterpret_cast<void*>((*getCommand_(i))->Handler), &region, sizeof region), 0u);
    EXPECT_EQ(region.AllocationBase, static_cast<void*>(module_)) << i;
  }
}

// The export directory as the loader sees it.
std::vector<std::string> ExportNames(HMODULE module) {
  // A loaded module's handle is its base address, so the relative addresses in its headers can be
  // added to it directly.
  auto* base = reinterpret_cast<const unsigned char*>(module);
  auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& entry = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  std::vector<std::string> names;
  // A zero address means the module has no export directory; without this check the headers
  // themselves would be read as one.
  if (!entry.VirtualAddress) return names;
  auto* directory = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + entry.VirtualAddress);
  auto* nameTable = reinterpret_cast<const DWORD*>(base + directory->AddressOfNames);
  // Names are kept in table order, not sorted here, so the caller can check the order too. Exports
  // by ordinal alone would not appear.
  for (DWORD i = 0; i < directory->NumberOfNames; ++i)
    names.emplace_back(reinterpret_cast<const char*>(base + nameTable[i]));
  return names;
}

TEST_F(DiscoveryExports, ExportsExactlyTheNineNamesSortedByByteValue) {
  std::vector<std::string> expected = {kEncryptExport,    kDecryptExport,     "GetCommand",
                                       "GetCommandCount", "GetFormatVersion", "GetPluginDescription",
                                       "Orvak_FileMD5",   "Orvak_GetCpuId",   "Orvak_GetDate"};
  // Vector equality covers count, spelling and order at once, so a new export must be added to the
  // list at its place in byte order.
  EXPECT_EQ(ExportNames(module_), expected);
  EXPECT_NE(GetProcAddress(module_, kEncryptExport), GetProcAddress(module_, kDecryptExport));
}

TEST_F(DiscoveryExports, RoutinesWithArgumentsRemoveThemThemselves) {
  // The handlers receive no buffer length, so the space is generous; being static, it stays off
  // the stack being measured.
  static char buffer[64 * 1024];
  EXPECT_EQ(BytesLeftOnStack(reinterpret_cast<void*>(getCommand_), 0, 0, 1), 0u) << "GetCommand";
  // The date and digest handlers; the processor id one is left out here, as
  // its management query keeps a helper process of Wine's alive afterwards.
  for (std::int32_t i : {kDateIndex, kFileMd5Index}) {
    const CommandRecord* record = *getCommand_(i);
    // The handler gets a null parameter text and the buffer as its second argument. A cdecl
    // handler would leave 8 here.
    EXPECT_EQ(BytesLeftOnStack(reinterpret_cast<void*>(record->Handler), 0,
                               static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(buffer)), 2),
              0u)
        << record->CommandName;
  }
  static const char kText[] = "abc";
  for (const char* name : {kEncryptExport, kDecryptExport}) {
    void* routine = reinterpret_cast<void*>(GetProcAddress(module_, name));
    ASSERT_NE(routine, nullptr);
    auto address = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(kText));
    // The same "abc" serves as text and key, and the result is ignored: only the stack balance
    // counts.
    EXPECT_EQ(BytesLeftOnStack(routine, address, address, 2), 0u);
  }
}

// --- the date command ---

struct DateFields {
  int year, month, day, hour, minute, second;
};

// Parses "Y-M-D h:m:s" written with "%d" and nothing else; false otherwise.
bool ParseDate(const std::string& text, DateFields& date) {
  int used = 0;
  // %n is not counted in the return value, so 6 means that all the fields were read and used was
  // set.
  if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d%n", &date.year, &date.month, &date.day, &date.hour,
                  &date.minute, &date.second, &used) != 6)
    return false;
  char again[64];
  // sscanf skips extra spaces and accepts leading zeros, so the fields are printed again and
  // compared. "2024-03-05 09:07:03" reads as valid numbers but prints as "2024-3-5 9:7:3" and is
  // refused. Ranges are not checked: month 13 passes here and is caught by SecondsOf.
  std::snprintf(again, sizeof again, "%d-%d-%d %d:%d:%d", date.year, date.month, date.day, date.hour,
                date.minute, date.second);
  return used == static_cast<int>(text.size()) && text == again;
}

// Whole seconds since 1601 for a local date and time.
long long SecondsOf(const SYSTEMTIME& time) {
  SYSTEMTIME whole = time;
  whole.wMilliseconds = 0;
  FILETIME file;
  // The conversion fails for impossible dates such as month 13, and -1 reports that to the caller.
  // It ignores wDayOfWeek, so callers may leave that field zero.
  if (!SystemTimeToFileTime(&whole, &file)) return -1;
  // FILETIME counts units of 100 nanoseconds, ten million to the second.
  return static_cast<long long>((static_cast<unsigned long long>(file.dwHighDateTime) << 32) |
                                file.dwLowDateTime) /
         10000000LL;
}

TEST(DateText, ParserAcceptsOnlyUnpaddedFields) {
  struct Case {
    const char* text;
    bool valid;
  } cases[] = {
      {"2024-3-5 9:7:3", true},       {"2024-12-31 23:59:59", true}, {"2025-1-1 0:0:0", true},
      {"2024-03-05 09:07:03", false}, {"2024-3-5  9:7:3", false},    {"2024-3-5 9:7:3 ", false},
      {"2024-3-5T9:7:3", false},      {"2024-3-5 9:7", false},
  };
  for (const auto& c : cases) {
    DateFields date;
    EXPECT_EQ(ParseDate(c.text, date), c.valid) << c.text;
  }
}

TEST_F(DiscoveryExports, DateIsTheLocalClockWithoutPaddingWhateverTheParameters) {
  auto exported = ExportOf<CommandHandler>(module_, "Orvak_GetDate");
  ASSERT_NE(exported, nullptr);
  const char* parameters[] = {nullptr, "", "1,2,3", "\xD6\xD0\xCE\xC4"};  // the last: "中文"
  for (const char* parameterText : parameters) {
    SYSTEMTIME before, after;
    // The two clock readings bracket the call, so the delivered time can be checked without
    // knowing the exact moment it was taken.
    GetLocalTime(&before);
    plugin_under_test::CallResult call = plugin_under_test::Call(exported, parameterText, 64);
    GetLocalTime(&after);
    EXPECT_TRUE(call.returnedBuffer);
    const std::string& text = call.delivered;
    // With a four-digit year the shortest text is like "2025-1-1 0:0:0", 14 characters, and the
    // longest like "2024-12-31 23:59:59", 19.
    EXPECT_GE(text.size(), 14u);
    EXPECT_LE(text.size(), 19u);
    EXPECT_TRUE(call.nothingPastNul) << "nothing beyond the text and its NUL";
    EXPECT_TRUE(call.boxes.empty());
    DateFields date;
    ASSERT_TRUE(ParseDate(text, date)) << text;
    SYSTEMTIME read{};
    read.wYear = static_cast<WORD>(date.year);
    read.wMonth = static_cast<WORD>(date.month);
    read.wDay = static_cast<WORD>(date.day);
    read.wHour = static_cast<WORD>(date.hour);
    read.wMinute = static_cast<WORD>(date.minute);
    read.wSecond = static_cast<WORD>(date.second);
    long long seconds = SecondsOf(read);
    ASSERT_GE(seconds, 0) << text << " is no valid date";
    // Comparing whole seconds rather than fields keeps the check valid across midnight or a new
    // year, where 23:59:59 and 0:0:0 are one second apart. One second of slack is allowed at each
    // end.
    EXPECT_GE(seconds, SecondsOf(before) - 1) << text;
    EXPECT_LE(seconds, SecondsOf(after) + 1) << text;
  }
}

}  // namespace
