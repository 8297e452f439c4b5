// The bind driver's request records of a 64-bit target: the unit's BIND_DRIVER_DB, the searches
// for the BD_TS of an upper request, and the BD_TS printer.
#include "target64/lu_raid/bd_requests64.h"

#include "framework/host.h"
#include "framework/output.h"
#include "framework/target.h"
#include "framework/walk.h"
#include "lu_raid/bd_names.h"
#include "target64/lu_raid/raid_requests64.h"
#include "target64/lu_raid/rgdb64.h"
#include "target64/printers64.h"
#include "target64/typed_read.h"

#include <cstring>
#include <iterator>

namespace brendl::t64 {
namespace {

constexpr const char* kGb = "BIND_DRIVER_GB";
constexpr const char* kDb = "BIND_DRIVER_DB";
constexpr const char* kBdts = "BD_TS";
constexpr const char* kQueue = "RAID_COMMON_QUEUE";
constexpr const char* kCommon = "RAID_COMMON";
constexpr const char* kContinuation = "     ";

struct PendingQueue {
    const char* field;
    const char* name;
};
// Searched in this order by bd_find_bdts_in_pending. The first queue that holds a match wins, and
// its name is what *queue_name reports.
const PendingQueue kPendingQueues[] = {
    {"pending_sub_bdts_q", "pending sub-bdts"},
    {"pending_memory_bdts_q", "pending memory bdts"},
    {"pending_user_buffer_q", "pending user buffer"},
    {"pending_zero_fill_q", "pending zero fill"},
};

// Indexed by chain depth: entry 0 heads the BD_TS given, entry 1 its sub_bdts, entry 2 the next
// one. The array's size ties it to kBdtsChainDepth.
const char* const kChainHeaders[kBdtsChainDepth] = {"BDTS:0x%I64x ", "sub-BDTS:0x%I64x ", "sub-sub-BDTS:0x%I64x "};

struct LockLabel {
    const char* field;
    const char* label;
};
// Each pointer field of the bound BD_TS, with the label printed before that LOCK_REQUEST's range.
// A null pointer gets no line.
const LockLabel kLocks[] = {
    {"lock_p", "LOCK:0x%I64x "},
    {"user_data_lock_p", "UDATA LOCK:0x%I64x "},
    {"zero_map_lock_p", "ZM LOCK:0x%I64x "},
};

// True only on a zero status from GetFieldOffset. Otherwise it prints the failure text (field
// first, then type) and returns false.
bool offsetOf(const char* type, const char* field, std::uint32_t* offset) {
    if (GetFieldOffset(type, field, offset) == 0)
        return true;
    printFieldOffsetFailure(field, type);
    return false;
}

// *value is set to 0 before the read, and sizeof(T) bytes are requested, so T sets the width read.
template <class T>
bool fieldOf(std::uint64_t record, const char* type, const char* field, T* value) {
    *value = 0;
    if (GetFieldData(record, type, field, sizeof *value, value) == 0)
        return true;
    printFieldDataFailure(type, field, record);
    return false;
}

// The column width of level's indentation, or 0 when indentString gives null. The flag names and
// state history are placed by it.
std::uint32_t indentLength(std::uint32_t level) {
    const char* p = indentString(level);
    return p ? static_cast<std::uint32_t>(std::strlen(p)) : 0;
}

// The indentation of level and the five blanks of a continuation line.
void continuation(std::uint32_t level) {
    printIndent(level);
    out("%s", kContinuation);
}

const char* tsFlagName(std::uint64_t bit) { return bd_ts_flag_name(static_cast<std::uint32_t>(bit)); }

// The bound record's field, as the record form reads it.
std::uint64_t bound(const char* field) { return GetShortField(0, field, kShortField); }
// Keeps the low 32 bits. The printers show these fields with %x.
std::uint32_t bound32(const char* field) { return static_cast<std::uint32_t>(bound(field)); }

// Steps 8 to 10: the IORB lines, or the binding's failure text on the open line.
bool printIorb(std::uint64_t bdts, std::uint32_t level) {
    continuation(level);
    out("IORB: ");
    std::uint32_t offset = 0;
    // A missing iorb offset returns false with the "IORB: " line left open.
    if (!offsetOf(kBdts, "iorb", &offset))
        return false;
    const std::uint64_t iorb = bdts + offset;
    // Binding the IORB makes the later bound() calls read its fields. On a nonzero status the
    // error stays on the open line and true is returned, so the caller still goes on to TIMING.
    if (GetShortField(iorb, "IORB", kShortRecord) != 0) {
        out("Error in reading IORB at %I64x", iorb);
        return true;
    }
    out("op:0x%x ", bound32("opcode"));
    out("fl:0x%x ", bound32("flags"));
    out("lba:0x%I64x ", bound("lba"));
    out("blks:0x%x ", bound32("blocks"));
    out("buffer:0x%x\n", bound32("buffer"));
    continuation(level);
    out("      ");
    out("req_id:0x%x ", bound32("request_id"));
    const std::uint32_t sender = bound32("sender_id");
    // A zero sender_id has no device to look up, so the line ends without a name.
    if (sender == 0) {
        out("sender vid:0x0\n");
        return true;
    }
    std::uint64_t device = 0;
    read_device_ptr(sender, &device);
    // At most 32 characters; the last byte stays the terminator.
    char name[kDeviceNameChars + 1] = {};
    if (GetFieldData(device, "DEVICE", "name", kDeviceNameChars, name) != 0) {
        printFieldDataFailure("DEVICE", "name", device);
        // Returning false here leaves the req_id line without its line end.
        return false;
    }
    out("sender vid:0x%x name:%s\n", sender, name);
    return true;
}

}  // namespace

std::uint64_t bd_bddb_ptr(std::uint32_t unit) {
    // The table has one entry per unit: nothing past it is the driver's.
    if (unit >= kBindDriverUnits64)
        return 0;
    // The entries are pointers to BIND_DRIVER_DB; the variable's own name has no type size.
    const std::uint64_t stride = GetTypeSize("BIND_DRIVER_DB*");
    // Reads the global BIND_DRIVER_GB pointer, then entry unit of its open_bddb_ptr array at gb +
    // offset + unit * stride. For example, unit 2 with 8-byte pointers is 16 bytes past the
    // array's start. unit widens to 64 bits before the multiply.
    const std::uint64_t gb = readTargetPointer(host::getExpression(kBindDriverGbPointer64), kGb);
    std::uint32_t offset = 0;
    if (!offsetOf(kGb, "open_bddb_ptr", &offset))
        return 0;
    return readTargetPointer(gb + offset + unit * stride, kGb);
}

void bd_find_bdts_in_queue(std::uint64_t queue, std::uint64_t request_id, std::uint64_t* bdts) {
    std::uint32_t count = 0, headOffset = 0;
    // A failed count read or an empty queue returns with *bdts untouched. The head offset is
    // looked up only after that.
    if (!fieldOf(queue, kQueue, "count", &count) || count == 0 || !offsetOf(kQueue, "head", &headOffset))
        return;
    std::uint64_t current = readTargetPointer(queue + headOffset, kQueue);
    WalkGuard walk;
    // Ends at whichever comes first: a null link, count records visited, or WalkGuard refusing the
    // next address.
    for (std::uint32_t remaining = count; current != 0 && remaining != 0 && walk.next(current); --remaining) {
        std::uint32_t iorb = 0, next = 0;
        std::uint64_t id = 0;
        // The IORB sits inside the BD_TS at the iorb offset, so its request_id is read in place.
        // The offset is looked up again on each pass.
        if (!offsetOf(kBdts, "iorb", &iorb) || !fieldOf(current + iorb, "IORB", "request_id", &id))
            return;
        if (id == request_id) {
            *bdts = current;
            return;
        }
        // The link is read as RAID_COMMON next_ptr at the same record address as the BD_TS fields.
        if (!offsetOf(kCommon, "next_ptr", &next))
            return;
        current = readTargetPointer(current + next, kCommon);
    }
}

void bd_find_bdts_in_pending(std::uint64_t request_id, std::uint64_t* bdts, const char** queue_name) {
    *queue_name = nullptr;
    // gb is read once. Each pending queue is a RAID_COMMON_QUEUE embedded in BIND_DRIVER_GB at its
    // field's offset.
    const std::uint64_t gb = readTargetPointer(host::getExpression(kBindDriverGbPointer64), kGb);
    for (const PendingQueue& q : kPendingQueues) {
        std::uint32_t offset = 0;
        // A missing offset ends the whole search, so the queues after it are not searched.
        if (!offsetOf(kGb, q.field, &offset))
            return;
        std::uint64_t found = 0;
        bd_find_bdts_in_queue(gb + offset, request_id, &found);
        if (found != 0) {
            *bdts = found;
            *queue_name = q.name;
            return;
        }
    }
}

void bd_find_bdts_in_zero_map(std::uint64_t bddb, std::uint64_t request_id, std::uint64_t* bdts) {
    std::uint64_t table = 0;
    std::uint32_t size = 0;
    // A failed read or a null table returns without searching any page.
    if (!fieldOf(bddb, kDb, "zero_map_table", &table) || table == 0 || !fieldOf(bddb, kDb, "zero_map_table_size", &size))
        return;
    // Entries are stepped by the size of a BIND_DRIVER_DB pointer, one target pointer per page
    // slot.
    const std::uint64_t stride = GetTypeSize("BIND_DRIVER_DB*");
    // The page count is the target's: the pages draw on the command's walk budget.
    WalkGuard walk;
    for (std::uint32_t p = 0; p < size && walk.next(); ++p) {
        const std::uint64_t page = readTargetPointer(table + p * stride, kDb);
        // An empty slot is skipped, but it has already taken a step of the walk budget in the loop
        // condition.
        if (page == 0)
            continue;
        std::uint32_t offset = 0, count = 0;
        // callback_q is a RAID_COMMON_QUEUE embedded in the page. Checking its count here spares
        // the queue walk for empty pages.
        if (!offsetOf("BD_ZM_PAGE", "callback_q", &offset) || !fieldOf(page + offset, kQueue, "count", &count))
            return;
        if (count != 0)
            bd_find_bdts_in_queue(page + offset, request_id, bdts);
    }
}

void bd_find_bdts_for_request(std::uint64_t bddb, std::uint64_t request_id, std::uint64_t* bdts,
                              const char** queue_name) {
    *queue_name = nullptr;
    std::uint32_t offset = 0;
    if (!offsetOf(kDb, "active_bdts_q", &offset))
        return;
    std::uint64_t found = 0;
    // The result goes to a local first, so *bdts changes only on a match.
    bd_find_bdts_in_queue(bddb + offset, request_id, &found);
    if (found != 0) {
        *bdts = found;
        *queue_name = "active";
        return;
    }
    // The pending search sets *queue_name itself, so it is not set here.
    bd_find_bdts_in_pending(request_id, &found, queue_name);
    if (found != 0) {
        *bdts = found;
        return;
    }
    // The zero-map pages are searched last, and "map" is set only when they matched.
    bd_find_bdts_in_zero_map(bddb, request_id, &found);
    if (found != 0) {
        *bdts = found;
        *queue_name = "map";
    }
}

bool bd_bddb_group(std::uint64_t bddb, std::uint32_t* group) {
    std::uint32_t value = 0;
    if (!fieldOf(bddb, kDb, "group", &value))
        return false;
    *group = value;
    return true;
}

void bd_print_bdts_chain(std::uint64_t bdts, std::uint32_t level) {
    for (std::uint32_t depth = 0; depth < kBdtsChainDepth && bdts != 0; ++depth) {
        std::uint32_t flags = 0;
        if (!fieldOf(bdts, kCommon, "flags", &flags))
            return;
        // A record with neither kind bit set only draws a warning. It is still printed.
        if ((flags & kBdtsKindBits) == 0) {
            printIndent(level);
            out("Warning: specified structure 0x%I64x does not appear to be a BDTS.\n", bdts);
        }
        printIndent(level);
        out(kChainHeaders[depth], bdts);
        // A failure inside the record's printer ends only its lines; the chain goes on.
        bd_print_bdts(bdts, depth + 1 == kBdtsChainDepth ? level + 1 : level);
        // fieldOf writes sub_bdts straight into bdts. A zero value ends the loop at its condition.
        if (!fieldOf(bdts, kBdts, "sub_bdts", &bdts))
            return;
    }
}

bool bd_print_bdts(std::uint64_t bdts, std::uint32_t level) {
    std::int32_t algorithm = 0;
    // Read as a signed 32-bit field and passed as unsigned to the name lookup.
    if (!fieldOf(bdts, kBdts, "algorithm", &algorithm))
        return false;
    out("algorithm:%s ", bd_algorithm_name(static_cast<std::uint32_t>(algorithm)));
    std::uint64_t state = 0;
    if (!fieldOf(bdts, kCommon, "state", &state))
        return false;
    out("state:%s\n", symbolName(state));
    continuation(level);
    // Binding the BD_TS makes the bound() calls below read its fields. On failure the error line
    // replaces them, and the IORB part still runs.
    if (GetShortField(bdts, kBdts, kShortRecord) != 0) {
        out("Error in reading BD_TS at %I64x\n", bdts);
    } else {
        out("unit:0x%x ", bound32("unit"));
        out("group:0x%x ", bound32("group"));
        out("err:0x%x ", bound32("error"));
        out("sub-bdts:0x%x\n", bound32("sub_bdts"));
        continuation(level);
        out("start_lba:0x%x ", bound32("start_lba"));
        out("cur_lba:0x%x ", bound32("current_lba"));
        out("count:0x%x ", bound32("xfer_count"));
        out("rem:0x%x ", bound32("xfer_remaining"));
        out("xferred:0x%x\n", bound32("blocks_transferred"));
        const std::uint32_t flags = bound32("flags");
        continuation(level);
        out("flags:0x%x\n", flags);
        // The flag-name column is the indentation width plus kBdtsContinuation plus
        // kBdtsFlagExtra. For example, a 4-character indent gives 4 + 5 + 6 = 15.
        printFlagBits64(indentLength(level) + kBdtsContinuation + kBdtsFlagExtra, tsFlagName, flags);
        // The lock printer binds a record of its own: every pointer is taken first.
        std::uint64_t locks[std::size(kLocks)] = {};
        for (std::size_t i = 0; i < std::size(kLocks); ++i)
            locks[i] = bound(kLocks[i].field);
        for (std::size_t i = 0; i < std::size(kLocks); ++i) {
            if (locks[i] == 0)
                continue;
            continuation(level);
            out(kLocks[i].label, locks[i]);
            bd_print_lock_request(locks[i]);
            out("\n");
        }
    }
    // printIorb rebinds the bound record to the IORB, so every BD_TS field taken through bound()
    // has to be read before this call.
    if (!printIorb(bdts, level))
        return false;
    continuation(level);
    out("TIMING: ");
    // time_stamp is read as 16 bytes, and only the first word goes to print_delta_time.
    std::uint64_t stamp[2] = {};
    if (GetFieldData(bdts, kBdts, "time_stamp", sizeof stamp, stamp) != 0) {
        printFieldDataFailure(kBdts, "time_stamp", bdts);
        return false;
    }
    print_delta_time(stamp[0]);
    out("\n");
    std::uint32_t stateLog = 0, index = 0, log = 0;
    // The state log is embedded in the BD_TS. Its ring starts at the state_log offset plus the log
    // offset, and index is passed as read, with kBdtsHistory entries.
    if (!offsetOf(kBdts, "state_log", &stateLog) || !fieldOf(bdts + stateLog, "BD_STATE_LOG", "index", &index) ||
        !offsetOf("BD_STATE_LOG", "log", &log))
        return false;
    raid_print_state_history(bdts + stateLog + log, kBdtsHistory, index, indentLength(level) + kBdtsContinuation);
    return true;
}

void bd_print_lock_request(std::uint64_t lock) {
    // Binding the LOCK_REQUEST replaces the bound record, so callers take what they need from the
    // previous one first, as bd_print_bdts does with its locks array.
    if (GetShortField(lock, "LOCK_REQUEST", kShortRecord) != 0) {
        out("Error in reading LOCK_REQUEST at %I64x", lock);
        return;
    }
    out("start:0x%x ", bound32("start"));
    out("midend:0x%x ", bound32("mid_end"));
    out("midstart:0x%x ", bound32("mid_start"));
    out("end:0x%x ", bound32("end"));
}

}  // namespace brendl::t64
