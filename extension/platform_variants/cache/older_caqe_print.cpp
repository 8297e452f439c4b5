// The CAQE long form of the older driver and the plain SG sections of every flavour but the
// newest: no data-movement layout, whole 64-bit LDAs, element lines without physical addresses.
#include "platform_variants/cache/cache_variant_bodies.h"

#include "cache/caqe_print.h"
#include "cache/caqe_records.h"
#include "framework/output.h"

namespace brendl {

namespace either_switch {

bool caqeSgSections(const Record& caqe, bool showSgLists) {
    const CaqeLayout& C = cacheLayouts().caqe;
    std::uint32_t size = ca_sg_alloc_size(caqe.word(C.sgLen));
    const struct {
        const char* heading;
        Field id;
    } sections[] = {
        {"    Data SG ID:           0x%x\n", C.dataSgId},
        {"    Cache SG ID:          0x%x\n", C.cacheSgId},
        {"    Blob Descriptor ID:   0x%x\n", C.cacheBdId},
    };
    for (const auto& section : sections) {
        std::uint32_t id = caqe.word(section.id);
        out(section.heading, id);
        if (id == 0)
            continue;
        out("        Size: %d\n", size);
        if (!showSgLists)
            continue;
        // A null list pointer is read like any other address.
        std::uint32_t sgPtr = 0;
        if (!caqe_read_sg_vector(id, sgPtr) || !caqe_list_sg_elements(sgPtr, false))
            return false;
    }
    return true;
}

}  // namespace either_switch

namespace older_source {

void caqeLongForm(std::uint32_t address, const Record& caqe, bool showSgLists) {
    const CacheLayouts& L = cacheLayouts();
    const CaqeLayout& C = L.caqe;
    out("CAQE 0x%x:\n", address);
    caqe_print_request_lines(caqe);
    out("    LU:                   %d\n", caqe.word(C.lu));
    out("    Starting LDA:         0x%I64x\n", caqe.get(C.startingLda));
    out("    Current LDA:          0x%I64x\n", caqe.get(C.currentLda));
    out("    Transfer LDA:         0x%I64x\n", caqe.get(C.xferLda));
    caqe_print_count_lines(caqe);
    if (!L.bodies->caqeSgSections(caqe, showSgLists))
        return;
    caqe_print_flag_lines(caqe);
}

}  // namespace older_source

}  // namespace brendl
