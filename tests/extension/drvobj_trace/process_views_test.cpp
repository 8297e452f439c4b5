// The process table (!hproc), the priority monitor (!monitor), the scoreboard (!scbd) and the
// clock event views (!clk, !clkevent).
#include "process_fixture.h"

#include "drvobj_trace/process_names.h"
#include "framework/abort.h"
#include "framework/walk.h"

#include <gtest/gtest.h>

namespace process_views_test {
namespace {

using namespace processtest;
using testkit::run;

// The globals symbol resolves here. The globals image placed at this address holds the heads of
// both chains that !hproc walks.
constexpr std::uint32_t kGlobals = 0x80700000;

// One SPTBL record as place() writes it. waiting is stored in the waitingOn field.
struct Entry {
    std::uint32_t address;
    std::int32_t state, unschedules, preemptable, priority;
    std::uint32_t threadKey, waiting;
    const char* name;  // null: no UPTBL
};

// A: shown by default; B: state below 2; C: fewer than 10 unschedules, its thread key is A's
// address; D: a state without a name and no UPTBL; N: the non-preemptable chain's one entry.
const Entry kA{0x81000000, 4, 12, 1, 3, 0x1111, 0xAAAA, "Alpha_proc"};
const Entry kB{0x81000100, 1, 50, 0, 2, 0x2222, 0xBBBB, "Bravo"};
const Entry kC{0x81000200, 2, 9, 1, 5, 0x81000000, 0xCCCC, "charlie"};
// State 12 is past the nine named states, so line() puts an "Unknown state 12 c" line before D's
// row and shows *BAD* as its state.
const Entry kD{0x81000300, 12, 20, 0, 1, 0x4444, 0, nullptr};
// N is linked only through nextNonPreempt, so it appears in the non-preemptable section and never
// among the process chain rows, even with -a.
const Entry kN{0x81000400, 8, 0, 0, 7, 0x5555, 0xEEEE, "np_one"};

// Lays out the globals, the four-entry process chain and the one-entry non-preemptable chain
// before each test. line() and heading() build the expected output from the same Entry values, so
// each case's text follows from the entries alone.
class HprocTest : public ProcessViewTest {
protected:
    void SetUp() override {
        ProcessViewTest::SetUp();
        host.resolve("VERIDADOR!SovraProcessGlobals", kGlobals);
        // Only the two chain heads are set in the globals image: N heads the non-preemptable chain
        // and A heads the process chain.
        testkit::processGlobalsImage().set(P.headNonPreempt, kN.address).set(P.processChain, kA.address)
            .place(host.memory, kGlobals);
        // Each record's P.next names its successor and D's is 0, which gives the chain A→B→C→D in
        // array order.
        const Entry* chain[] = {&kA, &kB, &kC, &kD};
        for (std::size_t i = 0; i < 4; ++i)
            place(*chain[i], i + 1 < 4 ? chain[i + 1]->address : 0, P.next);
        // N's non-preemptable link is 0, so that chain holds exactly one entry.
        place(kN, 0, P.nextNonPreempt);
    }
    // link chooses which of the two next fields receives next. The other next field is not set
    // here.
    void place(const Entry& e, std::uint32_t next, brendl::Field link) {
        RecordImage image = testkit::sptblImage();
        image.set(P.state, static_cast<std::uint32_t>(e.state)).set(P.numUnschedules, e.unschedules);
        image.set(P.preemptable, e.preemptable).set(P.currentPriority, e.priority).set(P.threadKey, e.threadKey);
        image.set(P.waitingOn, e.waiting).set(link, next);
        // A named entry gets its UPTBL 0x80 bytes past its SPTBL and its name text 0xC0 past it,
        // which are the offsets the later tests write to or fail. An unnamed entry gets UPTBL 0
        // and prints an empty name.
        std::uint32_t uptbl = e.name ? e.address + 0x80 : 0;
        testkit::placeProcess(host.memory, e.address, image, uptbl, e.address + 0xC0, e.name ? e.name : "");
    }
    // Example for kA: state 4 picks "WAIT", giving "81000000 00001111     WAIT 0000aaaa P1 3
    // 12 Alpha_proc".
    static std::string line(const Entry& e) {
        static const char* const names[] = {"INACTIVE", "CREATED", "ACTIVE", "ACTIVE3", "WAIT",
                                            "WAIT5",    "WAIT6",   "WAIT7",  "SLEEP"};
        std::string unknown;
        // The state column falls back to *BAD* outside 0..8, the same range process_state_name is
        // checked against below.
        const char* state = "*BAD*";
        if (e.state >= 0 && e.state <= 8)
            state = names[e.state];
        else
            unknown = f("Unknown state %d %x\n", e.state, e.state);
        // An unknown state yields two lines: the notice in decimal and hex, then the row.
        return unknown + f("%08x %08x %8s %08x P%d %d %9d %s\n", e.address, e.threadKey, state, e.waiting,
                           e.preemptable, e.priority, e.unschedules, e.name ? e.name : "");
    }
    static std::string heading() {
        return f("%8s %8s %8s %8s Pr P %9s %s\n", "hproc", "th_key", "state", "waiting", "sched", "name");
    }
};

TEST_F(HprocTest, SelectionsBySwitchAndWord) {
    // N's row and a blank line come before the heading only when there is no search word and no
    // -p. An unknown switch is reported and otherwise ignored, as the -x case shows.
    const std::string preamble = line(kN) + "\n" + heading();
    struct Case {
        const char* args;
        std::string want;
    } cases[] = {
        {"", preamble + line(kA) + line(kD)},
        {"-a", preamble + line(kA) + line(kB) + line(kC) + line(kD)},
        {"-p", heading() + line(kA) + line(kC)},
        // A search word switches show-all off; an entry without UPTBL passes the name filter.
        {"-a alp", heading() + line(kA) + line(kD)},
        {"ALPHA_P", heading() + line(kA) + line(kD)},
        {"CHAR trailing words", heading() + line(kC) + line(kD)},
        // An address matches an entry's own address or its thread key.
        {"0x81000000", heading() + line(kA) + line(kC)},
        {"0x4444", heading() + line(kD)},
        {"-x", "unrecognized switch 'x'\n" + preamble + line(kA) + line(kD)},
        // A lone "-" at the end: no letter, and no NUL byte in its place.
        {"-", "unrecognized switch ''\n" + preamble + line(kA) + line(kD)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run("hproc", c.args), c.want) << c.args;
}

TEST_F(HprocTest, NamesAreCutToTheirRoomAndLongWordsMatchNone) {
    // A name of 64 bytes without its end in the target shows 63 characters.
    std::string full(64, 'q');
    host.memory.put(kA.address + 0xC0, full.data(), full.size());
    Entry a = kA;
    std::string cut(63, 'q');
    // a copies kA with the cut name, so line() renders the expected 63-character row.
    a.name = cut.c_str();
    EXPECT_EQ(run("hproc", "qq"), heading() + line(a) + line(kD));
    // 63 letters still compare; a 70-character word matches no name.
    EXPECT_EQ(run("hproc", std::string(63, 'Q')), heading() + line(a) + line(kD));
    // Unnamed D is still listed, because an entry without UPTBL passes any name word. An address
    // word does not let D through this way: "0x81000000" shows only A and C.
    EXPECT_EQ(run("hproc", std::string(70, 'q')), heading() + line(kD));
}

// The failures accumulate within this test. Each new one hits a read made earlier in the command,
// so each run stops sooner. Here C's SPTBL fails after A and B, which ends the -a listing before
// D.
TEST_F(HprocTest, FailedReadsEndTheCommand) {
    host.memory.failReads(kC.address, 4);
    EXPECT_EQ(run("hproc", "-a"), line(kN) + "\n" + heading() + line(kA) + line(kB) + readFailed("SPTBL", kC.address));
    // N's UPTBL is read before any row is printed, so the output is this failure alone, while C's
    // failure is never reached.
    host.memory.failReads(kN.address + 0x80, 4);
    EXPECT_EQ(run("hproc"), readFailed("UPTBL", kN.address + 0x80));
    host.memory.failReads(kGlobals, 4);
    EXPECT_EQ(run("hproc"), readFailed("VERIDADOR!SovraProcessGlobals", kGlobals));
    // After reset the symbol no longer resolves, so the lookup itself fails before any read.
    host.reset();
    EXPECT_EQ(run("hproc"), "GetExpression(VERIDADOR!SovraProcessGlobals) failed.\n");
}

// A non-preemptable chain that comes back to an entry ends there as at its end: the empty line, the
// heading and the process chain follow. A spent budget ends the command after its stop line.
TEST_F(HprocTest, ACyclicNonPreemptableChainEndsOnlyItself) {
    // N's link points to N itself: N prints once, and the visited stop follows it.
    place(kN, kN.address, P.nextNonPreempt);
    EXPECT_EQ(run("hproc"), line(kN) + f("List walk stopped: 0x%08X was already visited.\n", kN.address) + "\n" +
                                heading() + line(kA) + line(kD));
    // With a budget of one element, the non-preemptable walk stops after N and the process chain
    // is not walked at all.
    brendl::walkStepLimit = 1;
    EXPECT_EQ(run("hproc"), line(kN) + "List walk stopped after 1 elements.\n");
}

// There is one poll per entry. N and A use up the two allowed polls, and the poll before B breaks
// the command, leaving stickyAbort set.
TEST_F(HprocTest, BreakAndCycleEndTheWalks) {
    host.breakAfterPolls(2);
    EXPECT_EQ(run("hproc", "-a"), line(kN) + "\n" + heading() + line(kA));
    EXPECT_EQ(brendl::stickyAbort, 1u);
    // D leads back to A: the chain stops there, once.
    host.memory.put32(kD.address + P.next.offset, kA.address);
    EXPECT_EQ(run("hproc", "-p"), heading() + line(kA) + line(kC) + f("List walk stopped: 0x%08X was already visited.\n", kA.address));
}

// A 32-bit yield count above INT32_MAX prints as unsigned, and the 64-bit tick count prints as 16
// hex digits. An argument is accepted and has no effect.
TEST_F(ProcessViewTest, MonitorCounters) {
    word("VERIDADOR!Monitor_Yields", 0x80710000, 4000000000u);
    host.resolve("VERIDADOR!Monitor_Ticks", 0x80710008);
    host.memory.put64(0x80710008, 0x0000000100000ABCull);
    EXPECT_EQ(run("monitor", "ignored"), "Monitor_Yields 4000000000, Ticks 0000000100000abc\n");
    // A failed tick read leaves nothing of the line, not even the yields value that was already
    // read.
    host.memory.failReads(0x80710008, 8);
    EXPECT_EQ(run("monitor"), readFailed("VERIDADOR!Monitor_Ticks", 0x80710008));
    host.reset();
    EXPECT_EQ(run("monitor"), "GetExpression(VERIDADOR!Monitor_Yields) failed.\n");
}

class ScoreboardTest : public ProcessViewTest {
protected:
    // kBoard holds the scoreboard image, and kProcess is the SPTBL named by its waiting field.
    static constexpr std::uint32_t kBoard = 0x80720000, kProcess = 0x80730000;
    void board(std::uint32_t waiting) {
        const brendl::PipeLayouts& L = D.pipes;
        // Only mask, history and waiting are set. The value= line that lines() expects is
        // therefore derived by the view from mask 0xf0 and history 0x30, not read from the board.
        testkit::scoreboardImage().set(L.mask, 0xF0).set(L.history, 0x30).set(L.waiting, waiting)
            .place(host.memory, kBoard);
    }
    static std::string lines() {
        return f("SCOREBOARD 0x%x:\n", kBoard) + "    Mask:            0x000000f0\n" +
               "    History:         0x00000030\n" + "    value=           0x000000c0\n";
    }
};

TEST_F(ScoreboardTest, WithAndWithoutWaitingProcess) {
    board(0);
    // A zero waiting field is reported as no waiting process, with no process read.
    EXPECT_EQ(run("scbd", "0x80720000"), lines() + "    Waiting Process: No waiting process\n\n");
    board(kProcess);
    // The name is reached in three steps: SPTBL at kProcess, then UPTBL at kProcess+0x100, then
    // the text at kProcess+0x200.
    testkit::placeProcess(host.memory, kProcess, testkit::sptblImage(), kProcess + 0x100, kProcess + 0x200, "waiter");
    EXPECT_EQ(run("scbd", "0x80720000"), lines() + "    Waiting Process: waiter\n\n");
    // A name of 96 bytes or more is cut at 95.
    host.memory.putText(kProcess + 0x200, std::string(120, 'w'));
    EXPECT_EQ(run("scbd", "0x80720000"), lines() + "    Waiting Process: " + std::string(95, 'w') + "\n\n");
}

TEST_F(ScoreboardTest, AFailedReadEndsTheOutput) {
    // Without an argument the scoreboard address is 0, and its read fails.
    EXPECT_EQ(run("scbd"), readFailed("SCOREBOARD", 0));
    board(kProcess);
    testkit::placeProcess(host.memory, kProcess, testkit::sptblImage(), kProcess + 0x100, kProcess + 0x200, "w");
    // Failing a single byte one past the name's start fails the whole name read, which is reported
    // at the name's start.
    host.memory.failReads(kProcess + 0x201, 1);
    EXPECT_EQ(run("scbd", "0x80720000"), lines() + readFailed("PROCESS NAME", kProcess + 0x200));
    // Failures are added from the last read back to the first, so each run fails one step earlier
    // while the scoreboard lines still print.
    host.memory.failReads(kProcess + 0x100, 4);
    EXPECT_EQ(run("scbd", "0x80720000"), lines() + readFailed("UPTBL", kProcess + 0x100));
    host.memory.failReads(kProcess, 4);
    EXPECT_EQ(run("scbd", "0x80720000"), lines() + readFailed("SPTBL", kProcess));
}

// The clock driver's globals at fixed addresses, every list empty (its head pointing to itself).
class ClockTest : public ProcessViewTest {
protected:
    // The short heads are 128 records of 8 bytes starting at kShort. Events are 0x100 apart
    // starting at kEvents. kFunction resolves to the symbol printed as each event's function.
    static constexpr std::uint32_t kClock = 0x80800000, kIndex = 0x80800004, kLong = 0x80800010,
                                   kDaemon = 0x80800020, kProcessed = 0x80800030, kFree = 0x80800040,
                                   kShort = 0x80801000, kEvents = 0x80900000, kFunction = 0x80A00000;
    // Every clock symbol resolves and every list starts empty, so each test fills only the lists
    // it needs.
    void SetUp() override {
        ProcessViewTest::SetUp();
        // The clock 0x1000 and slot 120 appear in !clk's first line and short-list line. They are
        // also what short-list event times are counted from.
        word("VERIDADOR!the_clock", kClock, 0x1000);
        word("VERIDADOR!short_timeout_index", kIndex, 120);
        const std::pair<const char*, std::uint32_t> heads[] = {{"VERIDADOR!long_timeout_list_head", kLong},
                                                                {"VERIDADOR!daemon_list_head", kDaemon},
                                                                {"VERIDADOR!processed_list_head", kProcessed},
                                                                {"VERIDADOR!free_list_head", kFree}};
        for (auto [symbol, at] : heads) {
            host.resolve(symbol, at);
            // A head whose next and last are its own address is an empty list, printed as the head
            // line alone.
            head(at, at, at);
        }
        host.resolve("VERIDADOR!short_timeout_list_heads", kShort);
        for (std::uint32_t i = 0; i < 128; ++i)
            head(shortHead(i), shortHead(i), shortHead(i));
        host.symbolAt(kFunction, "VERIDADOR!timer_fn");
    }
    static std::uint32_t shortHead(std::uint32_t i) { return kShort + 8 * i; }
    static std::uint32_t event(std::uint32_t i) { return kEvents + 0x100 * i; }
    void head(std::uint32_t at, std::uint32_t next, std::uint32_t last) {
        testkit::clkHeadImage().set(D.clock.headNext, next).set(D.clock.headLast, last).place(host.memory, at);
    }
    // Event i with id 0x10 + i, parameters i and 2i, linked to next.
    void place(std::uint32_t i, std::uint32_t next, std::uint32_t time, std::uint32_t owner = 0) {
        const brendl::ClockLayouts& C = D.clock;
        // An owner of 0 means no owner, and shown() then prints nothing after the time.
        testkit::clkEventImage().set(C.next, next).set(C.time, time).set(C.function, kFunction).set(C.parm1, i)
            .set(C.parm2, 2 * i).set(C.psptbl, owner).set(C.eventId, 0x10 + i).place(host.memory, event(i));
    }
    // time is the value the view prints, which for a short-list event differs from the stored one.
    static std::string shown(std::uint32_t i, std::uint32_t time, const char* owner = "") {
        return f("CLK 0x%x ID 0x%x time 0x%x %s\n", event(i), 0x10 + i, time, owner) +
               f("   Event Func: %s Parm1 0x%x Parm2 0x%x\n", "VERIDADOR!timer_fn", i, 2 * i);
    }
    static std::string headLine(std::uint32_t at, std::uint32_t next, std::uint32_t last) {
        return f("0x%x, next = %x, last %x\n", at, next, last);
    }
    static std::string emptyTail() {
        return "\nDaemon = " + headLine(kDaemon, kDaemon, kDaemon) + "\nProcessed = " +
               headLine(kProcessed, kProcessed, kProcessed) + "\nFree List = " + headLine(kFree, kFree, kFree);
    }
    static std::string start() { return "the_clock 0x1000\nLong = "; }
    static std::string shortLine() { return f("\nCur-Short %d heads 0x%x\n", 120, kShort); }
};

TEST_F(ClockTest, EmptyListsShowTheirHeadsOnly) {
    // Empty short slots print nothing; only the Cur-Short line marks the short lists.
    EXPECT_EQ(run("clk"), start() + headLine(kLong, kLong, kLong) + shortLine() + emptyTail());
}

TEST_F(ClockTest, EveryListWithOwnersShortTimesAndCounts) {
    constexpr std::uint32_t owner = 0x80B00000;
    testkit::placeProcess(host.memory, owner, testkit::sptblImage(), owner + 0x100, owner + 0x200, "clock_owner");
    // Event 0 on the long list prints its stored time 0x2000 unchanged, and its owner's name comes
    // through the owner's UPTBL.
    place(0, kLong, 0x2000, owner);
    head(kLong, event(0), event(0));
    // Slot 5 while the clock's slot is 120: five plus eight ticks ahead.
    place(1, shortHead(5), 0);
    // Event 1 in slot 5 is 128 − 120 + 5 = 13 ticks ahead. The view shows 0x1000 + 0xd = 0x100d
    // although the stored time is 0.
    head(shortHead(5), event(1), event(1));
    // A daemon head with a null next prints "next_clk_event NULL" and no count line.
    head(kDaemon, 0, 0);
    // Events 2 to 4 form the free list, and the last links back to kFree. Free-list events are
    // counted (3) but not printed.
    for (std::uint32_t i = 2; i < 5; ++i)
        place(i, i < 4 ? event(i + 1) : kFree, 0x3000 + i);
    head(kFree, event(2), event(4));
    std::string want = start() + headLine(kLong, event(0), event(0)) + shown(0, 0x2000, "clock_owner") +
                       "Num clk events 1\n" + shortLine() + "Short[5] = " +
                       headLine(shortHead(5), event(1), event(1)) + shown(1, 0x100d) + "Num clk events 1\n" +
                       "\nDaemon = " + headLine(kDaemon, 0, 0) + "next_clk_event NULL\n" + "\nProcessed = " +
                       headLine(kProcessed, kProcessed, kProcessed) + "\nFree List = " +
                       headLine(kFree, event(2), event(4)) + "Num clk events 3\n";
    EXPECT_EQ(run("clk"), want);
    // !clkevent dates a short-list event from the latest !clk; before any, from zeros.
    EXPECT_EQ(run("clkevent", "0x80900100"), shown(1, 0x100d));
}

TEST_F(ClockTest, ClkeventBeforeClkAndFailures) {
    // Event 1 is linked to no head, and before any !clk the view shows its stored time of 0.
    place(1, 0, 0);
    EXPECT_EQ(run("clkevent", "0x80900100"), shown(1, 0));
    // Without an argument the event address is 0, and its read fails.
    EXPECT_EQ(run("clkevent"), readFailed("CLK_EVENT", 0));
    // An owner whose SPTBL cannot be read: the event's lines are left out, the walk goes on.
    place(1, kLong, 0x77, 0x80B00000);
    // Only event 1's owner SPTBL is unreadable, so event 1's two lines become one failure while
    // the count still reaches 2.
    place(0, event(1), 0x66);
    head(kLong, event(0), event(1));
    EXPECT_EQ(run("clk"), start() + headLine(kLong, event(0), event(1)) + shown(0, 0x66) +
                              readFailed("SPTBL", 0x80B00000) + "Num clk events 2\n" + shortLine() + emptyTail());
    // Slots 0 to 2 print nothing, and then the head read for slot 3 fails. This failure ends !clk,
    // so the daemon, processed and free lists are not shown.
    host.memory.failReads(shortHead(3), 8);
    EXPECT_EQ(run("clk"), start() + headLine(kLong, event(0), event(1)) + shown(0, 0x66) +
                              readFailed("SPTBL", 0x80B00000) + "Num clk events 2\n" + shortLine() +
                              readFailed("CLK_LIST_HEAD", shortHead(3)));
}

TEST_F(ClockTest, AnUnreadableEventIsToldByEachReadAndEndsItsListUncounted) {
    // A sound event first, then one that cannot be read, on the long list and on the free list.
    place(0, event(1), 0x66);
    head(kLong, event(0), event(1));
    place(2, event(3), 0x3002);
    head(kFree, event(2), event(3));
    // Failing 0x20 bytes at the start of events 1 and 3 makes both the event read and the link
    // read fail. On the free list events are not printed, so event 3 is told once, by the link
    // read. An unreadable event is counted on neither list.
    host.memory.failReads(event(1), 0x20);
    host.memory.failReads(event(3), 0x20);
    const std::string second = readFailed("CLK_EVENT", event(1));
    // The printing walk: the event's own read, then the walk's read of its link.
    EXPECT_EQ(run("clk"), start() + headLine(kLong, event(0), event(1)) + shown(0, 0x66) + second + second +
                              "Num clk events 1\n" + shortLine() + "\nDaemon = " +
                              headLine(kDaemon, kDaemon, kDaemon) + "\nProcessed = " +
                              headLine(kProcessed, kProcessed, kProcessed) + "\nFree List = " +
                              headLine(kFree, event(2), event(3)) + readFailed("CLK_EVENT", event(3)) +
                              "Num clk events 1\n");
    // !clkevent makes a single read of the event and reports its failure once.
    EXPECT_EQ(run("clkevent", f("0x%x", event(1))), second);
}

// Events 0 and 1 link to each other and never back to kProcessed. The walk prints both, stops when
// it comes back to event 0, still reports a count of 2, and goes on to the free list.
TEST_F(ClockTest, ARingNotThroughItsHeadStopsWhereItComesBack) {
    place(0, event(1), 1);
    place(1, event(0), 2);
    head(kProcessed, event(0), event(1));
    EXPECT_EQ(run("clk"), start() + headLine(kLong, kLong, kLong) + shortLine() + "\nDaemon = " +
                              headLine(kDaemon, kDaemon, kDaemon) + "\nProcessed = " +
                              headLine(kProcessed, event(0), event(1)) + shown(0, 1) + shown(1, 2) +
                              f("List walk stopped: 0x%08X was already visited.\n", event(0)) +
                              "Num clk events 2\n" + "\nFree List = " + headLine(kFree, kFree, kFree));
}

TEST_F(ClockTest, ABreakInTheShortListsEndsTheCommand) {
    // Events sit in slots 5 and 9, and the break at slot 6 means event 2 in slot 9 is never
    // reached.
    place(1, shortHead(5), 0);
    head(shortHead(5), event(1), event(1));
    place(2, shortHead(9), 0);
    head(shortHead(9), event(2), event(2));
    // One poll a slot and one an event: the eighth, at slot 6, is the break.
    host.breakAfterPolls(7);
    EXPECT_EQ(run("clk"), start() + headLine(kLong, kLong, kLong) + shortLine() + "Short[5] = " +
                              headLine(shortHead(5), event(1), event(1)) + shown(1, 0x100d) + "Num clk events 1\n");
    // The break stays recorded after the command returns.
    EXPECT_EQ(brendl::stickyAbort, 1u);
}

TEST(ProcessNames, CaseBlindCompare) {
    struct Case {
        const char* a;
        const char* b;
        // n is the number of characters compared. A NUL does not end the comparison early, and an
        // n of 0 compares nothing.
        std::uint32_t n;
        int want;
    } cases[] = {
        {"Alpha", "aLPHA", 5, 0}, {"abd", "abc", 3, 1}, {"ab", "ac", 2, -1}, {"x", "y", 0, 0},
        // Past a NUL too, and as signed characters: 0xE0 sorts below every letter.
        {"a\0x", "a\0y", 3, -1}, {"\xE0", "a", 1, -1}, {"_", "\x7F", 1, 0},
    };
    // The cases expect exactly -1, 0 or 1. The "_" and 0x7F case shows that the case-blind folding
    // is not confined to letters.
    for (const Case& c : cases)
        EXPECT_EQ(brendl::casecmp_n(c.a, c.b, c.n), c.want) << c.a << " " << c.b;
    // 8 is the last named state; 9 and −1 both fall outside the table.
    EXPECT_STREQ(brendl::process_state_name(8), "SLEEP");
    EXPECT_STREQ(brendl::process_state_name(9), "*BAD*");
    EXPECT_STREQ(brendl::process_state_name(-1), "*BAD*");
}

TEST_F(ProcessViewTest, EveryTarget32FlavourReadsTheSameRecords) {
    // The lambda runs for each 32-bit flavour and ignores the profile, since every flavour must
    // give identical output from identical records.
    testkit::forEachTarget32Flavour([&](const brendl::Profile&) {
        word("VERIDADOR!Monitor_Yields", 0x80710000, 7);
        host.resolve("VERIDADOR!Monitor_Ticks", 0x80710008);
        host.memory.put64(0x80710008, 0x1234);
        EXPECT_EQ(run("monitor"), "Monitor_Yields 7, Ticks 0000000000001234\n");
        // Without an address the scoreboard read fails at 0 in every flavour.
        EXPECT_EQ(run("scbd"), readFailed("SCOREBOARD", 0));
    });
}

}  // namespace
}  // namespace process_views_test
