#include "platform/MessagePump.h"

#include <chrono>
#include <thread>

// Natively there is no message queue: callers that need hand-overs to run use their own dispatcher.
void ProcessUiMessages() { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }
