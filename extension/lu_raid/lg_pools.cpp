// !lgqe_parse and !lgqe_parse_bmR: the first LGQEs of the log-RAID layer's two pools, with their
// states or with the buffer-manager request inside each.
#include "framework/args.h"
#include "framework/command.h"
#include "framework/output.h"
#include "framework/strings.h"
#include "framework/target.h"
#include "lu_raid/adm_image.h"
#include "lu_raid/service_names.h"

namespace brendl {
namespace {

// The two 4-byte pool pointers; lgqe_parse resolves only kPool0 and reaches element 1 at that
// address plus 4.
constexpr const char* kPool0 = "VERIDADOR!begin_lgqe_pool_p[0]";
constexpr const char* kPool1 = "VERIDADOR!begin_lgqe_pool_p[1]";

const LogRaidLayouts& layouts() { return luRaidLayouts().services.lg; }

bool readPointer(std::uint32_t address, std::uint32_t* value) {
    return readTargetRecord(address, "UINT_32", value, sizeof *value);
}

// False after a failed read.
bool lgqe_print_pool(std::uint32_t start, std::uint32_t region) {
    const LogRaidLayouts& G = layouts();
    out("\n%s path (region %d - @  0x%08x) LGQEs\n\n", lgqe_region_name(region), region, start);
    // Shows the first poolShown LGQEs, laid out back to back lgqeSize bytes apart from start; a
    // failed read stops the pool.
    for (std::uint32_t i = 0; i < G.poolShown; ++i) {
        std::uint32_t address = start + i * G.lgqeSize;
        Record lgqe(G.lgqeSize);
        if (!lgqe.readOnce(address, "LGQE"))
            return false;
        out("\nLGQE: 0x%08x %8x, %s, %08x\n", address, lgqe.word(G.lgqeState),
            lgqe_minor_state_name(lgqe.word(G.lgqeMinorState)), lgqe.word(G.lgqeRequestId));
    }
    return true;
}

}  // namespace

namespace cmd {

void lgqe_parse(const Call& call) {
    // A zero kPool0 address ends the command silently.
    std::uint64_t array = resolveSymbol(kPool0);
    if (array == 0)
        return;
    std::uint32_t start = 0;
    if (*skipBlanks(call.args) == '\0') {
        // Without arguments both pools print in order, and a failed read in pool 0 skips pool 1.
        for (std::uint32_t k = 0; k < 2; ++k) {
            if (!readPointer(static_cast<std::uint32_t>(array + 4 * k), &start) || !lgqe_print_pool(start, k))
                return;
        }
        return;
    }
    std::uint32_t region = getArgN(call.args, 1);
    // Any nonzero region reads the second pointer, but the header still shows the number given;
    // e.g. region 5 reads array + 4 and prints region 5.
    if (!readPointer(static_cast<std::uint32_t>(array + (region != 0 ? 4 : 0)), &start))
        return;
    lgqe_print_pool(start, region);
}

void lgqe_parse_bmR(const Call&) {
    const LogRaidLayouts& G = layouts();
    std::uint64_t cleaner = resolveSymbol(kPool0);
    if (cleaner == 0)
        return;
    std::uint64_t io = resolveSymbol(kPool1);
    if (io == 0)
        return;
    out("\nlgqe_p_arr %x    io-> %x\n", static_cast<std::uint32_t>(cleaner), static_cast<std::uint32_t>(io));
    std::uint32_t start = 0;
    // Only the pointer at the first symbol is followed; the second symbol's address is printed and
    // not read.
    if (!readPointer(static_cast<std::uint32_t>(cleaner), &start))
        return;
    for (std::uint32_t i = 0; i < G.poolShown; ++i) {
        std::uint32_t address = start + i * G.lgqeSize;
        Record lgqe(G.lgqeSize);
        if (!lgqe.readOnce(address, "LGQE"))
            return;
        Record bm(G.bmReqSize);
        // Each LGQE holds its BM_REQ_BLK_S bmReqOffset bytes in, read as a record of its own after
        // the LGQE itself.
        if (!bm.readOnce(address + G.bmReqOffset, "BM_REQ_BLK_S"))
            return;
        out("\nLGQE: 0x%08x  type=%5d  reg_id(%2d)  #bytes=%9d  pri=%2d  #=%03d   fn 0x%08x arg1 0x%08x arg2 0x%08x",
            address, bm.word(G.bmType), bm.word(G.bmRegion), bm.word(G.bmBytes), bm.word(G.bmPriority),
            bm.word(G.bmCount), bm.word(G.bmCallback), bm.word(G.bmArg1), bm.word(G.bmArg2));
    }
}

// The host looks a command up by its lower-cased name.
void lgqe_parse_bmr(const Call& call) { lgqe_parse_bmR(call); }

}  // namespace cmd
}  // namespace brendl
