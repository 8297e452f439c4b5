#include "framework/entry.h"

#include "framework/abort.h"
#include "framework/load_init.h"
#include "framework/output.h"

namespace brendl {

void onLoad() {
    try {
        out("brendl (free) %s %s\n", __DATE__, __TIME__);
        extensionLoadInit();
    } catch (...) {
        out("Caught exception in %s()\n", "WinDbgExtensionDllInit");
    }
}

void onCheckVersion() { stickyAbort = 0; }

}  // namespace brendl
