// The server role: a listener and one thread per observer, each thread with its own trace-device
// handle, answering the observers' device requests.
#pragma once

#include "devices.h"

namespace trelvo {

// The listener remembers the last four clients of each peer address; a fifth from that address
// ends the oldest one's connection at once, without waiting for its thread. At most MaxClients
// (registry) clients are served at once. clients > 0 stops the listener after that many
// accepted connections (refused ones included); it then waits for its clients to go. The
// program takes it from $TRELVO_ACCEPT_LIMIT.
struct ServerLimits {
    unsigned clients = 0;
};
extern ServerLimits serverLimits;
constexpr const char* kAcceptLimitVariable = "TRELVO_ACCEPT_LIMIT";
constexpr int kRememberedClients = 4;

// -1 when the listening socket cannot be set up (port in use, bad settings), else 0.
int redirectMainLoop(ConsIntf* row);

}  // namespace trelvo
