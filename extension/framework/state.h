// State that lives from load to unload. Each module that keeps some registers how it returns to
// its load-time value, so that a test can start every case from a fresh load.
#pragma once

namespace brendl {

struct ResetHook {
    explicit ResetHook(void (*reset)());
};

// Puts every registered module back to its load-time state.
void resetExtensionState();

}  // namespace brendl
