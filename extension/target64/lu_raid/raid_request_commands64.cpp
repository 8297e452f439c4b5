// !raid_ios, !raid_iots, !raid_siots, !raid_free_iots and !raid_free_mirror_iots of the 64-bit-
// target flavour: the requests queued on the RAID-group driver's minors or found from one record,
// and the driver's free IOTS lists with their filters.
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/walk.h"
#include "target64/args64.h"
#include "target64/lu_raid/raid_walks64.h"
#include "target64/lu_raid/raid_records64.h"
#include "target64/lu_raid/raid_requests64.h"
#include "target64/lu_raid/rgdb64.h"
#include "target64/typed_read.h"

#include <cstring>

namespace brendl {
namespace t64 {
namespace {

// Inspects the RAID-group driver's request records. raid_ios and raid_iots either walk a range of
// minors through raid_find_iots or print one group's queues. raid_siots climbs from a SIOTS
// through RAID_COMMON parent pointers to the IOTS that owns it, then prints that IOTS. The two
// free-list commands read a resource queue in the RAID_GROUP_GB global block and walk it backwards
// from its tail through each IOTS's prev_ptr, applying optional LBA, unit and group filters parsed
// from the same argument text.
const HelpRecord kHelp[] = {
    {"!raid_ios\n   Display information for all *IN USE* IOTS structures in Raid group driver\n!raid_ios [-g group] "
     "[-a] [-t]\n   -g [group] - Display all IOTS for this Raid group Driver minor number\n   -a  - display all raid "
     "iots structures including disk.\n         By default we do not display disk rgdbs.\n   -t - display terse by "
     "not traversing all FRUTS structures to next level.\n",
     kRaidViews64},
    {"!raid_iots\n   Display information for all *IN USE* IOTS structures\n!raid_iots <iots pointer>\n   Display "
     "information for the specified IOTS\n",
     kRaidViews64},
    {"!raid_siots\n   Display information for all *IN USE* SIOTS structures\n!raid_siots <flags> <siots pointer>\n   "
     "-t - Only display the siots, not any parent structures.\n   Display information for the specified SIOTS\n",
     kRaidViews64},
    {"!raid_free_iots - Print a list of freed iots structures. \n  -l lba - filter based on an lba.\n  -u unit - filter "
     "based on a unit number.\n  -g group - filter based on a raid group number.\n",
     kRaidViews64},
    {"!raid_free_mirror_iots - Print list of unallocated mirror iots.\n  -l lba - filter based on an lba.\n  -u unit - "
     "filter based on a unit number.\n  -g group - filter based on a raid group number.\n",
     kRaidViews64},
};
// Exists only to be constructed at static initialisation with kHelp; nothing in this file refers
// to it again.
const HelpRegistration registerHelp(kHelp);

// Marks that no -g was given, so a minor of 0xFFFFFFFF cannot be selected by -g.
constexpr std::uint32_t kNoMinor = 0xFFFFFFFF;
// Handed on as the printers' mode; raid_print_iots and raid_print_siots only compare the mode with
// 0.
constexpr std::uint32_t kModeTerse = 1;
constexpr const char* kIots = "RAID_IOTS";
constexpr const char* kCommon = "RAID_COMMON";
constexpr const char* kResourceQueue = "RAID_RESOURCE_QUEUE";
// Takes the same minor count twice, first in hex and then in decimal; a count of 256 prints
// "0..0x100 (0..256)".
constexpr const char* kAllIotsLine = "Showing all in-use iots in the system. Minors 0..0x%x (0..%d)\n";
// The RAID_COMMON flags masked with kKindMask give the record's kind, e.g. 0x40000123 & 0xFFFC0000
// = 0x40000000, a plain SIOTS; raid_siots accepts only these two kinds.
constexpr std::uint32_t kSiotsKind = 0x40000000, kNestedSiotsKind = 0x04000000, kKindMask = 0xFFFC0000;

// The owner of the SIOTS-like record at record: its RAID_COMMON parent pointer.
bool parentOf(std::uint64_t record, std::uint64_t* parent) {
    // Both offsets are looked up by type name; a failed lookup is reported by raidFieldOffset and
    // makes the climb return false with *parent untouched.
    std::uint32_t common = 0, link = 0;
    if (!raidFieldOffset("RAID_SUB_IOTS", "common", &common) || !raidFieldOffset(kCommon, "parent_ptr", &link))
        return false;
    *parent = readTargetPointer(record + common + link, kCommon);
    return true;
}

// The free list of the RAID_GROUP_GB queue field: the global block, the queue's tail, the walk.
void freeList(const char* queueField, const char* text) {
    // The global pointer is read with the width of a RAID_GROUP_GB pointer on the target, capped
    // at 8 bytes by raidSizedPointer.
    const std::uint64_t gb = raidSizedPointer(host::getExpression("VERIDADOR!raid_group_gb_ptr"), "RAID_GROUP_GB *");
    out("    raid group gb %p\n ", gb);
    std::uint32_t offset = 0;
    std::uint64_t tail = 0;
    // The tail is read here only to echo it; raid_print_free_iots reads the tail again from the
    // same queue address.
    if (!raidFieldOffset("RAID_GROUP_GB", queueField, &offset) ||
        !raidQuad(gb + offset, kResourceQueue, "tail", &tail))
        return;
    out("    Tail Iots %p offset: %d \n", tail, offset);
    // getArgN(text, 1) supplies the print mode passed on to raid_print_iots, while
    // raid_print_free_iots parses the -l, -u and -g filters from the same text.
    raid_print_free_iots(gb + offset, text, getArgN(text, 1));
    clearAbort();
}

}  // namespace

// Walks a RAID_RESOURCE_QUEUE backwards from its tail through each IOTS's RAID_COMMON prev_ptr and
// prints those that pass the filters, each numbered by its position from the tail. The walk ends
// at a zero pointer, when the walk guard refuses an address, or on the first failed read.
void raid_print_free_iots(std::uint64_t queue, const char* text, std::uint32_t mode) {
    clearAbort();
    // Every filter starts as its "none" sentinel; raid_parse_io_filter replaces only those the
    // text gives.
    std::uint64_t lbaFilter = kNoLbaFilter;
    std::uint32_t groupFilter = kNoFilter, unitFilter = kNoFilter;
    std::uint64_t iots = 0;
    if (!raidQuad(queue, kResourceQueue, "tail", &iots))
        return;
    out("    Tail Iots %p \n", iots);
    raid_parse_io_filter(text, &lbaFilter, &groupFilter, &unitFilter);
    WalkGuard walk;
    // n numbers every IOTS from the tail, those the filters pass over too.
    for (std::uint32_t n = 0; iots != 0 && walk.next(iots); ++n) {
        std::uint32_t iorb = 0, common = 0, blocks = 0, unit = 0, group = 0;
        std::uint64_t lba = 0;
        // A failed read of any field returns from the whole walk instead of skipping the IOTS.
        if (!raidFieldOffset(kIots, "iorb", &iorb) || !raidQuad(iots + iorb, "IORB", "lba", &lba) ||
            !raidWord(iots + iorb, "IORB", "blocks", &blocks) || !raidWord(iots, kIots, "unit", &unit) ||
            !raidWord(iots, kIots, "group", &group))
            return;
        if (raid_io_filter_passes(lbaFilter, groupFilter, unitFilter, lba, blocks, unit, group)) {
            out("%d) ", n);
            raid_print_iots(iots, mode, 0);
        }
        // Steps to the previous IOTS; a zero prev_ptr ends the loop at its condition.
        if (!raidFieldOffset(kIots, "common", &common) || !raidQuad(iots + common, kCommon, "prev_ptr", &iots))
            return;
    }
}

}  // namespace t64

namespace cmd {

// -a, -g and -t are parsed first, and an unknown option prints a message and returns before any
// target read. -a overrides -g. -g alone prints that group's queues. With neither, -t walks minors
// up to kDiskMinorBase64 tersely, and otherwise minors up to kGroupMinors64 are walked in traverse
// mode.
void raid_ios(const Call& call) {
    bool all = false;
    std::uint32_t minor = t64::kNoMinor, mode = t64::kModeTraverse;
    for (int c; (c = strOpt(call.args, "g:at")) != -1;) {
        if (c == 'a') {
            all = true;
        } else if (c == 'g') {
            // The -g value is narrowed to 32 bits, so it is compared with kNoMinor only after the
            // truncation.
            minor = static_cast<std::uint32_t>(t64::getArgN64(optValue, 1));
        } else if (c == 't') {
            mode = t64::kModeTerse;
        } else {
            out("!raid_ios: Unknown argument\n");
            return;
        }
    }
    clearAbort();
    t64::refresh_tick_info();
    if (all) {
        t64::raid_find_iots(0, t64::kMinors64, mode);
    } else if (minor != t64::kNoMinor) {
        std::uint64_t rgdb = 0;
        // A zero result from raid_read_rgdb means no RAID_GROUP_DB exists for that minor.
        if (t64::raid_read_rgdb(&rgdb, minor) == 0)
            out("No instance for this group minor: 0x%x\n", minor);
        else
            t64::raid_print_rgdb_queues(rgdb, mode);
    } else if (mode == t64::kModeTerse) {
        out("By default we only display the top level and mirror RGDBs\nIf you want to see the disk RGDBs then use the "
            "-a argument\n");
        t64::raid_find_iots(0, t64::kDiskMinorBase64, t64::kModeTerse);
    } else {
        out("By default we only display the top level RGDBs\nIf you want to see the mirror RGDBs then use the -t "
            "argument\nIf you want to see the disk and mirror RGDBs then use the -a argument\n");
        t64::raid_find_iots(0, t64::kGroupMinors64, t64::kModeTraverse);
    }
}

void raid_iots(const Call& call) {
    clearAbort();
    out("starting\n");
    // An empty argument string means no IOTS pointer was given, which selects the all-minors
    // listing.
    if (call.args[0] != '\0') {
        t64::raid_print_iots(t64::getArgN64(call.args, 1), t64::kModeTraverse, 0);
        return;
    }
    out(t64::kAllIotsLine, t64::kMinors64, t64::kMinors64);
    t64::raid_find_iots(0, t64::kMinors64, t64::kModeTerse);
}

// Takes three forms. With no argument, every minor is walked in traverse mode. "-t <ptr>" prints
// only the SIOTS. A bare pointer is resolved through its RAID_COMMON kind to the owning IOTS,
// which is then printed.
void raid_siots(const Call& call) {
    clearAbort();
    const char* text = call.args;
    if (text[0] == '\0') {
        out(t64::kAllIotsLine, t64::kMinors64, t64::kMinors64);
        t64::raid_find_iots(0, t64::kMinors64, t64::kModeTraverse);
        return;
    }
    // Only the first two characters are compared: "-tX" is the same form.
    if (std::strncmp(text, "-t", 2) == 0) {
        const std::uint64_t siots = t64::getArgN64(text, 2);
        // The echo shows the length of the argument text and a 0 before the pointer; with "-t
        // 0x1000" the length is 0x9.
        out("0x%x 0x%x siots_p: 0x%I64x\n", static_cast<std::uint32_t>(std::strlen(text)), 0u, siots);
        t64::raid_print_siots(siots, t64::kModeTraverse, 0);
        return;
    }
    const std::uint64_t siots = t64::getArgN64(text, 1);
    out("Input SIOTS is 0x%p\n", siots);
    std::uint32_t common = 0, flags = 0;
    if (!t64::raidFieldOffset("RAID_SUB_IOTS", "common", &common) ||
        !t64::raidWord(siots + common, t64::kCommon, "flags", &flags))
        return;
    const std::uint32_t kind = flags & t64::kKindMask;
    std::uint64_t parent = 0;
    // A nested SIOTS is two levels below its IOTS. The first parentOf gives the parent SIOTS, and
    // the second reads that parent with the RAID_SUB_IOTS layout to reach the IOTS.
    if (kind == t64::kNestedSiotsKind) {
        if (!t64::parentOf(siots, &parent))
            return;
        out("SIOTS nest parent is 0x%p\n", parent);
        std::uint64_t iots = 0;
        if (!t64::parentOf(parent, &iots))
            return;
        out("IOTS is 0x%p\n", iots);
        t64::raid_print_iots(iots, t64::kModeTraverse, 0);
    } else if (kind == t64::kSiotsKind) {
        if (!t64::parentOf(siots, &parent))
            return;
        out("IOTS is 0x%p\n", parent);
        t64::raid_print_iots(parent, t64::kModeTraverse, 0);
    } else {
        // Any other kind is reported, masked value and all, and nothing is printed for it.
        out("Unknown common type 0x%lx\nALL", kind);
    }
}

// The two free-list commands differ only in which RAID_GROUP_GB queue field they name.
void raid_free_iots(const Call& call) { t64::freeList("iots_q", call.args); }

void raid_free_mirror_iots(const Call& call) { t64::freeList("mirror_iots_q", call.args); }

}  // namespace cmd
}  // namespace brendl
