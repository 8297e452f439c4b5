// !raid_print_freed_fruts, !raid_print_freed_siots and !raid_freed_list of the 64-bit-target
// flavour: the free lists of the buffer manager's FRUTS and SIOTS groups, optionally filtered by
// unit and RAID group, and the vectors a SIOTS has given back.
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/walk.h"
#include "target64/args64.h"
#include "target64/lu_raid/bm_views64.h"
#include "target64/lu_raid/raid_records64.h"
#include "target64/lu_raid/raid_requests64.h"
#include "target64/lu_raid/raid_walks64.h"
#include "target64/typed_read.h"

namespace brendl {
namespace t64 {
namespace {

const HelpRecord kHelp[] = {
    {"!raid_print_freed_fruts [unit]\n   Display the freed fruts list.  Optionally select unit to search for.\n",
     kRaidViews64},
    {"!raid_print_freed_siots [unit]\n   Display the freed fruts list. Optionally select unit to search for.\n",
     kRaidViews64},
    {"!raid_freed_list <siots pointer>\n   Display the freed list for a given siots\n", kRaidViews64},
};
const HelpRegistration registerHelp(kHelp);

constexpr const char* kVector = "BM_MEMORY_VECTOR";
constexpr const char* kElement = "BM_SG_ELEMENT";
constexpr const char* kCommon = "RAID_COMMON";

// The parent of the request whose RAID_COMMON header lies at the offset of type's common field.
bool parentOf(std::uint64_t record, const char* type, std::uint64_t* parent) {
    std::uint32_t common = 0;
    return raidFieldOffset(type, "common", &common) && raidQuad(record + common, kCommon, "parent_ptr", parent);
}

// Whether the IOTS at iots has the unit or the group; false with *failed after a failed read.
bool iotsMatches(std::uint64_t iots, std::uint32_t unit_filter, std::uint32_t group_filter, bool* failed) {
    std::uint32_t unit = 0, group = 0;
    if (!raidWord(iots, "RAID_IOTS", "unit", &unit) || !raidWord(iots, "RAID_IOTS", "group", &group)) {
        *failed = true;
        return false;
    }
    return unit == unit_filter || group == group_filter;
}

// The SG element at element: count and address; false after the failure text.
bool readElement(std::uint64_t element, std::uint32_t* count, std::uint64_t* address) {
    return raidWord(element, kElement, "count", count) && raidQuad(element, kElement, "address", address);
}

// The first, last and terminating element of an SG list of sg_count elements, on one line.
bool printSgList(std::uint64_t list, std::uint32_t sg_count) {
    const std::uint64_t size = GetTypeSize(kElement);
    std::uint32_t count = 0;
    std::uint64_t address = 0;
    if (!readElement(list, &count, &address))
        return false;
    out("   SG Length is: %d first:0x%x,0x%p", sg_count, count, address);
    std::uint64_t at = list + (sg_count - 1) * size;
    if (!readElement(at, &count, &address))
        return false;
    out(" [%p][%d]last:0x%x,0x%p ", at, sg_count - 1, count, address);
    at += size;
    if (!readElement(at, &count, &address))
        return false;
    out("[%p][%d]Terminator:0x%x,0x%x\n", at, sg_count, count, static_cast<std::uint32_t>(address));
    return true;
}

// A FRUTS or SIOTS vector's record, printed when the filters are off or its IOTS matches; false
// after a failed read, which ends the walk.
bool printRequest(std::uint64_t memory, std::uint32_t kind, std::uint32_t unit_filter, std::uint32_t group_filter) {
    const bool fruts = kind == kBmFrutsKind;
    const auto print = [&] {
        if (fruts)
            raid_print_fruts(memory, 1, 0);
        else
            raid_print_siots(memory, 1, 0);
    };
    if (unit_filter == kFreedNoFilter && group_filter == kFreedNoFilter) {
        print();
        return true;
    }
    // A FRUTS's parent is its SIOTS, whose parent is the IOTS; a SIOTS's parent is the IOTS.
    std::uint64_t iots = memory;
    if (fruts && !parentOf(iots, "RAID_FRU_TS", &iots))
        return false;
    if (!parentOf(iots, "RAID_SUB_IOTS", &iots))
        return false;
    bool failed = false;
    if (iotsMatches(iots, unit_filter, group_filter, &failed))
        print();
    return !failed;
}

void freeList(const char* global, const char* text) {
    clearAbort();
    const std::uint64_t group = raidSizedPointer(host::getExpression(global), "BM_MEMORY_GROUP *");
    std::uint32_t offset = 0;
    if (!raidFieldOffset("BM_MEMORY_GROUP", "free_list_ptr", &offset))
        return;
    const std::uint64_t first = raidSizedPointer(group + offset, "BM_MEMORY_GROUP *");
    std::uint32_t unit = kFreedNoFilter, raidGroup = kFreedNoFilter;
    if (text[0] != '\0') {
        unit = getArgN(text, 1);
        raidGroup = getArgN(text, 2);
    }
    raid_walk_freed_list(first, unit, raidGroup, 0);
}

}  // namespace

void raid_walk_freed_list(std::uint64_t first, std::uint32_t unit_filter, std::uint32_t group_filter,
                          std::uint32_t listing) {
    if (listing != 0)
        out("[pointer]  [BM group ptr]  [memory ptr] [group type]\n");
    BmGroupCache cache;
    WalkGuard walk;
    for (std::uint64_t vector = first; vector != 0 && walk.next(vector);) {
        // Each vector's kind is its own group's: nothing carries over from the vector before.
        std::uint32_t kind = 0, sgCount = 0;
        std::uint64_t group = 0, memory = 0;
        if (!raidQuad(vector, kVector, "group_ptr", &group) || !raidQuad(vector, kVector, "memory_ptr", &memory))
            return;
        const char* name = bm_group_name(cache, group, &kind, &sgCount);
        if (listing != 0)
            out("0x%p   0x%p   0x%p     %s\n", vector, group, memory, name);
        if (kind == kBmFrutsKind || kind == kBmSiotsKind) {
            if (!printRequest(memory, kind, unit_filter, group_filter))
                return;
        } else if (sgCount != 0 && !printSgList(memory, sgCount)) {
            return;
        }
        std::uint32_t next = 0;
        if (!raidFieldOffset(kVector, "next", &next))
            return;
        vector = raidSizedPointer(vector + next, "BM_MEMORY_VECTOR*");
    }
}

}  // namespace t64

namespace cmd {

void raid_print_freed_fruts(const Call& call) { t64::freeList("VERIDADOR!BM_FRUTS_ID", call.args); }

void raid_print_freed_siots(const Call& call) { t64::freeList("VERIDADOR!BM_SUBIOTS_ID", call.args); }

void raid_freed_list(const Call& call) {
    clearAbort();
    if (call.args[0] == '\0') {
        out("!raid_freed_list <siots pointer>\n");
        return;
    }
    const std::uint64_t siots = t64::getArgN64(call.args, 1);
    std::uint64_t first = 0;
    if (!t64::raidQuad(siots, "RAID_SUB_IOTS", "freed_list", &first))
        return;
    t64::raid_walk_freed_list(first, t64::kFreedNoFilter, t64::kFreedNoFilter, 1);
}

}  // namespace cmd
}  // namespace brendl
