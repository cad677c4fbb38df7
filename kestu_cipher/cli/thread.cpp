#include "kestu_cipher/cli/thread.h"

#include <pthread.h>

#include <utility>

namespace kestu_cipher::cli {

struct Thread::State {
  pthread_t id;
  std::function<void()> body;
};

namespace {

void* RunBody(void* state) {
  // The body stays with the state, which the joining or detaching side owns.
  static_cast<std::function<void()>*>(state)->operator()();
  return nullptr;
}

}  // namespace

Thread::Thread(Thread&& other) noexcept : state_(std::exchange(other.state_, nullptr)) {}

Thread::~Thread() { Join(); }

int Thread::Start(std::function<void()> body) {
  Join();
  auto* state = new State{{}, std::move(body)};
  const int error = pthread_create(&state->id, nullptr, RunBody, &state->body);
  if (error != 0) {
    delete state;
    return error;
  }
  state_ = state;
  return 0;
}

void Thread::Join() {
  if (!state_) return;
  pthread_join(state_->id, nullptr);
  delete state_;
  state_ = nullptr;
}

void Thread::Detach() {
  if (!state_) return;
  pthread_detach(state_->id);
  // The body is left allocated: the detached thread may still be running it.
  state_ = nullptr;
}

}  // namespace kestu_cipher::cli
