// The device handler's entries as the shared !dh and !dh_ios show them in the 64-bit-target
// flavour: the line of an alive drive, the verbose entry with its dead information and proactive
// sparing triggers, and the scan for queued DDRBs, read by type and field name.
#include "drvobj_trace/handler_bodies.h"
#include "drvobj_trace/handler_texts.h"
#include "framework/abort.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/walk.h"
#include "target64/drvobj_trace/handler64.h"
#include "target64/lu_raid/dh_requests64.h"
#include "target64/runtime_config.h"
#include "target64/typed_read.h"

namespace brendl {
namespace t64 {
namespace {

// Names the per-drive record: entryAddress strides the table by its size, and opening it with
// kShortRecord makes the later opened() calls read its fields.
constexpr const char* kEntry = "DD_DEV_INFO";
// The dead information is opened under this nested type name, so that opened() then reads the dead
// information's fields rather than the entry's.
constexpr const char* kDeadInfo = "DD_DEV_INFO.DEAD_INFO_TAG";
constexpr const char* kTriggers = "PROACTIVE_TRIGGERS_INFO_TAG";
// Used only for a second offset lookup of recovered_errors, whose result printSparing prints
// beside the one found through kTriggers.
constexpr const char* kNestedTriggers = "DD_DEV_INFO.PROACTIVE_TRIGGERS_INFO_TAG";
// The write-fault health is shown against this threshold.
constexpr std::uint32_t kWriteFaultLimit = 7833000;

// The table base from kDdDevInfo64 plus n entries; for example n 3 with a 0x200-byte DD_DEV_INFO
// gives base + 0x600. n is not checked here; callers choose it.
std::uint64_t entryAddress(std::uint32_t n) {
    return host::getExpression(kDdDevInfo64) + std::uint64_t(n) * GetTypeSize(kEntry);
}

// A field of the opened record.
std::uint64_t opened(const char* field) { return GetShortField(0, field, kShortField); }
// Keeps the low 32 bits for the %d and %x formats, which take 32-bit values.
std::uint32_t opened32(const char* field) { return static_cast<std::uint32_t>(opened(field)); }

// The dead information's retry counters, each with its limit (none for hasLimit false).
struct CounterRow {
    // The dead-information field holding the count.
    const char* field;
    // Takes the count, then the limit when hasLimit is set.
    const char* format;
    std::uint32_t limit;
    // Chooses between the two-value and one-value out calls; only other_errors has none.
    bool hasLimit;
};
// Printed in this order; for example a dev_busy_retry_cnt of 4 prints "Dev busy count 4 out of
// 30".
const CounterRow kCounters[] = {
    {"dev_busy_retry_cnt", "\nDev busy count \t\t\t%d out of %d", 30, true},
    {"dev_reserved_retry_cnt", "\nDev reserved count \t\t%d out of %d", 100, true},
    {"not_ready_retry_cnt", "\nNot ready count \t\t%d out of %d", 5, true},
    {"becoming_ready_retry_cnt", "\nBecoming ready count \t\t%d out of %d", 140, true},
    {"aborted_cmd_error_retry_cnt", "\nAborted command error count \t\t%d out of %d", 10, true},
    {"gen_firmware_error_retry_cnt", "\nGen firmware error count \t\t%d out of %d", 2, true},
    {"hard_err_no_spare_retry_cnt", "\nHardware error no spare count \t\t%d out of %d", 1, true},
    {"media_err_write_error_retry_cnt", "\nMedia error write error count \t\t%d out of %d", 1, true},
    {"inv_req_retry_cnt", "\nInvalid request error count \t\t%d out of %d", 2, true},
    {"dev_detect_error_retry_cnt", "\nDev detected error count \t%d out of %d", 5, true},
    {"hardware_error_write_fault_retry_cnt", "\nhardware write fault count \t%d out of %d", 5, true},
    {"internal_target_failure_retry_cnt", "\ninternal target failure count \t%d out of %d", 5, true},
    {"scsi_timeout_retry_cnt", "\nScsi timeout count \t\t%d out of %d", 10, true},
    {"bus_reset_retry_cnt", "\nBus reset count \t\t%d out of %d", 10, true},
    {"scsi_protocol_retries", "\nScsi protocol count \t\t%d out of %d", 4, true},
    {"scsi_selection_retries", "\nScsi selection count \t\t%d out of %d", 4, true},
    {"other_errors", "\nOther count \t\t\t%d", 0, false},
    {"remaps_this_req_cnt", "\nRemaps this request count \t%d out of %d", 8, true},
    {"modify_disk_cache_retries", "\nModify disk cache retry count \t%d out of %d", 3, true},
};

// One of the entry's three queues: the field holding its head, the line printed for a non-null
// head, and the text printed when the head is 0.
struct QueueRow {
    const char* field;
    const char *line, *empty;
};
// The order here fixes heads[0..2] in dh_print_dev_info, which reads the heads through these same
// rows.
const QueueRow kQueues[] = {
    {"running_q", "\nRunning queue head 0x%p", "\nRunning queue empty"},
    {"reserved_q", "\nReserved queue head 0x%p", "\nReserved queue empty"},
    {"suspended_q", "\nSuspend queue head 0x%p", "\nSuspend queue empty"},
};

// The queue-head lines: each head's link to the DDRB after it. False after an offset failure.
bool printQueueHeads(const std::uint64_t (&heads)[3]) {
    // Three rows, matching both kQueues and the heads array.
    for (std::uint32_t i = 0; i < 3; ++i) {
        if (heads[i] == 0) {
            out("%s", kQueues[i].empty);
            continue;
        }
        std::uint32_t offset = 0;
        // Looked up for each non-null head; a failure stops before the remaining queues are
        // printed.
        if (!offset64("DDRB", "next", &offset))
            return false;
        std::uint64_t link = 0;
        std::uint32_t done = 0;
        // The printed value is the word at the head's DDRB next field; a failed or short read
        // shows 0.
        if (!host::readMemory(heads[i] + offset, &link, sizeof link, &done) || done != sizeof link)
            link = 0;
        out(kQueues[i].line, link);
    }
    return true;
}

// The dead information of the entry; false when the print stops.
bool printDeadInfo(std::uint64_t entry) {
    // The dead information sits inside the entry, at entry plus the dead_info offset.
    std::uint32_t offset = 0;
    if (!offset64(kEntry, "dead_info", &offset))
        return false;
    const std::uint64_t dead = entry + offset;
    // From here on, opened() reads dead-information fields, not the entry's.
    if (GetShortField(dead, kDeadInfo, kShortRecord) != 0) {
        out("Error in reading DEAD_INFO_TAG at %p\n", dead);
        return false;
    }
    out("\n\tDead Info");
    out("\nddrb ptr that took dead: 0x%p", opened("ddrb_ptr"));
    out("\nState %d, Opcode %d", opened32("req_state"), opened32("opcode"));
    out("\nextended status 0x%x", opened32("ext_status"));
    // The dead variants of the hold and flag texts, as against kDhHoldNow and kDhFlagsNow in the
    // entry's own lines.
    dh_print_hold(opened("queue_status"), kDhHoldDead);
    dh_print_flags(opened("dd_flags"), kDhFlagsDead);
    for (const CounterRow& row : kCounters) {
        if (row.hasLimit)
            out(row.format, opened32(row.field), row.limit);
        else
            out(row.format, opened32(row.field));
    }
    return true;
}

// A 32-bit trigger of the entry's proactive-sparing record, 0 when it cannot be read.
std::uint32_t trigger(std::uint64_t entry, std::uint32_t triggersOffset, std::uint32_t fieldOffset) {
    // value is 4 bytes, so the read size is capped at 4: a larger UINT_32E reads only its first 4
    // bytes, and a failed or short read gives 0.
    std::uint32_t value = 0, done = 0;
    std::uint32_t size = GetTypeSize("UINT_32E");
    if (size > sizeof value)
        size = sizeof value;
    if (!host::readMemory(entry + triggersOffset + fieldOffset, &value, size, &done) || done != size)
        value = 0;
    return value;
}

// The proactive-sparing section after its opening banner; false when the print stops.
bool printSparing(std::uint32_t n, std::uint64_t entry) {
    // The entry is opened again because printDeadInfo may have left the dead information as the
    // opened record.
    if (GetShortField(entry, kEntry, kShortRecord) != 0) {
        out("Failed in reading %p in proactive sparing information\n", entry);
        return false;
    }
    const std::uint32_t vid = opened32("dev_id");
    std::uint32_t triggers = 0, field = 0;
    // Only a value of exactly 1 counts as suggested; every other value takes the health branch.
    if (opened("proactive_sparing_suggested") == 1) {
        if (!offset64(kEntry, "proactive_triggers_info", &triggers) || !offset64(kTriggers, "recovered_errors", &field))
            return false;
        // Prints the trigger record's offset and the recovered_errors offset, once through the
        // top-level type name and once through the nested one.
        out("Offset pti %d and offset_re = %d\n", triggers, field);
        if (!offset64(kNestedTriggers, "recovered_errors", &field))
            return false;
        out("1 Offset pti %d and offset_re = %d\n", triggers, field);
        out("\nDH[%d] suggested Proactive Sparing. VID 0x%x", n, vid);
    } else {
        if (!offset64(kEntry, "proactive_triggers_info", &triggers) || !offset64(kTriggers, "write_fault_health", &field))
            return false;
        // Read at entry + trigger-record offset + field offset, with 0 when the read fails.
        const std::uint32_t health = trigger(entry, triggers, field);
        out("\nDH[%d] Proactive Sparing not suggested. VID 0x%x", n, vid);
        out("\nWrite fault threshold health \t\t\t%d out of %d", health, kWriteFaultLimit);
    }
    // Both offsets are looked up again because field holds recovered_errors or write_fault_health,
    // depending on the branch taken.
    if (!offset64(kEntry, "proactive_triggers_info", &triggers) || !offset64(kTriggers, "read_hard_error_counts", &field))
        return false;
    out("\nHard Read Error Count Field: 0x%x", trigger(entry, triggers, field));
    return true;
}

// These adapters give the HandlerBodies table plain function addresses for the shared commands.
std::uint32_t aliveFrus() { return ccr_platform_fru_count(); }

void printAliveLine(std::uint32_t n) { dh_print_alive_line(n); }
void printDevInfo(std::uint32_t n) { dh_print_dev_info(n); }

}  // namespace

// Prints nothing for a drive whose alive field is not exactly 1; an unreadable entry prints only
// the error text.
void dh_print_alive_line(std::uint32_t n) {
    const std::uint64_t entry = entryAddress(n);
    if (GetShortField(entry, kEntry, kShortRecord) != 0) {
        out("Error in reading DD_DEV_INFO at %p\n", entry);
        return;
    }
    if (opened("alive") != 1)
        return;
    out("\nDH[%d] is alive. VID 0x%x", n, opened32("dev_id"));
    out(" Capacity 0x%x", opened32("device_capacity"));
    // A queue_hold of 0 means the queue is open; any other value means it is not.
    out(opened("queue_hold") == 0 ? " Queue is open" : " Queue is not open");
    if (const std::uint64_t flags = opened("dd_flags"); flags != 0)
        out(" Flags 0x%x", static_cast<std::uint32_t>(flags));
    // A drive counts as active when any of its three queue heads is non-zero.
    const bool active = opened("running_q") != 0 || opened("suspended_q") != 0 || opened("reserved_q") != 0;
    out(active ? " Has active requests" : " No active requests");
}

void dh_print_dev_info(std::uint32_t n) {
    const std::uint64_t entry = entryAddress(n);
    if (GetShortField(entry, kEntry, kShortRecord) != 0) {
        out("Error in reading DD_DEV_INFO at %p\n", entry);
        return;
    }
    // An alive value of 1 prints "alive", any other "dead", but the dead information follows only
    // for 0.
    const std::uint64_t alive = opened("alive");
    out(alive == 1 ? "\nDH[%d] is alive. VID 0x%x" : "\nDH[%d] is dead. VID 0x%x", n, opened32("dev_id"));
    out("\nCapacity 0x%x", opened32("device_capacity"));
    dh_print_hold(opened("queue_hold"), kDhHoldNow);
    dh_print_flags(opened("dd_flags"), kDhFlagsNow);
    out("\nLog ptr 0x%p", opened("dev_log_ptr"));
    // Taken while the entry is still the opened record, before printDeadInfo opens the dead
    // information.
    const std::uint64_t heads[3] = {opened(kQueues[0].field), opened(kQueues[1].field), opened(kQueues[2].field)};
    if (!printQueueHeads(heads))
        return;
    if (alive == 0 && !printDeadInfo(entry))
        return;
    dh_print_ddrb_queues(entry, 0, 1, 0);
    // A spent budget ends the command after its stop line.
    if (walkBudgetSpent())
        return;
    // The sparing section opens with its banner; the closing banner prints only when printSparing
    // finishes.
    out("\n-------------------- Proactive Sparing Information -----------------\n");
    if (!printSparing(n, entry))
        return;
    out("\n--------------- End Of Proactive Sparing Information ---------------\n");
}

// kAllFrus scans FRUs 0 to count - 1; any other value scans that single FRU. For example fru 5
// gives first = last = 5 and one entry, printing either "has ddrbs" or "has no ddrbs".
void dh_ios_scan(std::uint32_t fru) {
    const std::uint32_t count = ccr_platform_fru_count();
    // With a count of 0, last wraps around, but entries is then 0, so the loop runs no times.
    std::uint32_t first = 0, last = count - 1;
    if (fru != kAllFrus)
        first = last = fru;
    const std::uint64_t table = host::getExpression(kDdDevInfo64);
    const std::uint32_t size = GetTypeSize(kEntry);
    // An all-FRU scan of a count of 0 visits no entry.
    const std::uint32_t entries = fru == kAllFrus ? count : 1;
    bool found = false;
    WalkGuard frus(entries);
    // next() ends the loop after entries steps, or earlier on a break or a spent budget.
    for (std::uint32_t i = first; frus.next(); ++i) {
        const std::uint64_t entry = table + std::uint64_t(i) * size;
        if (dh_has_ddrbs(entry) != 0) {
            out("\nFru 0x%x(%d) has ddrbs\n", i, i);
            dh_print_ddrb_queues(entry, 0, 1, 0);
            found = true;
        } else if (first == last) {
            out("\nFru 0x%x(%d) has no ddrbs\n", i, i);
        }
    }
    // A scan that a break ended has not looked at every FRU.
    if (first != last && !found && stickyAbort == 0)
        out("\nNo ddrbs found for FRUs 0x%x (%d) - 0x%x (%d)\n", first, first, last, last);
}

}  // namespace t64

// Binds the shared !dh and !dh_ios code to this flavour's readers and printers.
const HandlerBodies t64::kHandlerBodies64 = {
    .aliveFrus = &t64::aliveFrus,
    .printAliveLine = &t64::printAliveLine,
    .printDevInfo = &t64::printDevInfo,
    .iosScan = &t64::dh_ios_scan,
    .printControlGroups = &t64::bm_print_control_groups,
    .printIdGroups = &t64::bm_print_id_groups,
};

}  // namespace brendl
