// The cache driver's per-unit records and wait queues in the 64-bit-target flavour: !ca_cadriver
// (the CACHE_DRIVER_DATA of every unit, of one unit or of the system) and !ca_queuestats (the
// counters of the write and read cache's wait queues), read by type and field name.
#include "target64/cache/cache64.h"

#include "cache/caqe_names.h"
#include "cache/page_lock_names.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/printers.h"
#include "framework/target.h"
#include "target64/typed_read.h"

namespace brendl {
namespace t64::cache {
namespace {

const HelpRecord kHelp[] = {
    {"!ca_cadriver\n  Display CACHE_DRIVER_DATA for all DVUs\n"
     "!ca_cadriver <DVU>\n  Display CACHE_DRIVER_DATA for the specified DVU\n"
     "!ca_cadriver -1\n  Display CACHE_DRIVER_DATA for the \"system\"\n",
     kCacheViews64},
    {"!ca_queuestats\n  Print out the queue statistics associated with the waiting queues.\n", kCacheViews64},
};
const HelpRegistration registerHelp(kHelp);

// getArgN yields 32 bits, so the typed argument -1 arrives as 0xFFFFFFFF.
constexpr std::uint32_t kSystemRecord = 0xFFFFFFFF;  // the argument -1
constexpr std::uint32_t kFlagIndent = 8;

// One of the record's numbers into value; false after the field-read text.
bool number(std::uint64_t d, const char* field, std::uint32_t& value) { return readWord32(d, kDriverData, field, value); }

// Prints heading with the queue's address, then its four counters; the first failed read returns
// false so the caller stops the rest of the record.
bool queueLines(std::uint64_t d, const char* field, const char* heading) {
    std::uint64_t offset = 0;
    if (!offsetOf(kDriverData, field, offset))
        return false;
    // The queue header is embedded in the driver record, so its address is the record plus the
    // field offset, not a pointer read from the target.
    std::uint64_t q = d + offset;
    out(heading, q);
    struct Line {
        const char* field;
        const char* format;
    };
    static constexpr Line kLines[] = {
        {"queue_length", "        Queue Length:\t\t\t\t%d\n"},
        {"max_queue_length", "        Max Queue Length:\t\t\t%d\n"},
        {"arrivals", "        Arrivals:\t\t\t\t\t%d\n"},
        {"queue_busy", "        Queue Busy:\t\t\t\t%d\n"},
    };
    for (const Line& line : kLines) {
        std::uint32_t value = 0;
        if (!readWord32(q, kQueueHeader, line.field, value))
            return false;
        out(line.format, value);
    }
    return true;
}

// Fields print in a fixed order; any failed read ends the printout at that point, after readValue
// has printed its failure text.
void ca_print_cache_driver_data(std::uint64_t d) {
    out("CACHE_DRIVER_DATA: 0x%I64x\n", d);
    std::uint32_t value = 0;
    if (!number(d, "dev_id", value))
        return;
    out("    Device ID:\t\t\t\t\t0x%x\n", value);
    if (!number(d, "open_count", value))
        return;
    out("    Open Count:\t\t\t\t\t%d\n", value);
    if (!number(d, "CD_driver_vid", value))
        return;
    out("    CD Driver VID:\t\t\t\t0x%x\n", value);
    if (!number(d, "lower_driver_busy", value))
        return;
    out("    Lower Driver Busy:\t\t\t%s\n", value != 0 ? "YES" : "NO");
    if (!queueLines(d, "waiting_for_ready", "    Waiting For Ready Q:\t\t\t0x%I64x\n") ||
        !queueLines(d, "waiting_for_CD_q", "    Waiting For CLN/DRTY Q:\t\t\t0x%I64x\n"))
        return;
    if (!number(d, "cache_dirty", value))
        return;
    out("    Cache Dirty:\t\t\t\t\t%s\n", value != 0 ? "YES" : "NO");
    if (!number(d, "dirty_reqs_outstanding", value))
        return;
    out("    Dirty Outstanding:\t\t\t%d\n", value);
    if (!number(d, "clean_reqs_outstanding", value))
        return;
    out("    Clean Outstanding:\t\t\t%d\n", value);
    if (!number(d, "flags", value))
        return;
    out("    Flags:\t\t\t\t\t\t0x%08x\n", value);
    // Names each set bit of flags through ca_driver_flag_name, indented by kFlagIndent.
    printFlagBits(kFlagIndent, ca_driver_flag_name, value);
    out("\n");
}

void ca_queuestats_print() {
    // All queue addresses are resolved up front; one getExpression cannot resolve is 0, so the
    // readValue for it reports failure and the listing stops at that queue.
    std::uint64_t queues[kCacheWaitQueues] = {};
    for (std::uint32_t i = 0; i < kCacheWaitQueues; ++i)
        queues[i] = host::getExpression(kCacheWaitQueueTable[i].symbol);
    out("Write cache related wait queue statistics\n");
    for (std::uint32_t i = 0; i < kCacheWaitQueues; ++i) {
        // Queues before index kWriteWaitQueues belong to the write cache and the rest to the read
        // cache, so this heading is printed once, at the first read queue.
        if (i == kWriteWaitQueues)
            out("\n\nRead cache wait queue statistics\n");
        out("%s", kCacheWaitQueueTable[i].title);
        std::uint32_t length = 0, maxLength = 0, arrivals = 0, busy = 0;
        if (!readWord32(queues[i], kQueueHeader, "queue_length", length) ||
            !readWord32(queues[i], kQueueHeader, "max_queue_length", maxLength) ||
            !readWord32(queues[i], kQueueHeader, "arrivals", arrivals) ||
            !readWord32(queues[i], kQueueHeader, "queue_busy", busy))
            return;
        out("\tCurrent Queue length: %d Max Queue length: %d Arrivals: %d Queue Busy: %d\n", length, maxLength,
            arrivals, busy);
    }
}

}  // namespace
}  // namespace t64::cache

namespace cmd {
using namespace t64;
using namespace t64::cache;

void ca_cadriver(const Call& call) {
    clearAbort();
    // The record size is the stride of the per-unit array: unit i lives at base + i * size.
    std::uint32_t size = GetTypeSize(kDriverData);
    // With no argument every unit from 0 to 4099 is printed, and an abort request ends the loop
    // between units.
    if (call.args[0] == '\0') {
        for (std::uint32_t i = 0; i < kCacheUnits; ++i) {
            if (abortRequested())
                return;
            // Resolved on each pass; if it yields 0 the command ends with nothing more printed.
            std::uint64_t base = resolveSymbol(kDriverDataSymbol);
            if (base == 0)
                return;
            // i * size is formed in 32 bits before it is added; for example size 0x100 and unit 10
            // give base + 0xA00.
            ca_print_cache_driver_data(base + static_cast<std::uint32_t>(i * size));
        }
        return;
    }
    std::uint32_t n = getArgN(call.args, 1);
    // -1 selects the system record sys_cache_data instead of an entry of the per-unit array.
    if (n == kSystemRecord) {
        std::uint64_t system = resolveSymbol("VERIDADOR!sys_cache_data");
        if (system != 0)
            ca_print_cache_driver_data(system);
        return;
    }
    // Any other value outside 0 to 4099, including large unsigned numbers, is rejected with
    // checkUnit's message.
    if (!checkUnit(n))
        return;
    std::uint64_t base = resolveSymbol(kDriverDataSymbol);
    if (base != 0)
        ca_print_cache_driver_data(base + static_cast<std::uint32_t>(n * size));
}

// The arguments are ignored, and every wait queue is always listed.
void ca_queuestats(const Call&) { ca_queuestats_print(); }

}  // namespace cmd
}  // namespace brendl
