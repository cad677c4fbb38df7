#pragma once
// Runs a program of the build folder as a child process, answers its message
// boxes from a watcher thread of the parent, and collects its output, boxes
// and full 32-bit exit code.

#include <windows.h>

#include <string>
#include <vector>

#include "tools/box-watcher/box_watcher.h"

struct ChildRun {
  bool started = false;
  bool finished = false;  // false: killed after the time limit
  DWORD exitCode = 0;
  std::string output;  // standard output, as bytes
  std::string errors;  // standard error, as bytes
  std::vector<SeenBox> boxes;
};

// The folder of the running test program, with a trailing backslash.
std::string BuildFolder();

// Runs BuildFolder() + program with the given argument text (ANSI code page).
// With answerBoxes the parent reads and closes the child's boxes; without,
// the child must close its own (or it is killed after the time limit).
ChildRun RunChild(const std::string& program, const std::string& arguments, bool answerBoxes = true);
