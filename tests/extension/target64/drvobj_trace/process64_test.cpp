// !monitor, !hproc, the IOPB age and the IOPB flag names of the 64-bit-target flavour over the
// fixture module's process globals.
#include "drvobj64_target.h"

#include "framework/abort.h"
#include "framework/walk.h"
#include "target64/drvobj_trace/drvobj64.h"

#include <gmock/gmock.h>

namespace {

using namespace drvobj64;
using testing::HasSubstr;

// Per-index areas for user tables and name texts, 0x100 apart, so index 2 has its user table at
// kUsers + 0x200 and its name at kNames + 0x200.
constexpr std::uint64_t kUsers = 0xFFFFF80030000000ULL;
constexpr std::uint64_t kNames = 0xFFFFF80031000000ULL;

// One entry of the fixture's process table, written into process_list[index]; state and the
// counters are signed here and stored as 32-bit unsigned values.
struct Process {
    std::uint32_t index;
    std::int32_t state;
    std::int32_t unschedules;
    std::uint32_t preemptable;
    std::int32_t priority;
    std::uint64_t waiting;
    std::uint64_t threadKey;
    const char* name;  // null: no user table
};

// 1: ACTIVE, unscheduled 12 times; 2: SLEEP, preemptable; 3: state 12; 5: state -1 without a user
// table; 6: a free entry; 7: CREATED, preemptable.
const Process kProcesses[] = {
    {1, 2, 12, 0, 4, 0xFFFFF80044440000ULL, 0xFFFFFFFF80001000ULL, "DiskFlush"},
    {2, 8, 3, 1, 5, 0, 0xFFFFF80055550000ULL, "cacheWorker"},
    {3, 12, 20, 0, 6, 0x10, 0x33, "Xfer"},
    {5, -1, 0, 0, 7, 0, 0x55, nullptr},
    {6, 0, 50, 1, 7, 0, 0x66, "freeEntry"},
    {7, 1, 11, 1, 3, 0, 0x77, "diskScanner"},
};

// Each test starts from the six entries of kProcesses and a non-preemptible list of entries 3 then
// 5, so the expected texts can be built from process(k) and entry(k).
class ProcessViews64 : public DrvObjViews64 {
protected:
    void SetUp() override
    {
        DrvObjViews64::SetUp();
        // One record builder for the whole globals symbol: every entry and the list head are
        // written through it.
        testkit::RecordBuilder globals = target->global("VERIDADOR!SovraProcessGlobals", "SOVRA_PROCESS_GLOBALS");
        for (const Process& p : kProcesses) {
            std::string entry = "process_list[" + std::to_string(p.index) + "]";
            // A state of -1 is stored as 0xFFFFFFFF, which the view treats as out of range.
            globals.set(entry + ".state", static_cast<std::uint32_t>(p.state))
                .set(entry + ".num_unschedules", static_cast<std::uint32_t>(p.unschedules))
                .set(entry + ".preemptable", p.preemptable)
                .set(entry + ".current_priority", static_cast<std::uint32_t>(p.priority))
                .set(entry + ".waiting_on", p.waiting)
                .set(entry + ".thread_key", p.threadKey);
            // Entry 5 has no name, so its user_ptbl is never set by this loop.
            if (p.name != nullptr) {
                std::uint64_t user = kUsers + 0x100 * p.index;
                std::uint64_t text = kNames + 0x100 * p.index;
                rec("UPTBL", user).set("name", text);
                // 0x100 bytes of text room lets a test later write a name of up to 255 characters
                // in place, as the 80-character name test does.
                host.memory.map(text, 0x100);
                host.memory.putText(text, p.name);
                globals.set(entry + ".user_ptbl", user);
            }
        }
        // The non-preemptible list: entry 3, then entry 5.
        globals.set("head_non_preempt", entry(3)).set("process_list[3].next_non_preempt", entry(5));
        // Clears the logs after the fixture's own writes, so a test sees only what its command
        // did.
        host.clearLogs();
    }

    // Address of process_list[k]: the symbol, plus the field's offset in SOVRA_PROCESS_GLOBALS,
    // plus k times the SPTBL size; k is the array index itself, not a position in kProcesses, so
    // entry(3) is three SPTBLs past the first element.
    std::uint64_t entry(std::uint32_t k) const
    {
        return symbol("VERIDADOR!SovraProcessGlobals") +
               target->module("veridador").place("SOVRA_PROCESS_GLOBALS", "process_list").offset +
               std::uint64_t{k} * typeSize("SPTBL");
    }

    // Finds by index field, not array position; an index absent from kProcesses, such as 4, throws
    // out_of_range.
    const Process& process(std::uint32_t k) const
    {
        for (const Process& p : kProcesses)
            if (p.index == k) return p;
        throw std::out_of_range("no such process");
    }

    // States 0 to 8 have names; any other value, like 12 or -1, shows as *BAD*.
    std::string stateText(std::int32_t state) const
    {
        static const char* const kStates[] = {"INACTIVE", "CREATED", "ACTIVE", "ACTIVE3", "WAIT",
                                              "WAIT5",    "WAIT6",   "WAIT7",  "SLEEP"};
        return state >= 0 && state <= 8 ? kStates[state] : "*BAD*";
    }
    // An out-of-range state puts a line before its row, in decimal then hex: -1 gives "Unknown
    // state -1 ffffffff".
    std::string unknown(std::int32_t state) const
    {
        return state >= 0 && state <= 8 ? "" : printfText("Unknown state %d %x\n", state, static_cast<unsigned>(state));
    }

    // The 16-column row of the main table; an entry without a name, like 5, ends with an empty
    // name field.
    std::string row(std::uint32_t k, bool withName = true) const
    {
        const Process& p = process(k);
        return unknown(p.state) + printfText("%16llx %16llx %16s %16llx P%d %d %9d %s\n", ull(entry(k)), ull(p.threadKey),
                                      stateText(p.state).c_str(), ull(p.waiting), p.preemptable, p.priority,
                                      p.unschedules, withName && p.name ? p.name : "");
    }
    // The narrower row the non-preemptible list prints; %08llx still prints all 16 digits of a
    // 64-bit address.
    std::string shortRow(std::uint32_t k) const
    {
        const Process& p = process(k);
        return unknown(p.state) + printfText("%08llx %08llx %8s %08llx P%d %d %9d %s\n", ull(entry(k)), ull(p.threadKey),
                                      stateText(p.state).c_str(), ull(p.waiting), p.preemptable, p.priority,
                                      p.unschedules, p.name ? p.name : "");
    }
    std::string header() const
    {
        return printfText("%16s %16s %16s %16s Pr P %9s %s\n", "hproc", "th_key", "state", "waiting", "sched", "name");
    }
    // The list as SetUp links it, ending with its empty line before the table.
    std::string nonPreemptible() const { return shortRow(3) + shortRow(5) + "\n"; }
};

TEST_F(ProcessViews64, MonitorPrintsYieldsAndSixteenTickDigits)
{
    host.memory.put32(symbol("VERIDADOR!Monitor_Yields"), 5);
    // The ticks print as HighPart then LowPart in 8 hex digits each: 1 and 255 give
    // 00000001000000ff.
    target->global("VERIDADOR!Monitor_Ticks", "LARGE_INTEGER").set("HighPart", 1).set("LowPart", 255);
    EXPECT_EQ(testkit::run("monitor"), "Monitor_Yields 5, Ticks 00000001000000ff\n");
}

TEST_F(ProcessViews64, MonitorReportsAnUnreadableCounter)
{
    std::uint64_t yields = symbol("VERIDADOR!Monitor_Yields");
    // With the yields counter unreadable the command prints only its failure line, not the ticks.
    host.memory.failReads(yields, 4);
    EXPECT_EQ(testkit::run("monitor"), printfText("Read VERIDADOR!Monitor_Yields @ 0x%llx failed.\n", ull(yields)));
}

TEST_F(ProcessViews64, HprocListingsBySwitchAndSearch)
{
    struct Case {
        const char* args;
        std::string expected;
    };
    // A 64-character prefix matches no name; only entry 5, which has no user table, is still
    // listed.
    std::string longName(64, 'd');
    // The entry address as hex text: a search also finds an entry by its own address.
    std::string entry7 = printfText("0x%llx", ull(entry(7)));
    const Case cases[] = {
        // The plain listing: state 2 and above, unscheduled ten times or more.
        {"", nonPreemptible() + header() + row(1) + row(3)},
        {"-a", nonPreemptible() + header() + row(1) + row(2) + row(3) + row(5) + row(7)},
        {"-p", header() + row(2) + row(7)},
        // Only the first letter of a switch counts.
        {"-ap", nonPreemptible() + header() + row(1) + row(2) + row(3) + row(5) + row(7)},
        {"-x", "unrecognized switch 'x'\n" + nonPreemptible() + header() + row(1) + row(3)},
        {"-", "unrecognized switch ''\n" + nonPreemptible() + header() + row(1) + row(3)},
        // A 32-bit address is sign-extended: it finds entry 1 by its thread key; so does the whole
        // 64-bit key, and a search cancels -a.
        {"0x80001000", header() + row(1)},
        {"0xFFFFFFFF80001000", header() + row(1)},
        {"-a 0x80001000", header() + row(1)},
        {entry7.c_str(), header() + row(7)},
        // A name prefix in any case; an entry without a user table is listed too.
        {"dISK", header() + row(1) + row(5) + row(7)},
        {"-p DISK", header() + row(7)},
        {longName.c_str(), header() + row(5)},
    };
    for (const Case& c : cases) {
        // Names the failing case by its arguments.
        SCOPED_TRACE(c.args);
        EXPECT_EQ(testkit::run("hproc", c.args), c.expected);
    }
}

// A non-preemptible list that comes back to an entry ends there as at its end: its empty line, the
// header and the table follow. A spent budget ends the command after its stop line.
TEST_F(ProcessViews64, HprocLoopingNonPreemptibleListEndsOnlyItself)
{
    testkit::RecordBuilder globals = target->global("VERIDADOR!SovraProcessGlobals", "SOVRA_PROCESS_GLOBALS");
    // Entry 5 now links back to entry 3, closing a loop of two.
    globals.set("process_list[5].next_non_preempt", entry(3));
    EXPECT_EQ(testkit::run("hproc"), shortRow(3) + shortRow(5) +
                                         printfText("List walk stopped: 0x%llx was already visited.\n", ull(entry(3))) +
                                         "\n" + header() + row(1) + row(3));
    // With a budget of one step only entry 3 is printed; the command then stops without the empty
    // line, the header or the table.
    brendl::walkStepLimit = 1;
    EXPECT_EQ(testkit::run("hproc"), shortRow(3) + "List walk stopped after 1 elements.\n");
}

TEST_F(ProcessViews64, HprocBreakEndsTheTableWalk)
{
    // Breaking at the first poll leaves only the header and sets the sticky abort to 1.
    host.breakAfterPolls(0);
    std::string out = testkit::run("hproc", "-p");
    EXPECT_EQ(out, header());
    EXPECT_EQ(brendl::stickyAbort, 1u);
}

TEST_F(ProcessViews64, HprocNameIsCutAtSixtyThreeCharacters)
{
    std::string name(80, 'n');
    // Overwrites entry 1's name in place; 80 characters fit in its 0x100-byte mapping.
    host.memory.putText(kNames + 0x100 * 1, name);
    std::string out = testkit::run("hproc", "-a");
    EXPECT_THAT(out, HasSubstr(" " + std::string(63, 'n') + "\n"));
    EXPECT_EQ(out.find(std::string(64, 'n')), std::string::npos);
}

TEST_F(ProcessViews64, IopbAgeIsMeasuredAgainstOneClockReading)
{
    std::uint64_t iopb = symbol("VERIDADOR!iopb_sample");
    target->global("VERIDADOR!iopb_sample", "FED_IOPB").set("allocTime", 10);
    host.memory.put32(symbol("VERIDADOR!the_clock"), 5);
    brendl::t64::iopb_clock_reset();
    // Clock 5 minus allocTime 10 wraps in 32 bits: 5 - 10 = 4294967291.
    EXPECT_EQ(brendl::t64::iopb_age(iopb), 4294967291u);
    host.memory.put32(symbol("VERIDADOR!the_clock"), 50);
    EXPECT_EQ(brendl::t64::iopb_age(iopb), 4294967291u) << "the clock is read once until a reset";
    brendl::t64::iopb_clock_reset();
    // After the reset the clock is read again: 50 - 10 = 40.
    EXPECT_EQ(brendl::t64::iopb_age(iopb), 40u);
}

TEST(IopbFlagNames64, RowsAndUnnamedValues)
{
    struct Case {
        std::uint64_t bit;
        const char* name;
    };
    // Single bits have names; 3 (two bits) and 0 do not, and 0x100000001 names as 0x1, so only its
    // low 32 bits count.
    const Case cases[] = {
        {0x1, "FED_ORDERED_IO"},       {0x800, "FED_SIMPLE_IO"},         {0x200000, "FEP_DCB_WAIT"},
        {0x40000000, "FED_THIS_IS_AN_MCB"}, {0x400000, "Unknown IOPB Flag"}, {3, "Unknown IOPB Flag"},
        {0, "Unknown IOPB Flag"},      {0x100000001ULL, "FED_ORDERED_IO"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(brendl::t64::iopb_flag_name64(c.bit), c.name) << std::hex << c.bit;
}

}  // namespace
