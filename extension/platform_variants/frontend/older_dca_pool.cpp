// ntfe_print_dca_pool of the older source level: the front end keeps a default DCA request pool,
// shown when no pool (or 0) is given.
#include "drvobj_trace/genpool_views.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/target.h"
#include "platform_variants/frontend/frontend_variant_bodies.h"

namespace brendl::older_source {

void printDcaPool(std::uint32_t pool) {
    if (pool == 0) {
        // An unresolved symbol is not reported by itself: the read at 0 fails and names it.
        std::uint32_t where = static_cast<std::uint32_t>(host::getExpression("VERIDADOR!ntfeLuDcaRequestPool"));
        if (!readTargetRecord(where, "NTFE LU DCA REQUEST POOL", &pool, sizeof pool))
            return;
    }
    out("NTFE DCA Pool 0x%x\n", pool);
    genpool_print_pool(pool);
}

}  // namespace brendl::older_source
