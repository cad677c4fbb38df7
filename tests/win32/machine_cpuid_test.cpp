// "取CpuID()" through Wine's own script control, VBScript and WMI.
#include <cpuid.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/win32/plugin_call.h"

namespace {

using plugin_under_test::CallResult;
using plugin_under_test::Plugin;

// "取CpuID()" through its export, as a host calls it.
CallResult CallCpuId(const Plugin& plugin) {
  return plugin_under_test::Call(plugin.Export<CommandHandler>("Orvak_GetCpuId"), "ignored");
}

// What the processor says of itself: CPUID leaf 1, EDX then EAX.
std::string ProcessorSignature() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return std::string();
  char text[17];
  std::snprintf(text, sizeof text, "%08X%08X", edx, eax);
  return text;
}

TEST(RealScriptControl, DeliversTheIdentifierTheProcessorReports) {
  std::string expected = ProcessorSignature();
  ASSERT_EQ(expected.size(), 16u);
  Plugin plugin;
  ASSERT_TRUE(plugin.Loaded() && plugin.Export<CommandHandler>("Orvak_GetCpuId"));
  for (int call = 0; call < 2; ++call) {
    CallResult delivery = CallCpuId(plugin);
    EXPECT_TRUE(delivery.returnedBuffer) << "call " << call;
    EXPECT_EQ(delivery.delivered, expected) << "call " << call;
    EXPECT_TRUE(delivery.nothingPastNul);
  }
}

// Runs under WINEDLLOVERRIDES=msscript.ocx=d, followed by a run of the
// suite above without it (machine-cpuid-disabled-test): Wine takes the
// override from the Unix environment, so a child of this process could not
// drop it.
TEST(DisabledScriptControl, DeliversOneNulAndZeroOnEveryCall) {
  const char* overrides = std::getenv("WINEDLLOVERRIDES");
  if (!overrides || std::string(overrides).find("msscript.ocx=d") == std::string::npos)
    GTEST_SKIP() << "needs WINEDLLOVERRIDES with msscript.ocx=d";
  Plugin plugin;
  ASSERT_TRUE(plugin.Loaded() && plugin.Export<CommandHandler>("Orvak_GetCpuId"));
  // Nothing is cached, so each call tries again, and fails again.
  for (int call = 0; call < 2; ++call) {
    CallResult delivery = CallCpuId(plugin);
    EXPECT_EQ(delivery.returned, nullptr) << "call " << call;
    EXPECT_EQ(delivery.delivered, "") << "call " << call;
    EXPECT_TRUE(delivery.nothingPastNul) << "more than one NUL written";
  }
}

}  // namespace
