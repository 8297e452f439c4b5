// !ccrvariables, !clk and !clkevent of the 64-bit-target flavour: the run-time configuration words
// and the clock driver's timeout queues, read by type and field name.
#include "framework/abort.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/target.h"
#include "framework/walk.h"
#include "target64/args64.h"
#include "target64/drvobj_trace/drvobj64.h"
#include "target64/typed_lines.h"
#include "target64/runtime_config.h"
#include "target64/typed_read.h"

namespace brendl {
namespace t64 {
namespace {

const HelpRecord kHelp[] = {
    {"!ccrvariables\n Displays the value of core_config_runtime structure \n", kDrvObjViews64},
    {"!clk\n  Display the Long, Short, Daemon, Processed Clock-Events from the\n  clock driver queues of clock events\n",
     kDrvObjViews64},
    {"!clkevent <event pointer>\n  Display information on the specified clock event\n", kDrvObjViews64},
};
const HelpRegistration registerHelp(kHelp);

// The configuration words in the order printed; words 4 and 18 are not shown.
struct CcrRow {
    std::uint32_t word;
    const char* format;
};
const CcrRow kCcrRows[] = {
    {14, "Auth Max Authentication Recs = %d: \n"},
    {1, "CmiPort Count Per SP = %d: \n"},
    {5, "FEPort Count Per SP = %d: \n"},
    {6, "Legacy FEPort Count Per SP = %d: \n"},
    {16, "Max Connect Log Filter Entries = %d: \n"},
    {15, "Max Connect Log Records Per SP = %d: \n"},
    {2, "Max Far Shadow Luns = %d: \n"},
    {8, "Max Host Entries = %d: \n"},
    {17, "Max Host Lun Number = %d: \n"},
    {9, "Max Initiator Entries = %d: \n"},
    {10, "Max ITNexus Entries PerSP = %d: \n"},
    {13, "Max Login Session Entries Per Port = %d: \n"},
    {3, "Max Snap Lus = %d: \n"},
    {11, "Max UserDefined Sgs Per SP = %d: \n"},
    {12, "Max User Login Session Entries Per SP = %d: \n"},
    {19, "Platform Max Wc Size = %d: \n"},
    {0, "Platform Max Be Count = %d: \n"},
    {20, "Platform Fru Count = %d: \n"},
    {7, "Platform Host Accessible Dravel Luns = %d: \n"},
};

constexpr const char* kHeadType = "CLK_LIST_HEAD";
constexpr const char* kEventType = "CLK_EVENT";
constexpr std::uint32_t kShortBuckets = 128;
constexpr std::uint32_t kBucketMask = 0x7F;

// What !clk saw last: the clock, the current short bucket and the bucket being listed. An event
// whose time is 0 is shown against them.
struct ClockSnapshot {
    std::uint32_t clock = 0;
    std::uint32_t shortIndex = 0;
    std::uint32_t bucket = 0;
};
ClockSnapshot snapshot;

// A field of at most 8 bytes of the record of type at address; false after the field failure text.
bool field(std::uint64_t address, const char* type, const char* name, std::uint32_t size, void* value) {
    if (GetFieldData(address, type, name, size, value) == 0)
        return true;
    printFieldDataFailure(type, name, address);
    return false;
}

void clk_event_print(std::uint64_t event) {
    char name[kProcessNameRoom] = {};
    std::uint64_t sptbl = 0;
    if (!field(event, kEventType, "psptbl", sizeof sptbl, &sptbl))
        return;
    if (sptbl != 0) {
        std::uint64_t user = 0;
        if (!field(sptbl, "SPTBL", "user_ptbl", sizeof user, &user))
            return;
        if (user != 0) {
            std::uint64_t text = 0;
            if (!field(user, "UPTBL", "name", sizeof text, &text))
                return;
            readProcessName(text, name);
        }
    }
    std::uint32_t time = 0;
    if (!field(event, kEventType, "time", sizeof time, &time))
        return;
    if (time == 0)
        time = snapshot.clock + ((snapshot.bucket - snapshot.shortIndex) & kBucketMask);
    std::uint32_t id = 0;
    if (!field(event, kEventType, "eventId", sizeof id, &id))
        return;
    out("CLK 0x%I64X ID 0x%x time 0x%x %s\n", event, id, time, name);
}

// The head line, then the events up to the head again; a list that closes into a cycle without
// passing its head ends there with its count. False when a spent budget ends the command.
bool clk_list_print(std::uint64_t head, bool verbose) {
    std::uint64_t next = 0;
    std::uint64_t last = 0;
    if (!field(head, kHeadType, "next_clk_event", sizeof next, &next) ||
        !field(head, kHeadType, "last_clk_event", sizeof last, &last))
        return true;
    out("0x%I64X, next = %I64X, last %I64X\n", head, next, last);
    if (next == 0)
        return true;
    std::int32_t count = 0;
    WalkGuard walk;
    for (std::uint64_t at = next; at != head;) {
        if (!walk.next(at)) {
            // A break ends this list without its count; the later lists see the flag.
            if (walk.commandOver())
                return !walkBudgetSpent();
            break;
        }
        if (verbose)
            clk_event_print(at);
        ++count;
        if (!field(at, kHeadType, "next_clk_event", sizeof at, &at))
            return true;
        if (at == 0) {
            if (verbose)
                out("next_clk_event NULL\n");
            break;
        }
    }
    if (count != 0)
        out("Num clk events %d\n", count);
    return true;
}

// A 32-bit word at the symbol into value; false after the lookup or read failure text.
bool symbolWord(const char* symbol, std::uint32_t& value) {
    std::uint64_t at = resolveSymbol(symbol);
    return at != 0 && readBytes(at, symbol, &value, sizeof value);
}

void showClock() {
    if (!symbolWord("VERIDADOR!the_clock", snapshot.clock) ||
        !symbolWord("VERIDADOR!short_timeout_index", snapshot.shortIndex))
        return;
    out("the_clock 0x%x\n", snapshot.clock);
    out("Long = ");
    if (!clk_list_print(host::getExpression("VERIDADOR!long_timeout_list_head"), true))
        return;
    std::uint64_t buckets = host::getExpression("VERIDADOR!short_timeout_list_heads");
    out("\nCur-Short %d heads 0x%I64X\n", snapshot.shortIndex, buckets);
    std::uint32_t headSize = GetTypeSize(kHeadType);
    for (std::uint32_t i = 0; i < kShortBuckets; ++i) {
        if (abortRequested())
            return;
        std::uint64_t bucket = buckets + std::uint64_t{i} * headSize;
        std::uint64_t first = 0;
        if (!field(bucket, kHeadType, "next_clk_event", sizeof first, &first))
            return;
        if (first == bucket)
            continue;
        out("Short[%d] = ", i);
        snapshot.bucket = i;
        if (!clk_list_print(bucket, true))
            return;
    }
    out("\nDaemon = ");
    if (!clk_list_print(host::getExpression("VERIDADOR!daemon_list_head"), true))
        return;
    out("\nProcessed = ");
    if (!clk_list_print(host::getExpression("VERIDADOR!processed_list_head"), true))
        return;
    out("\nFree List = ");
    const char* freeSymbol = "VERIDADOR!free_list_head";
    std::uint64_t firstFree = 0;
    if (!readBytes(host::getExpression(freeSymbol), freeSymbol, &firstFree, sizeof firstFree))
        return;
    clk_list_print(firstFree, false);
}

}  // namespace
}  // namespace t64

namespace cmd {

void ccrvariables(const Call&) {
    t64::ccr_load();
    auto words = t64::ccr_copy();
    for (const t64::CcrRow& row : t64::kCcrRows)
        out(row.format, static_cast<std::int32_t>(words[row.word]));
}

void clk(const Call&) {
    clearAbort();
    t64::showClock();
}

void clkevent(const Call& call) { t64::clk_event_print(t64::getArgN64(call.args, 1)); }

}  // namespace cmd
}  // namespace brendl
