// "取CpuID()" against the script control stand-in (tests/support), which
// answers "Run" with the value the test chooses and logs every creation,
// member call and release. Each case loads the plugin afresh, so its cache
// starts empty.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/hex_text.h"
#include "tests/win32/plugin_call.h"

namespace {

using plugin_under_test::CallResult;
using plugin_under_test::Plugin;

// A string argument as the stand-in logs it: VT_BSTR (8) and its ANSI bytes.
std::string StringArgument(const std::string& text) { return "8:" + hex_text::ToUpperHex(text); }

// The script, line by line as the table of the processor-id query has it.
std::string ExpectedScript() {
  const char* lines[] = {
      "Function Getcpuid() ",
      "Dim cpuSet,cpu",
      "    Set cpuSet = "
      "GetObject(\"winmgmts:{impersonationLevel=impersonate}\").InstancesOf(\"Win32_Processor\")",
      "    For Each cpu In cpuSet",
      "      getcpuid=cpu.ProcessorId",
      "      exit for",
      "    Next",
      "end Function",
  };
  std::string script;
  for (const char* line : lines) script += (script.empty() ? "" : "\r\n") + std::string(line);
  return script;
}

// The log of one query through a created object.
std::vector<std::string> OneQuery() {
  return {"create", "put Language 1 " + StringArgument("VBScript"),
          "call ExecuteStatement 1 " + StringArgument(ExpectedScript()),
          "call Run 1 " + StringArgument("Getcpuid"), "release"};
}

class ScriptStandIn : public ::testing::Test {
 protected:
  void SetUp() override {
    char temp[MAX_PATH];
    ASSERT_GT(GetTempPathA(sizeof temp, temp), 0u);
    log_ = std::string(temp) + "kestu-script-standin-" + std::to_string(GetCurrentProcessId()) + ".log";
    DeleteFileA(log_.c_str());
    ASSERT_TRUE(SetEnvironmentVariableA("KESTU_SCRIPT_STANDIN_LOG", log_.c_str()));
    Reload();
  }
  void TearDown() override {
    plugin_.reset();
    DeleteFileA(log_.c_str());
  }

  // A fresh load of the plugin: its cache is empty again.
  void Reload() {
    plugin_.reset();
    ASSERT_EQ(GetModuleHandleA("Kestu.dll"), nullptr) << "the plugin stayed loaded";
    plugin_ = std::make_unique<Plugin>();
    ASSERT_TRUE(plugin_->Loaded());
    handler_ = plugin_->Export<CommandHandler>("Orvak_GetCpuId");
    ASSERT_NE(handler_, nullptr);
  }

  // What the next created object answers to "Run".
  void Answer(const std::string& form) {
    SetEnvironmentVariableA("KESTU_SCRIPT_STANDIN_RESULT", form.c_str());
  }
  void AnswerText(const std::string& text) { Answer("text:" + hex_text::ToUpperHex(text)); }

  CallResult Call() { return plugin_under_test::Call(handler_, "ignored"); }

  // The log lines since the last look; no object may outlive a call.
  std::vector<std::string> TakeLog() {
    std::vector<std::string> lines;
    if (FILE* file = std::fopen(log_.c_str(), "rb")) {
      char line[4096];
      while (std::fgets(line, sizeof line, file)) {
        std::string text(line);
        if (!text.empty() && text.back() == '\n') text.pop_back();
        lines.push_back(text);
      }
      std::fclose(file);
    }
    DeleteFileA(log_.c_str());
    auto count = [&](const char* what) { return std::count(lines.begin(), lines.end(), what); };
    EXPECT_EQ(answer_refused_ ? 0 : count("create"), count("release")) << "an object outlived the call";
    return lines;
  }

  std::string log_;
  std::unique_ptr<Plugin> plugin_;
  CommandHandler handler_ = nullptr;
  bool answer_refused_ = false;
};

TEST_F(ScriptStandIn, TheScriptIs240BytesOfEightLines) {
  std::string script = ExpectedScript();
  EXPECT_EQ(script.size(), 240u);
  EXPECT_EQ(std::count(script.begin(), script.end(), '\n'), 7);
}

TEST_F(ScriptStandIn, AQueryRunsTheScriptInVBScriptAndAFilledCacheMakesNoComCall) {
  AnswerText("178BFBFD00A00F11");
  CallResult first = Call();
  EXPECT_TRUE(first.returnedBuffer);
  EXPECT_EQ(first.delivered, "178BFBFD00A00F11");
  EXPECT_TRUE(first.nothingPastNul);
  EXPECT_EQ(TakeLog(), OneQuery());

  // Whatever a new object would answer, the cache serves without one.
  Answer("fail");
  for (int call = 0; call < 2; ++call) {
    CallResult later = Call();
    EXPECT_TRUE(later.returnedBuffer);
    EXPECT_EQ(later.delivered, "178BFBFD00A00F11");
    EXPECT_EQ(TakeLog(), std::vector<std::string>{});
  }
}

TEST_F(ScriptStandIn, ARunThatInsistsOnItsParameterArrayGetsAnEmptyOne) {
  SetEnvironmentVariableA("KESTU_SCRIPT_STANDIN_RUN", "needs-parameters");
  AnswerText("BFEBFBFF000906EA");
  CallResult delivery = Call();
  SetEnvironmentVariableA("KESTU_SCRIPT_STANDIN_RUN", nullptr);
  EXPECT_TRUE(delivery.returnedBuffer);
  EXPECT_EQ(delivery.delivered, "BFEBFBFF000906EA");
  std::vector<std::string> expected = OneQuery();
  // VT_BYREF | VT_ARRAY | VT_VARIANT (0x600C) after the refused first try.
  expected.insert(expected.end() - 1, "call Run 2 " + StringArgument("Getcpuid") + " 24588:");
  EXPECT_EQ(TakeLog(), expected);
}

TEST_F(ScriptStandIn, AnyNonEmptyAnswerIsCachedAsItCameAndDeliveredTrimmed) {
  struct Case {
    std::string answer;  // the stand-in's "Run" result
    std::string delivered;
  } cases[] = {
      {"text:" + hex_text::ToUpperHex("  BFEBFBFF000906EA  "), "BFEBFBFF000906EA"},
      // Full-width spaces (A1 A1) travel as U+3000 and come back as A1 A1.
      {"text:" + hex_text::ToUpperHex("\xA1\xA1"
                                      "BFEB\xA1\xA1"),
       "BFEB"},
      // Only spaces: the cache holds them, so the address comes back.
      {"text:" + hex_text::ToUpperHex("   "), ""},
      // GBK text survives the way through UTF-16 and back.
      {"text:" + hex_text::ToUpperHex("\xB4\xA6\xC0\xED\xC6\xF7"), "\xB4\xA6\xC0\xED\xC6\xF7"},  // "处理器"
      // A string ends at its first NUL character.
      {"text:" + hex_text::ToUpperHex(std::string("AB\0CD", 5)), "AB"},
      // Other values through the platform's conversion to a string.
      {"int:42", "42"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    Reload();
    TakeLog();
    Answer(c.answer);
    for (int call = 0; call < 3; ++call) {
      CallResult delivery = Call();
      EXPECT_TRUE(delivery.returnedBuffer) << "call " << call;
      EXPECT_EQ(delivery.delivered, c.delivered) << "call " << call;
      EXPECT_TRUE(delivery.nothingPastNul);
      std::vector<std::string> log = TakeLog();
      EXPECT_EQ(std::count(log.begin(), log.end(), "create"), call == 0 ? 1 : 0) << "call " << call;
    }
  }
}

TEST_F(ScriptStandIn, AnEmptyAnswerIsNotCachedAndTheNextCallCreatesTheComponentAgain) {
  const char* answers[] = {"null", "empty", "text:", "array", "fail", "refuse"};
  for (const char* answer : answers) {
    SCOPED_TRACE(answer);
    Reload();
    TakeLog();
    answer_refused_ = std::string(answer) == "refuse";
    Answer(answer);
    for (int call = 0; call < 2; ++call) {
      CallResult delivery = Call();
      EXPECT_EQ(delivery.returned, nullptr);
      EXPECT_EQ(delivery.delivered, "");
      EXPECT_TRUE(delivery.nothingPastNul) << "more than one NUL written";
      std::vector<std::string> log = TakeLog();
      if (answer_refused_) {
        EXPECT_EQ(log, std::vector<std::string>{"create"}) << "members called without an object";
      } else {
        EXPECT_EQ(log, OneQuery());
      }
    }
    answer_refused_ = false;
    AnswerText("ID7");
    CallResult recovered = Call();
    EXPECT_TRUE(recovered.returnedBuffer);
    EXPECT_EQ(recovered.delivered, "ID7");
    EXPECT_EQ(TakeLog(), OneQuery());
  }
}

}  // namespace
