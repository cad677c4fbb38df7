#pragma once

namespace platform {

// Fetches, translates and dispatches every window message waiting in the
// calling thread's queue, stopping at a quit message, which stays queued.
// With an empty queue it makes exactly one look at the queue.
void DispatchWaitingMessages();

}  // namespace platform
