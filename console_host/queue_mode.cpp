#include "queue_mode.h"

#include <cstdio>

namespace trelvo {

int consMainLoopQueue(ConsIntf*)
{
    std::printf("Trelvo -- the queue mode is not available in this build\n");
    return -1;
}

}  // namespace trelvo
