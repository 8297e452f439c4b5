// The per-drive requests (FRUTS) of a 64-bit target's RAID-group driver: one FRUTS with its
// buffer, and the RAID group of the IOTS that owns it, two or three parents up.
#include "framework/output.h"
#include "target64/lu_raid/bm_views64.h"
#include "target64/lu_raid/raid_requests64.h"
#include "target64/printers64.h"
#include "target64/typed_read.h"

namespace brendl::t64 {
namespace {

constexpr const char* kFruts = "RAID_FRU_TS";
constexpr const char* kCommon = "RAID_COMMON";

// The owner of the header at common; a short read is reported and its value used.
bool parentOf(std::uint64_t common, std::uint64_t* parent) {
    std::uint32_t offset = 0;
    if (!raidFieldOffset(kCommon, "parent_ptr", &offset))
        return false;
    *parent = readTargetPointer(common + offset, kCommon);
    return true;
}

}  // namespace

void raid_print_fruts(std::uint64_t fruts, std::uint32_t mode, std::uint32_t level) {
    std::uint32_t commonOffset = 0;
    const char* state = "";
    if (!raidFieldOffset(kFruts, "common", &commonOffset) || !raidStateName(fruts + commonOffset, &state))
        return;
    const std::uint64_t common = fruts + commonOffset;
    printIndent(level);
    out("FRUTS: 0x%p state:%s ", fruts, state);
    // The position is one byte in the driver; the counts are 8 bytes, shown by their low 32 bits.
    const struct {
        const char* field;
        const char* format;
        std::uint32_t size;
    } items[] = {{"position", " pos:0x%x", 4},      {"lba", " lba:0x%p", 8},
                 {"blocks", " blks:0x%x", 4},       {"opcode", " op:0x%x", 4},
                 {"xfer_count", " xfer_count:0x%x", 8}, {"dh_code", " dh_code:0x%x", 8}};
    for (const auto& item : items)
        if (!raidPrintField(fruts, kFruts, item.field, item.format, item.size))
            return;

    std::uint32_t flags = 0, iorbFlags = 0, status = 0, commonFlags = 0, sgOffset = 0;
    if (!raidWord(fruts, kFruts, "flags", &flags) || !raidWord(fruts, kFruts, "iorb_flags", &iorbFlags))
        return;
    out("\n");
    printIndent(level);
    out("%s", kRequestContinuation);
    out("fl:0x%x", flags);
    out("iorb_flags:0x%x", iorbFlags);
    if (!raidWord(fruts, kFruts, "status", &status))
        return;
    out(" st:0x%x", status);
    if (!raidWord(common, kCommon, "flags", &commonFlags))
        return;
    out(" retried: %s", commonFlags & kCommonRetried ? "YES" : "NO");
    out(" sg");
    if (!raidFieldOffset(kFruts, "sg_id", &sgOffset))
        return;
    bm_print_memory_id(raidSizedPointer(fruts + sgOffset, "OPAQUE_PTR"));

    if ((commonFlags & kRaidReqStarted) == 0 || status != kFrutsOutstanding)
        return;
    printIndent(level);
    out("%s", kRequestContinuation);
    out("This fruts is still outstanding.");
    if (mode >= kModeTraverse)
        raid_print_fruts_next_level(fruts, level + 1);
    else
        out("\n");
}

void raid_siots_parent_iots(std::uint64_t siots, std::uint64_t* iots) {
    std::uint64_t result = 0;
    std::uint32_t commonOffset = 0, flags = 0;
    if (raidFieldOffset("RAID_SUB_IOTS", "common", &commonOffset) && raidWord(siots, kCommon, "flags", &flags)) {
        const std::uint32_t kind = flags & kCommonKindMask;
        std::uint64_t parent = 0;
        if (kind == kKindSiots) {
            if (parentOf(siots + commonOffset, &parent))
                result = parent;
        } else if (kind == kKindNestedSiots) {
            // A nested SIOTS's parent is a SIOTS; the IOTS is that one's parent.
            std::uint64_t iotsOfParent = 0;
            if (parentOf(siots + commonOffset, &parent) &&
                raidFieldOffset("RAID_SUB_IOTS", "common", &commonOffset) &&
                parentOf(parent + commonOffset, &iotsOfParent))
                result = iotsOfParent;
        }
    }
    *iots = result;
}

void raid_fruts_group(std::uint64_t fruts, std::uint32_t* group) {
    std::uint32_t result = kNoGroup, commonOffset = 0;
    std::uint64_t siots = 0, iots = 0;
    if (raidFieldOffset(kFruts, "common", &commonOffset) &&
        raidQuad(fruts + commonOffset, kCommon, "parent_ptr", &siots)) {
        raid_siots_parent_iots(siots, &iots);
        std::uint32_t value = 0;
        if (iots != 0 && raidWord(iots, "RAID_IOTS", "group", &value))
            result = value;
    }
    *group = result;
}

}  // namespace brendl::t64
