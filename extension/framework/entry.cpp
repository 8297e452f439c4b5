/*
 * Does the load-time and version-check entry work, and keeps the tick caches that every reset
 * clears to zero.
 */
#include "framework/entry.h"

#include "framework/abort.h"
#include "framework/load_init.h"
#include "framework/output.h"
#include "framework/profile.h"
#include "framework/state.h"

namespace brendl {

std::uint64_t cachedTickCount = 0;
std::uint64_t cachedMaxIncrement = 0;

namespace {
const ResetHook resetTickCaches([] {
    cachedTickCount = 0;
    cachedMaxIncrement = 0;
});
}  // namespace

// Any exception here is reported under the init export's name, since onLoad runs inside that
// export.
void onLoad() {
    try {
        out("brendl (free) %s %s\n", __DATE__, __TIME__);
        profile().bodies.loadInit();
    } catch (...) {
        out("Caught exception in %s()\n", "WinDbgExtensionDllInit");
    }
}

void onCheckVersion() { clearAbort(); }

}  // namespace brendl
