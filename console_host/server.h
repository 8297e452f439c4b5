// The server role's main loop: observers' requests answered through the trace device.
#pragma once

#include "devices.h"

namespace trelvo {

int redirectMainLoop(ConsIntf* row);

}  // namespace trelvo
