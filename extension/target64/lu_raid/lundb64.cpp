// The LUN driver's per-unit records of a 64-bit target: the unit's LUN_DB through the driver's
// global block, and the record printed whole.
#include "target64/lu_raid/lundb64.h"

#include "framework/host.h"
#include "framework/output.h"
#include "lu_raid/raid_names.h"
#include "target64/lu_raid/rgdb64.h"
#include "target64/typed_read.h"

#include <algorithm>

namespace brendl::t64 {
namespace {

constexpr const char* kLunDb = "LUN_DB";
constexpr const char* kQueue = "RAID_COMMON_QUEUE";

// A pointer of the target's width (at most 8 bytes) into a value that starts at 0; the read is
// not checked, so a failed one gives 0.
std::uint64_t readPointerOfSize(std::uint64_t address, std::uint32_t width) {
    // Starting at 0 means a 4-byte width leaves the upper four bytes zero, and a read that fails
    // or gets no bytes returns 0.
    std::uint64_t value = 0;
    std::uint32_t done = 0;
    // The width is clamped to 8 bytes, so a larger type size cannot write past value.
    host::readMemory(address, &value, std::min<std::uint32_t>(width, sizeof value), &done);
    return value;
}

// Reads a 4-byte LUN_DB field by name. *value is zeroed first, so a failed read leaves 0 there;
// GetFieldData's 0 result is taken as success, and anything else prints the failure text and
// returns false.
bool lundbWord(std::uint64_t lundb, const char* field, std::uint32_t* value) {
    *value = 0;
    if (GetFieldData(lundb, kLunDb, field, sizeof *value, value) == 0)
        return true;
    printFieldDataFailure(kLunDb, field, lundb);
    return false;
}

// The offset of field within type. False after the failure text is printed, and *offset is then
// not relied on.
bool lundbOffset(const char* type, const char* field, std::uint32_t* offset) {
    if (GetFieldOffset(type, field, offset) == 0)
        return true;
    printFieldOffsetFailure(field, type);
    return false;
}

// The head, tail and count of one RAID_COMMON_QUEUE embedded in a LUN_DB.
struct QueueLine {
    std::uint64_t head = 0, tail = 0;
    std::uint32_t count = 0;
};

// The head and tail as pointers of the target's width, the count by name.
bool readQueue(std::uint64_t lundb, const char* field, QueueLine* queue) {
    std::uint32_t offset = 0, tail = 0;
    if (!lundbOffset(kLunDb, field, &offset))
        return false;
    // The queue lies inside the LUN_DB at the field's offset. The head is read from the queue's
    // first bytes with no offset lookup; the tail is read at the queue's "tail" offset.
    const std::uint64_t q = lundb + offset;
    queue->head = readTargetPointer(q, kQueue);
    if (!lundbOffset(kQueue, "tail", &tail))
        return false;
    queue->tail = readTargetPointer(q + tail, kQueue);
    if (GetFieldData(q, kQueue, "count", sizeof queue->count, &queue->count) == 0)
        return true;
    printFieldDataFailure(kQueue, "count", q);
    return false;
}

}  // namespace

// The LUN_GB pointer is read at the width of "LUN_GB *". Entry unit of its open_ldb_ptr array is
// then read at the width of "LUN_DB *", with a stride of gbPointer. For example, with 8-byte
// pointers and unit 3, the slot is 24 bytes past open_ldb_ptr.
std::uint64_t raid_read_lundb(std::uint64_t* lundb, std::uint32_t unit) {
    const std::uint32_t gbPointer = GetTypeSize("LUN_GB *");
    const std::uint64_t gb = readPointerOfSize(host::getExpression(kLunGbPointer64), gbPointer);
    std::uint32_t offset = 0;
    // A failed offset lookup returns 0 with *lundb untouched, the same result as a unit with no
    // LUN_DB.
    if (!lundbOffset("LUN_GB", "open_ldb_ptr", &offset))
        return 0;
    const std::uint64_t value =
        readPointerOfSize(gb + offset + std::uint64_t(unit) * gbPointer, GetTypeSize("LUN_DB *"));
    // Only a nonzero address is stored, so the caller's earlier value survives a missing unit.
    if (value != 0)
        *lundb = value;
    return value;
}

void raid_print_lundb(std::uint64_t lundb) {
    out("LUN DB 0x%p\n", lundb);
    std::uint32_t unit = 0, group = 0;
    // Each pair is read before it is printed. If either read fails, the printer stops after the
    // failure text and does not print half a line.
    if (!lundbWord(lundb, "unit", &unit) || !lundbWord(lundb, "group", &group))
        return;
    out("  unit: 0x%x group:0x%x", unit, group);
    out("\n");
    std::uint32_t writes = 0, state = 0;
    if (!lundbWord(lundb, "writes_outstanding", &writes) || !lundbWord(lundb, "state", &state))
        return;
    out("  writes_outstanding: 0x%x state: 0x%x", writes, state);
    out(" %s ", raid::lundb_state_name(state));
    out("\n");
    std::uint32_t flags = 0;
    if (!lundbWord(lundb, "flags", &flags))
        return;
    out("  flags: 0x%x ", flags);
    const raid::BitNames names = raid::lundb_flag_names();
    // Each set bit below the name table's size prints its name. For example, flags 0x5 prints
    // names[0] and names[2]. Bits past the table show only in the hex value.
    for (std::uint32_t bit = 0; bit < names.size(); ++bit)
        if (flags & (1u << bit))
            out(" %s ", names[bit]);
    out("\n");
    std::uint32_t stopFlags = 0;
    if (!lundbWord(lundb, "stop_flags", &stopFlags))
        return;
    out("  stop_flags: 0x%x", stopFlags);
    std::uint32_t offset = 0;
    if (!lundbOffset(kLunDb, "stop_info_ptr", &offset))
        return;
    // stop_info_ptr is read as a pointer of the target's width from inside the LUN_DB. It is
    // printed as an address and never followed.
    const std::uint64_t stopInfo = readTargetPointer(lundb + offset, "RAID_STOP_INFO");
    std::uint32_t stopCount = 0, freezeCount = 0, cleanDirty = 0;
    if (!lundbWord(lundb, "stop_count", &stopCount) || !lundbWord(lundb, "freeze_count", &freezeCount) ||
        !lundbWord(lundb, "clean_dirty_vid", &cleanDirty))
        return;
    out("  stop_info_ptr: 0x%p", stopInfo);
    out("  stop_count: 0x%x", stopCount);
    out("  freeze_count: 0x%x", freezeCount);
    out("  clean_dirty_vid: 0x%x", cleanDirty);
    std::uint32_t vid = 0;
    if (!lundbWord(lundb, "vid", &vid))
        return;
    raid_print_device(vid);
    QueueLine active, waiting;
    // Both queues are read before either is printed, so a failure on the waiting queue prints
    // neither.
    if (!readQueue(lundb, "active", &active) || !readQueue(lundb, "waiting_for_dirty", &waiting))
        return;
    out("  Active queue: head:0x%I64X tail:0x%I64X count:0x%x\n", active.head, active.tail, active.count);
    out("  Waiting for dirty queue: head:0x%I64X tail:0x%I64X count:0x%x\n", waiting.head, waiting.tail,
        waiting.count);
    out("\n");
}

}  // namespace brendl::t64
