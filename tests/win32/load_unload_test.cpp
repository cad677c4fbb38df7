// Loading and unloading the plugin as a host does, a thousand times: each
// load builds its table afresh, and an unload gives back every block, the
// private memory and the thread-local storage index the load took.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>

#include "tests/win32/load_cycles.h"
#include "tests/win32/plugin_under_test.h"

namespace {

using plugin_under_test::Plugin;

// The host's discovery and a date call on one load.
bool DiscoverAndCallDate(Plugin& plugin) {
  plugin.description();
  plugin.description();
  EXPECT_EQ(plugin.commandCount(), 5) << "each load builds the table afresh";
  for (std::int32_t i = 0; i < 5; ++i)
    if (!plugin.Record(i)) return false;
  char buffer[64];
  plugin.HandlerOf(plugin_under_test::kDateIndex)(nullptr, buffer);
  return plugin.commandCount() == 5;
}

TEST(LoadAndUnload, ThousandCyclesKeepPrivateMemoryAndThreadSlotsStable) {
  ASSERT_EQ(GetModuleHandleA("Kestu.dll"), nullptr);
  load_cycles::Outcome warmUp = load_cycles::Run(50, DiscoverAndCallDate);
  ASSERT_TRUE(warmUp.Passed()) << warmUp.failure << " in cycle " << warmUp.passed;
  SIZE_T before = load_cycles::ReadMemory().Bytes();
  long long heapBefore = load_cycles::HeapBytesInUse();
  DWORD slotBefore = load_cycles::NextTlsIndex();
  ASSERT_GT(before, 0u) << "no memory figures from the platform";
  ASSERT_GT(heapBefore, 0) << "the heaps cannot be walked";
  load_cycles::Outcome cycles = load_cycles::Run(1000, DiscoverAndCallDate);
  ASSERT_TRUE(cycles.Passed()) << cycles.failure << " in cycle " << cycles.passed;
  SIZE_T after = load_cycles::ReadMemory().Bytes();
  long long heapAfter = load_cycles::HeapBytesInUse();
  EXPECT_EQ(load_cycles::NextTlsIndex(), slotBefore) << "each load kept a thread-local slot";
  long long growth = static_cast<long long>(after) - static_cast<long long>(before);
  std::printf("private bytes before %lu, after %lu, growth %lld\n", static_cast<unsigned long>(before),
              static_cast<unsigned long>(after), growth);
  std::printf("heap bytes in use before %lld, after %lld\n", heapBefore, heapAfter);
  EXPECT_LT(growth, 1 << 20);
  // Each load makes about twenty blocks (records, their texts, the slots,
  // the description and its copies); one of them kept per load, even the
  // 22-byte description copy, adds 22 000 bytes or more here.
  EXPECT_LT(heapAfter - heapBefore, 4096) << "blocks kept across unloads";
}

TEST(LoadAndUnload, EachDescriptionCallReleasesThePreviousCopy) {
  Plugin plugin;
  ASSERT_TRUE(plugin.Loaded());
  plugin.description();
  long long before = load_cycles::HeapBytesInUse();
  ASSERT_GT(before, 0);
  for (int i = 0; i < 20000; ++i) ASSERT_NE(plugin.description(), nullptr);
  long long after = load_cycles::HeapBytesInUse();
  EXPECT_EQ(after, before) << "only the last copy is kept";
}

}  // namespace
