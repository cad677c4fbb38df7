#pragma once
// A thread whose start can fail without ending the process: the tool is
// built without exceptions, so std::thread's failure to start would abort.

#include <functional>

namespace kestu_cipher::cli {

class Thread {
 public:
  Thread() = default;
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;
  Thread(Thread&& other) noexcept;
  Thread& operator=(Thread&&) = delete;
  ~Thread();  // joins a thread that was neither joined nor detached

  // Runs `body` on a new thread: 0, or the system's error number when the
  // thread cannot be started.
  int Start(std::function<void()> body);
  void Join();
  // Lets the thread run on alone; it must not use anything that ends before it.
  void Detach();

 private:
  struct State;
  State* state_ = nullptr;
};

}  // namespace kestu_cipher::cli
