// The library's Base64 decoder runs on the caller's thread, which may be a
// server's with a window queue of its own: unlike the plugin, whose host
// expects its messages to be handled during a decryption, the library leaves
// the queue alone (and saves a look at it for every four characters).
#include "platform/message_pump.h"

namespace platform {

void DispatchWaitingMessages() {}

}  // namespace platform
