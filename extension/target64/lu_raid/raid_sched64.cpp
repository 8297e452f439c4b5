// !raid_print_schedule_gb, !raid_print_schedule_db and !raid_schedule of the 64-bit-target
// flavour: the RAID driver's scheduler global, its slots and the per-group records queued on them,
// every field read by type and field name.
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/strings.h"
#include "framework/walk.h"
#include "target64/args64.h"
#include "target64/cache/cache64.h"
#include "target64/lu_raid/raid_records64.h"
#include "target64/lu_raid/raid_views64.h"
#include "target64/typed_read.h"

#include <algorithm>
#include <cstdint>

namespace brendl {
namespace t64 {
namespace {

const HelpRecord kHelp[] = {
    {"!raid_print_schedule_gb <schedule gb pointer>\n   Display the given schedule gb\n", kRaidViews64},
    {"!raid_print_schedule_db <schedule db pointer>\n   Display the given schedule db\n", kRaidViews64},
    {"!raid_schedule\n   Print schedule database for all groups\n", kRaidViews64},
};
const HelpRegistration registerHelp(kHelp);

constexpr const char* kGbPointers = "RAID_GROUP_GB_PTRS";
constexpr const char* kScheduleGb = "RG_SCHEDULE_GB";
constexpr const char* kScheduleDb = "RG_SCHEDULE_DB";
constexpr const char* kScheduleQueue = "RG_SCHEDULE_QUEUE";
constexpr const char* kCommonQueue = "RAID_COMMON_QUEUE";
constexpr const char* kCommon = "RAID_COMMON";
// The slots the views show.
constexpr std::uint32_t kScheduleSlots = 300;
constexpr std::uint32_t kMaxPointerBytes = 8;

using cache::offsetOf;
using cache::readValue;
using cache::readWord32;

// The scheduler global: the pointer in schedule_gb of the record at rg_debug_ptrs, read with the
// size of its pointer type. A read that fails or comes back short gives 0, nothing half-read.
bool scheduleGlobal(std::uint64_t& global) {
    global = 0;
    std::uint64_t pointers = host::getExpression(kRgDebugPointers64);
    std::uint64_t offset = 0;
    if (!offsetOf(kGbPointers, "schedule_gb", offset))
        return false;
    std::uint32_t size = std::min(GetTypeSize("RG_SCHEDULE_GB*"), kMaxPointerBytes);
    std::uint32_t done = 0;
    if (!host::readMemory(pointers + offset, &global, size, &done) || done != size)
        global = 0;
    return true;
}

// The next record of a scheduler queue: next_ptr of the record's RAID_COMMON header.
bool nextRecord(std::uint64_t db, std::uint64_t& next) {
    std::uint64_t common = 0;
    return offsetOf(kScheduleDb, "common", common) && readValue(db + common, kCommon, "next_ptr", next);
}

// The records of one slot's queue from head; false when the command ends (a break, the walk
// budget, a failed offset or link). A queue that comes back to a record ends there and the next
// slots still print.
bool walkQueue(std::uint64_t head, std::uint32_t mode) {
    WalkGuard walk;
    for (std::uint64_t db = head; db != 0;) {
        if (!walk.next(db))
            return !walk.commandOver();
        rg_print_schedule_db(db, mode);
        if (!nextRecord(db, db))
            return false;
    }
    return true;
}

// One slot: its line when it is slot 0 or holds records, then its records whatever the count.
bool printSlot(std::uint64_t slot, std::uint32_t i, std::uint32_t mode) {
    std::uint32_t generating = 0, count = 0;
    std::uint64_t queueOffset = 0, head = 0;
    if (!readWord32(slot, kScheduleQueue, "generating_count", generating) ||
        !offsetOf(kScheduleQueue, "schedule_q", queueOffset))
        return false;
    const std::uint64_t queue = slot + queueOffset;
    if (!readWord32(queue, kCommonQueue, "count", count))
        return false;
    if (i == 0 || count != 0)
        out("Schedule slot [%3d] has %d items generating_count: %d\n", i, count, generating);
    if (!readValue(queue, kCommonQueue, "head", head))
        return false;
    return walkQueue(head, mode);
}

// One record at the address of argument 1 in the mode of argument 2, or the usage line.
void printAtAddress(const Call& call, const char* usage, void (*print)(std::uint64_t, std::uint32_t)) {
    clearAbort();
    if (*skipBlanks(call.args) == '\0')
        out("%s", usage);
    else
        print(getArgN64(call.args, 1), getArgN(call.args, 2));
}

}  // namespace

void rg_print_schedule_gb(std::uint64_t gb, std::uint32_t mode) {
    std::uint32_t value = 0;
    out("SCHEDULE_GB: ");
    if (mode == 0) {
        out("\tptr: 0x%I64x ", gb);
        if (readWord32(gb, kScheduleGb, "waiting_count", value))
            out("\twait: %d\n", value);
        return;
    }
    out("\tptr: 0x%I64x; ", gb);
    if (!readWord32(gb, kScheduleGb, "waiting_count", value))
        return;
    out("\twait: %d; ", value);
    if (!readWord32(gb, kScheduleGb, "generating_count", value))
        return;
    out("\tgenerating count: %d; ", value);
    if (!readWord32(gb, kScheduleGb, "max_generated_siots", value))
        return;
    out("\tmax generated siots: %d;\n", value);
}

void rg_print_schedule_db(std::uint64_t db, std::uint32_t mode) {
    out("\tSCHEDULE_DB: ");
    out("\t\tptr: 0x%I64x ", db);
    if (mode != 0) {
        std::uint64_t common = 0, link = 0;
        if (!offsetOf(kScheduleDb, "common", common))
            return;
        if (!readValue(db + common, kCommon, "next_ptr", link))
            return;
        out("\t\tnext ptr: 0x%I64x ", link);
        if (!readValue(db + common, kCommon, "prev_ptr", link))
            return;
        out("\t\tprev ptr: 0x%I64x ", link);
    }
    struct Column {
        const char* field;
        const char* format;
    };
    static const Column kColumns[] = {
        {"group", "\t\tgroup: %d "},
        {"active_disk_ops", "\t\tactdo: %d "},
        {"disk_op_limit", "\t\tmaxdo: %d "},
        {"load_percentage_available", "\t\tavload: %d\n"},
    };
    for (const Column& c : kColumns) {
        std::uint32_t value = 0;
        if (!readWord32(db, kScheduleDb, c.field, value))
            return;
        out(c.format, value);
    }
}

}  // namespace t64

namespace cmd {

void raid_print_schedule_gb(const Call& call) {
    t64::printAtAddress(call, "!raid_print_schedule_gb <schedule gb pointer> <mode>\n", t64::rg_print_schedule_gb);
}

void raid_print_schedule_db(const Call& call) {
    t64::printAtAddress(call, "!raid_print_schedule_db <schedule db pointer> <mode>\n", t64::rg_print_schedule_db);
}

void raid_schedule(const Call& call) {
    clearAbort();
    const std::uint32_t mode = getArgN(call.args, 1);
    std::uint64_t global = 0, queuesOffset = 0;
    if (!t64::scheduleGlobal(global))
        return;
    t64::rg_print_schedule_gb(global, mode);
    if (!t64::offsetOf(t64::kScheduleGb, "schedule_queues", queuesOffset))
        return;
    const std::uint64_t slots = global + queuesOffset;
    const std::uint64_t slotSize = t64::GetTypeSize(t64::kScheduleQueue);
    for (std::uint32_t i = 0; i < t64::kScheduleSlots; ++i)
        if (!t64::printSlot(slots + i * slotSize, i, mode))
            return;
}

}  // namespace cmd
}  // namespace brendl
