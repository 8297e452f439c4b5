// The front-end view functions that a 32-bit-target flavour replaces whole. Each flavour's front-end
// layouts point at one FrontendBodies: the newest flavour's bodies live beside the views that call
// them, the other flavours' in platform_variants/frontend.
#pragma once

#include <cstdint>

namespace brendl {

struct FrontendBodies {
    // ntfe_print_dca_pool: one DCA request pool; what pool 0 shows is the flavour's.
    void (*printDcaPool)(std::uint32_t pool);
    // Pool 0 is a default pool read from the target, not a notice: !ntfedca leaves it out after a
    // break.
    bool defaultDcaPool;
};

// The newest first-platform flavour's bodies.
void newestPrintDcaPool(std::uint32_t pool);

namespace newest {
inline constexpr FrontendBodies kFrontendBodies = {
    .printDcaPool = &newestPrintDcaPool,
    .defaultDcaPool = false,
};
}  // namespace newest

}  // namespace brendl
