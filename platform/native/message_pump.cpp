#include "platform/message_pump.h"

namespace platform {

// There is no window message queue on the build machine.
void DispatchWaitingMessages() {}

}  // namespace platform
