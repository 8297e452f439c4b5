#include "server.h"

#include <cstdio>

namespace trelvo {

// Not reached while the TCP device cannot be prepared; kept so the role table is whole.
int redirectMainLoop(ConsIntf*)
{
    std::printf("Trelvo -- the server role is not available in this build\n");
    return -1;
}

}  // namespace trelvo
