// The configuration-manager request views of the older source level (the older first-platform and
// older second-platform targets): the request printer's outcome ends no walk, a queue row is left
// out when the clock cannot be read, a queue walk has no stop of its own at a null link, and the
// FRU scan of !cmrequests goes on past a row that fails.
#pragma once

#include "cmdb/cmdb_layouts.h"

namespace brendl::cmdb_variants {

constexpr CmdbLayouts olderRequestViews(CmdbLayouts L) {
    L.requestRules = {
        .printEndsWalk = false, .rowWithoutClock = false, .nullLinkEndsQueue = false, .fruRowEndsScan = false};
    return L;
}

}  // namespace brendl::cmdb_variants
