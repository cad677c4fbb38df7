// The fatal-error report as the user sees it: a box captioned "错误" with the
// report text, then the process ends with exit code -1. Each case runs in a
// child process whose box a watcher thread of this process reads and closes.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "tests/win32/child_process.h"

namespace {

// "错误"
constexpr char kCaption[] = "\xB4\xED\xCE\xF3";
// "运行时出错!" and two CR LF pairs
constexpr char kHeading[] = "\xD4\xCB\xD0\xD0\xCA\xB1\xB3\xF6\xB4\xED!\r\n\r\n";
// "错误代码："
constexpr char kCodeLabel[] = "\xB4\xED\xCE\xF3\xB4\xFA\xC2\xEB\xA3\xBA";
// "错误信息："
constexpr char kMessageLabel[] = "\xB4\xED\xCE\xF3\xD0\xC5\xCF\xA2\xA3\xBA";
// "数组成员引用下标超出定义范围"
constexpr char kBeyondLast[] =
    "\xCA\xFD\xD7\xE9\xB3\xC9\xD4\xB1\xD2\xFD\xD3\xC3\xCF\xC2\xB1\xEA\xB3\xAC\xB3\xF6\xB6\xA8\xD2\xE5\xB7\xB6"
    "\xCE\xA7";
// "数组成员引用下标必须大于等于1"
constexpr char kBelowFirst[] =
    "\xCA\xFD\xD7\xE9\xB3\xC9\xD4\xB1\xD2\xFD\xD3\xC3\xCF\xC2\xB1\xEA\xB1\xD8\xD0\xEB\xB4\xF3\xD3\xDA\xB5\xC8"
    "\xD3\xDA"
    "1";
// "分配 " and " 字节内存失败!" around the byte count
constexpr char kAllocationBefore[] = "\xB7\xD6\xC5\xE4 ";
constexpr char kAllocationAfter[] = " \xD7\xD6\xBD\xDA\xC4\xDA\xB4\xE6\xCA\xA7\xB0\xDC!";

std::string ReportWithCode(int code, const std::string& message) {
  return std::string(kHeading) + kCodeLabel + std::to_string(code) + "\r\n\r\n" + kMessageLabel + message +
         "\r\n";
}

std::string AllocationReport(const char* bytes) {
  return std::string(kHeading) + kMessageLabel + kAllocationBefore + bytes + kAllocationAfter + "\r\n";
}

struct FatalCase {
  const char* program;
  const char* arguments;
  std::string report;
};

void ExpectFatalReport(const FatalCase& c) {
  SCOPED_TRACE(std::string(c.program) + " " + c.arguments);
  ChildRun run = RunChild(c.program, c.arguments);
  ASSERT_TRUE(run.started);
  ASSERT_TRUE(run.finished) << "the child did not end";
  ASSERT_EQ(run.boxes.size(), 1u) << "stdout: " << run.output << " stderr: " << run.errors;
  const SeenBox& box = run.boxes[0];
  EXPECT_EQ(box.caption, kCaption);
  EXPECT_EQ(box.text, c.report);
  EXPECT_TRUE(box.showsIcon) << "the stop icon";
  EXPECT_EQ(box.buttonCount, 1);
  EXPECT_EQ(run.exitCode, 0xFFFFFFFFu);
  EXPECT_EQ(run.output, "") << "nothing after the report";
}

TEST(FatalReport, GetCommandOutsideTheTableEndsTheHost) {
  // plugin-host's "record" action calls GetCommand with the index as given;
  // it leaves the box to this test, which clicks it as a person would.
  const FatalCase cases[] = {
      {"plugin-host.exe", "--wait-for-boxes record 5", ReportWithCode(1, kBeyondLast)},
      {"plugin-host.exe", "--wait-for-boxes record 2147483647", ReportWithCode(1, kBeyondLast)},
      {"plugin-host.exe", "--wait-for-boxes record -1", ReportWithCode(4, kBelowFirst)},
      {"plugin-host.exe", "--wait-for-boxes record -2147483648", ReportWithCode(4, kBelowFirst)},
  };
  for (const auto& c : cases) ExpectFatalReport(c);
}

TEST(FatalReport, FailedAllocationReportsTheRequestedSizeWithoutCode) {
  const FatalCase cases[] = {
      {"allocation-failure-child.exe", "array", AllocationReport("2147418112")},
      {"allocation-failure-child.exe", "vector", AllocationReport("2146435072")},
  };
  for (const auto& c : cases) ExpectFatalReport(c);
}

TEST(FatalReport, EndsTheProcessWithoutReleasingTheModuleMemory) {
  ChildRun fatal = RunChild("process-exit-child.exe", "fatal");
  ASSERT_TRUE(fatal.finished);
  ASSERT_EQ(fatal.boxes.size(), 1u) << fatal.output << fatal.errors;
  EXPECT_EQ(fatal.boxes[0].text, ReportWithCode(1, kBeyondLast));
  EXPECT_EQ(fatal.exitCode, 0xFFFFFFFFu);
  EXPECT_EQ(fatal.output, "records kept at exit\n");
  // A process that ends normally does unload the plugin's memory.
  ChildRun normal = RunChild("process-exit-child.exe", "exit");
  ASSERT_TRUE(normal.finished);
  EXPECT_TRUE(normal.boxes.empty());
  EXPECT_EQ(normal.exitCode, 0u);
  EXPECT_EQ(normal.output, "records released at exit\n");
}

TEST(FatalReport, IndexInsideTheTableReturnsNormally) {
  ChildRun run = RunChild("plugin-host.exe", "record 4");
  ASSERT_TRUE(run.finished);
  EXPECT_TRUE(run.boxes.empty());
  EXPECT_EQ(run.exitCode, 0u) << run.errors;
  EXPECT_NE(run.output.find("Orvak_FileMD5"), std::string::npos) << run.output;
}

}  // namespace
