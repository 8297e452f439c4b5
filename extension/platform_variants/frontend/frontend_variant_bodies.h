// The front-end view bodies of the older source level (older first-platform and older
// second-platform flavours).
#pragma once

#include "frontend/frontend_bodies.h"

namespace brendl::older_source {

// Pool 0 is the front end's default DCA request pool.
void printDcaPool(std::uint32_t pool);

inline constexpr FrontendBodies kFrontendBodies = {
    .printDcaPool = &printDcaPool,
    .defaultDcaPool = true,
};

}  // namespace brendl::older_source
