/*
 * Starts a program with its standard output and error redirected to two temporary files, waits for
 * it under a time limit, and returns what it wrote, the boxes seen and its exit code. The child
 * inherits the file handles, and the files are read once the wait is over, so no pipe has to be
 * drained while the child runs. If the child cannot be started, the result keeps its default
 * values.
 */
#include "tests/win32/child_process.h"

#include <memory>
#include <mutex>

namespace {

constexpr DWORD kTimeLimitMs = 60000;

// A temporary file the child writes and the parent reads afterwards.
class CaptureFile {
 public:
  CaptureFile() {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    char name[MAX_PATH];
    GetTempFileNameA(folder, "kst", 0, name);
    path_ = name;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    handle_ = CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, CREATE_ALWAYS,
                          FILE_ATTRIBUTE_TEMPORARY, nullptr);
  }
  CaptureFile(const CaptureFile&) = delete;
  CaptureFile& operator=(const CaptureFile&) = delete;
  ~CaptureFile() {
    // The handle was opened without FILE_SHARE_DELETE, so the file cannot be deleted until it is
    // closed.
    Close();
    DeleteFileA(path_.c_str());
  }

  HANDLE Handle() const { return handle_; }
  void Close() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }
  std::string Contents() const {
    std::string bytes;
    HANDLE file = CreateFileA(path_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return bytes;
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got) bytes.append(chunk, got);
    CloseHandle(file);
    return bytes;
  }

 private:
  std::string path_;
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

}  // namespace

std::string BuildFolder() {
  char path[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string self(path, length);
  return self.substr(0, self.rfind('\\') + 1);
}

ChildRun RunChild(const std::string& program, const std::string& arguments, bool answerBoxes) {
  ChildRun run;
  CaptureFile output, errors;
  // The quotes keep a folder with spaces in one piece, since no separate application name is
  // passed and Windows takes the program from this text.
  std::string commandLine = "\"";
  commandLine.append(BuildFolder()).append(program).append("\" ").append(arguments);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullptr;
  startup.hStdOutput = output.Handle();
  startup.hStdError = errors.Handle();
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                      &process))
    return run;
  run.started = true;
  {
    // Declared before the watcher so that it is destroyed after it; the callback refers to this
    // lock and to run.
    std::mutex seenLock;
    std::unique_ptr<BoxWatcher> watcher;
    if (answerBoxes)
      watcher = std::make_unique<BoxWatcher>(process.dwProcessId, [&](const SeenBox& box) {
        std::lock_guard<std::mutex> hold(seenLock);
        run.boxes.push_back(box);
      });
    run.finished = WaitForSingleObject(process.hProcess, kTimeLimitMs) == WAIT_OBJECT_0;
    if (!run.finished) TerminateProcess(process.hProcess, 1);
    if (watcher) watcher->Stop();
  }
  GetExitCodeProcess(process.hProcess, &run.exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  output.Close();
  errors.Close();
  run.output = output.Contents();
  run.errors = errors.Contents();
  return run;
}
