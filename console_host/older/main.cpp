/*
 * Starts the older build: chooses its profile, takes two optional limits from the environment and
 * runs the shared Main.
 */
#include "older/older_build.h"
#include "server.h"
#include "startup.h"
#include "trace_device.h"

#include <cstdlib>

int main(int argc, char** argv)
{
    trelvo::setHostBuild(&trelvo::older::olderBuild());
    if (const char* attempts = std::getenv(trelvo::kOpenAttemptsVariable))
        trelvo::jtraceOpenRetry.attempts = static_cast<unsigned>(std::strtoul(attempts, nullptr, 10));
    // Text that is no number gives 0, which the server loop treats as no limit.
    if (const char* limit = std::getenv(trelvo::kAcceptLimitVariable))
        trelvo::serverLimits.clients = static_cast<unsigned>(std::strtoul(limit, nullptr, 10));
    return trelvo::Main(argc, argv);
}
