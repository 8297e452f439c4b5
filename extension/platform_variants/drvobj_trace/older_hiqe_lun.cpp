// The older drivers' HIQE LU line: one LU whatever the opcode, as they have no data move.
#include "cache/caqe_records.h"
#include "framework/output.h"
#include "platform_variants/drvobj_trace/drvobj_variant_layouts.h"

namespace brendl::older_source {

void hiqeLunLines(const Record& hiqe) {
    out("    LUN:                   %d\n", static_cast<std::int32_t>(hiqe.word(cacheLayouts().hiqe.luNum)));
}

}  // namespace brendl::older_source
