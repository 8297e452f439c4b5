// The queue mode's main loop: trace dumps on named events.
#pragma once

#include "devices.h"

namespace trelvo {

int consMainLoopQueue(ConsIntf* row);

}  // namespace trelvo
