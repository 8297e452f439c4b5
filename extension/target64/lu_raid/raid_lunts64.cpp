// The LUN driver's requests (LUN_TS) of a 64-bit target: a unit's two request queues and one
// request with its IORB, flags and state history, followed down to the bind driver or the RAID
// group when it waits for them; in accounting mode the requests are counted instead.
#include "framework/output.h"
#include "framework/walk.h"
#include "target64/lu_raid/lun_stats64.h"
#include "target64/lu_raid/lundb64.h"
#include "target64/lu_raid/raid_requests64.h"
#include "target64/printers64.h"
#include "target64/typed_read.h"

#include <cstring>

namespace brendl::t64 {
namespace {

constexpr const char* kLunTs = "LUN_TS";
constexpr const char* kLunDb = "LUN_DB";
constexpr const char* kQueue = "RAID_COMMON_QUEUE";
constexpr const char* kIorb = "IORB";
constexpr std::uint32_t kLunTsNamedFlags = 7;  // bits 0-6; the table's eighth name is not printed

// Starts a continuation line of the request at this level: the indent, then kRequestContinuation.
void continuation(std::uint32_t level) {
    printIndent(level);
    out("%s", kRequestContinuation);
}

// The pointer-size field at record + its offset; the read is not checked.
bool opaqueField(std::uint64_t record, const char* type, const char* field, std::uint64_t* value) {
    std::uint32_t offset = 0;
    if (!raidFieldOffset(type, field, &offset))
        return false;
    *value = raidSizedPointer(record + offset, "OPAQUE_PTR");
    return true;
}

// Counts the request for its unit and the totals; nothing printed but failures.
void tallyLunts(std::uint64_t lunts) {
    std::uint32_t unit = 0, iorbOffset = 0, sender = 0;
    // A failed read of the unit, the IORB offset or sender_id leaves the request uncounted.
    if (!raidWord(lunts, kLunTs, "unit", &unit) || !raidFieldOffset(kLunTs, "iorb", &iorbOffset) ||
        !raidWord(lunts + iorbOffset, kIorb, "sender_id", &sender))
        return;
    raid_acct_tally(unit, kAcctNone, sender);
}

// The IORB line; false where a read failed.
bool printLuntsIorb(std::uint64_t lunts, std::uint32_t level) {
    std::uint32_t iorbOffset = 0;
    if (!raidFieldOffset(kLunTs, "iorb", &iorbOffset))
        return false;
    const std::uint64_t iorb = lunts + iorbOffset;
    continuation(level);
    out("IORB: ");
    // Each value is printed right after its read.
    const struct {
        const char* field;
        const char* format;
        std::uint32_t size;
    } items[] = {{"opcode", "op:0x%x ", 4}, {"flags", "fl:0x%x ", 4}, {"lba", "lba:0x%p ", 8}, {"blocks", "blks:0x%x ", 4}};
    for (const auto& item : items)
        if (!raidPrintField(iorb, kIorb, item.field, item.format, item.size))
            return false;
    const struct {
        const char* field;
        const char* format;
    } handles[] = {{"buffer", "buffer:0x%p "}, {"request_id", "req_id:0x%p "}};
    for (const auto& handle : handles) {
        std::uint64_t value = 0;
        if (!opaqueField(iorb, kIorb, handle.field, &value))
            return false;
        out(handle.format, value);
    }
    out("\n");
    return true;
}

// The RAID group's requests carrying the LUN_TS, when the bind driver holds none; false when the
// unit's group could not be read, which ends the request's printer.
bool followLunts(std::uint64_t lunts, std::uint32_t unit, std::uint32_t level) {
    // A nonzero result from the bind driver ends the search there. A unit without a LUN_DB is not
    // a failure either; only a failed read of the group gives false.
    if (bd_print_bdts_for_request(unit, lunts, level + 1) != 0)
        return true;
    std::uint64_t lundb = 0;
    std::uint32_t group = 0;
    if (raid_read_lundb(&lundb, unit) == 0)
        return true;
    if (!raidWord(lundb, kLunDb, "group", &group))
        return false;
    raid_print_iots_for_request(group, lunts, level + 1);
    return true;
}

}  // namespace

// The common offset is checked first, even in accounting mode, where the request is only tallied.
// Otherwise the printout runs: header, IORB line, flags with their names, msg_status and buf_id,
// state history, and then the bind driver or RAID group when the request waits. The first failed
// read ends it without the closing blank line.
void raid_print_lunts(std::uint64_t lunts, std::uint32_t mode, std::uint32_t level) {
    std::uint32_t commonOffset = 0;
    if (!raidFieldOffset(kLunTs, "common", &commonOffset))
        return;
    if (mode & kModeAccounting) {
        tallyLunts(lunts);
        return;
    }
    std::uint32_t unit = 0;
    const char* state = "";
    if (!raidWord(lunts, kLunTs, "unit", &unit) || !raidStateName(lunts + commonOffset, &state))
        return;
    printIndent(level);
    out("LUNTS: 0x%p unit: %d (0x%x) state:%s\n", lunts, unit, unit, state);
    if (!printLuntsIorb(lunts, level))
        return;

    std::uint32_t flags = 0;
    if (!raidWord(lunts, kLunTs, "flags", &flags))
        return;
    continuation(level);
    out("flags: 0x%x ", flags);
    const raid::BitNames names = raid::lunts_flag_names();
    // Flags are printed whole in hex, but names only for bits 0 to 6 and never past the table's
    // size; for example, 0x85 names bits 0 and 2, and bit 7 shows only in the hex.
    for (std::uint32_t bit = 0; bit < kLunTsNamedFlags && bit < names.size(); ++bit)
        if (flags & (1u << bit))
            out(" %s ", names[bit]);
    out("\n");

    std::uint8_t status = 0;
    std::uint64_t bufferId = 0;
    // msg_status is read as a single byte and widened for printing.
    if (GetFieldData(lunts, kLunTs, "msg_status", sizeof status, &status) != 0) {
        printFieldDataFailure(kLunTs, "msg_status", lunts);
        return;
    }
    if (!opaqueField(lunts, kLunTs, "buf_id", &bufferId))
        return;
    continuation(level);
    out("error: 0x%x buf_id: 0x%p", static_cast<std::uint32_t>(status), bufferId);
    out("\n");

    std::uint32_t logOffset = 0, ringOffset = 0, index = 0;
    if (!raidFieldOffset(kLunTs, "state_log", &logOffset) || !raidFieldOffset("LUN_STATE_LOG", "log", &ringOffset) ||
        !raidWord(lunts + logOffset, "LUN_STATE_LOG", "index", &index))
        return;
    const char* indent = indentString(level);
    // The width is the indent's length plus the continuation text's, so the history lines up under
    // the continuation lines; a null indent counts as 0.
    const auto width = static_cast<std::uint32_t>((indent ? std::strlen(indent) : 0) + std::strlen(kRequestContinuation));
    // The ring lies at the state_log field plus LUN_STATE_LOG's log offset, and index tells
    // raid_print_state_history where it stands.
    raid_print_state_history(lunts + logOffset + ringOffset, kLunTsHistory, index, width);

    // The request is followed only when kLunWaitBindDriver is set and the mode traverses; a failed
    // group read skips the closing newline.
    if ((flags & kLunWaitBindDriver) != 0 && mode >= kModeTraverse && !followLunts(lunts, unit, level))
        return;
    out("\n");
}

void raid_print_lundb_queues(std::uint64_t lundb, std::uint32_t mode) {
    struct Queue {
        const char* field;
        const char* line;
        std::uint64_t at = 0;
        std::uint32_t count = 0;
    } queues[] = {{"active", "Active queue: head:0x%I64X tail:0x%I64X count:0x%x\n"},
                  {"waiting_for_dirty", "Waiting for dirty queue: head:0x%I64X tail:0x%I64X count:0x%x\n"}};
    // Both queues' offsets and counts are read before anything is printed, so a unit whose two
    // counts are 0 prints nothing at all.
    for (Queue& q : queues) {
        std::uint32_t offset = 0;
        if (!raidFieldOffset(kLunDb, q.field, &offset))
            return;
        q.at = lundb + offset;
        if (!raidWord(q.at, kQueue, "count", &q.count))
            return;
    }
    if (queues[0].count == 0 && queues[1].count == 0)
        return;
    const bool counting = (mode & kModeAccounting) != 0;
    // In accounting mode the LUN_DB header and the queue lines are left out, and
    // raid_print_common_queue only counts.
    if (!counting) {
        out("LUN DB 0x%p", lundb);
        std::uint32_t unit = 0, group = 0, writes = 0, state = 0;
        if (!raidWord(lundb, kLunDb, "unit", &unit) || !raidWord(lundb, kLunDb, "group", &group))
            return;
        out(" unit: 0x%x group: 0x%x", unit, group);
        if (!raidWord(lundb, kLunDb, "writes_outstanding", &writes) || !raidWord(lundb, kLunDb, "state", &state))
            return;
        out(" writes_outstanding: 0x%x state: 0x%x\n", writes, state);
    }
    for (const Queue& q : queues) {
        // Checked before each queue, so once the walk budget is spent the second queue is not
        // started.
        if (walkBudgetSpent())
            return;
        if (q.count == 0)
            continue;
        std::uint64_t head = 0, tail = 0;
        if (!raidQuad(q.at, kQueue, "head", &head) || !raidQuad(q.at, kQueue, "tail", &tail))
            return;
        if (!counting)
            out(q.line, head, tail, q.count);
        raid_print_common_queue(head, q.count, mode, 1);
    }
    // The closing blank line is printed only when printing and only if the budget lasted.
    if (!counting && !walkBudgetSpent())
        out("\n");
}

}  // namespace brendl::t64
