// The port driver's trace views (!hptl_driver, !hptl_show) and their thread state and event names.
#include "process_fixture.h"

#include "drvobj_trace/hptl_names.h"
#include "framework/abort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace hptl_test {
namespace {

using namespace processtest;
using testkit::run;

// Fixed addresses in the fake target memory. driver() spaces thread blocks 0x100 apart and each
// instance's event and message rings 0x10000 apart from these bases.
constexpr std::uint32_t kCounter = 0x80400000, kTable = 0x80400100, kThread = 0x80410000, kEvents = 0x80500000,
                        kMessages = 0x80600000;
// Exact text hptl_driver prints when no driver is found without an argument, and when a given name
// is rejected before any lookup.
constexpr const char* kUsage =
    "hptl_driver -- usage is !hptl_driver driver_name\n  For example, !hptl_driver FC_1_CMI, or !hptl_driver HPTL\n\n";

// Builds fake driver images in host.memory and assembles the exact text the trace commands are
// expected to print.
class HptlTest : public ProcessViewTest {
protected:
    // Driver module name with count instances, instance i's cthread at kThread + 0x100 i (type 2,
    // name "[fc<i>] port_thread") and its rings at kEvents / kMessages + 0x10000 i.
    void driver(const std::string& name, std::uint32_t count, std::uint32_t present) {
        // Offsets and sizes come from D.hptl, so the images follow whatever layout the fixture is
        // set up with rather than hard-coded offsets.
        const brendl::HptlLayouts& H = D.hptl;
        word(("&" + name + "!hptlJtraceCounter").c_str(), kCounter, count);
        host.resolve("&" + name + "!hptlJtraceTable", kTable);
        // Only the first present instances get a table entry and a thread block, so count can
        // claim more instances than were built.
        for (std::uint32_t i = 0; i < present; ++i) {
            testkit::hptlEntryImage().set(H.cthread, kThread + 0x100 * i).set(H.eventQueue, kEvents + 0x10000 * i)
                .set(H.messageQueue, kMessages + 0x10000 * i).place(host.memory, kTable + H.entrySize * i);
            // The thread type is set to 2 because it selects which name table turns the state and
            // event codes into text; eventLines assumes type 2 names.
            host.memory.map(kThread + 0x100 * i, 0x100);
            host.memory.put32(kThread + 0x100 * i + H.threadType.offset, 2);
            // The selection and "cthread name" lines show this full text, while the THREAD column
            // of the event trace shows only "port_thread".
            host.memory.putText(kThread + 0x100 * i + H.threadName, f("[fc%d] port_thread", i));
        }
    }
    // The event ring of instance 0: every entry by thread 0 with event 17 from state 13 to 14.
    void eventRing(std::uint32_t tail, std::uint32_t count) {
        const brendl::HptlLayouts& H = D.hptl;
        // The header holds tail and count; the views print both as read, while the number of
        // entries walked is limited separately.
        host.memory.put32(kEvents + H.tail.offset, tail);
        host.memory.put32(kEvents + H.count.offset, count);
        // Every slot gets the same entry, so whatever head the view computes, each line it prints
        // decodes to the same names.
        for (std::uint32_t i = 0; i < H.ringSlots; ++i) {
            // Only the first 8 bytes of each eventSize slot are written: the thread pointer, then
            // event, old state and new state bytes.
            std::uint8_t entry[8] = {};
            std::uint32_t thread = kThread;
            std::memcpy(entry, &thread, 4);
            entry[4] = 17;
            entry[5] = 13;
            entry[6] = 14;
            host.memory.put(kEvents + H.ring + H.eventSize * i, entry, sizeof entry);
        }
    }
    // Writes four words into message slot i. The caller must already have wrapped i into the ring.
    void messageEntry(std::uint32_t i, std::uint32_t w0, std::uint32_t w1, std::uint32_t w2, std::uint32_t w3) {
        const std::uint32_t words[4] = {w0, w1, w2, w3};
        host.memory.put(kMessages + D.hptl.ring + D.hptl.messageSize * i, words, sizeof words);
    }
    // The format always says instance 0, and i changes only the device name; all callers use the
    // default of 0.
    static std::string selected(const char* driver, std::uint32_t i = 0) {
        return f("hptl -- using driver %s, instance 0, device [fc%d] port_thread\n", driver, i);
    }
    // Text printed when a command has to find the driver itself: the thread name, the defaulting
    // line, then the selection.
    static std::string found(const char* driver) {
        return "cthread name = [fc0] port_thread\n" + f("hptl_check_driver -- defaulting to %s\n", driver) +
               selected(driver);
    }
    // Slot numbers are masked to 10 bits, so they wrap from 0x3FF to 0. The three names are what
    // codes 13, 17 and 14 give for thread type 2.
    static std::string eventLines(std::uint32_t head, std::uint32_t n) {
        std::string all;
        for (std::uint32_t k = 0; k < n; ++k)
            all += f("[%04X] %-12s %-19s %-19s %-19s\n", (head + k) & 0x3FF, "port_thread", "Glitched", "Glitched",
                     "Online");
        return all;
    }
    // The head is n slots back from the masked tail. For tail 3 and n 64: t = 3, h = (3 - 64) &
    // 0x3FF = 963, so the lines run 963 to 1023 and then 0 to 2.
    static std::string eventTrace(std::uint32_t tail, std::uint32_t count, std::uint32_t n) {
        std::uint32_t t = tail & 0x3FF, h = (t - n) & 0x3FF;
        return f("event trace tail = %d\n", tail) + f("event trace count = %d\n", count) +
               f("count=%d, head=%d, tail=%d\n", n, h, t) + "EVENT TRACE QUEUE\n" +
               "[----] THREAD     OLD STATE           EVENT               NEW STATE\n" +
               "====== ========== =================== =================== ===================\n" + eventLines(h, n) +
               "\n\nall done\n";
    }
    // Per-instance pointer dump appended by hptl_driver, built from the same address formulas that
    // driver() uses.
    static std::string instances(std::uint32_t n) {
        std::string all;
        for (std::uint32_t i = 0; i < n; ++i)
            all += f("instance %d:\n", i) + f("  pCThread           = %08X\n", kThread + 0x100 * i) +
                   f("  pEventTraceQueue   = %08X\n", kEvents + 0x10000 * i) +
                   f("  pMessageTraceQueue = %08X\n", kMessages + 0x10000 * i);
        return all;
    }
};

// With nothing resolvable, both commands fail. Then only FC_3_CMI exists, so the default search
// has to probe past FC_1_CMI and HPTL.
TEST_F(HptlTest, DefaultSelectionOrder) {
    EXPECT_EQ(run("hptl_driver"), kUsage);
    EXPECT_EQ(run("hptl_show"), "unable to identify hptl driver!\n");
    driver("FC_3_CMI", 1, 1);
    // With a count of 0 the view prints head = tail = 5 and no queue table.
    eventRing(5, 0);
    EXPECT_EQ(run("hptl_show"), found("FC_3_CMI") + "event trace tail = 5\nevent trace count = 0\n" +
                                    "count=0, head=5, tail=5\nall done\n");
    // Earlier runs in this test also logged lookups, so only the last four expressions are
    // compared.
    const std::vector<std::string> asked(host.expressions.begin(), host.expressions.end());
    const std::vector<std::string> order = {"&FC_1_CMI!hptlJtraceCounter", "&HPTL!hptlJtraceCounter",
                                            "&FC_3_CMI!hptlJtraceCounter", "&FC_3_CMI!hptlJtraceTable"};
    // The counters are probed in search order, and the table is looked up only for the driver
    // whose counter resolved.
    EXPECT_EQ(std::vector<std::string>(asked.end() - 4, asked.end()), order);
    // The selection stays: the next command uses it.
    EXPECT_EQ(run("hptl_driver"), "hptl_driver -- current driver\n" + selected("FC_3_CMI") + instances(1));
}

// The "cthread name" and defaulting lines from the search come before the "attempting to locate
// default" line.
TEST_F(HptlTest, DriverWithoutArgumentLocatesTheDefault) {
    driver("FC_1_CMI", 2, 2);
    EXPECT_EQ(run("hptl_driver"), found("FC_1_CMI") + "hptl_driver -- attempting to locate default\n" +
                                      selected("FC_1_CMI") + instances(2));
}

// Names with '!', 64 characters, a space or '&' are turned away before any expression is built, so
// nothing is logged.
TEST_F(HptlTest, BadDriverNamesSelectNothing) {
    driver("FC_1_CMI", 1, 1);
    for (std::string name : {std::string("FC_1_CMI!x"), std::string(64, 'A'), std::string("FC 1"), std::string("x&y")}) {
        // The logs are cleared for each name, so the emptiness check sees only that name's
        // lookups.
        host.clearLogs();
        EXPECT_EQ(run("hptl_driver", name), kUsage) << name;
        EXPECT_TRUE(host.expressions.empty()) << name;
    }
    // 63 characters are a name; that module is not there.
    std::string longest(63, 'B');
    // The 63-character name passes the check and is looked up; the lookup fails, so no driver is
    // selected.
    EXPECT_EQ(run("hptl_driver", longest), "hptl_driver -- selecting " + longest + "\n" +
                                               "hptl -- no driver/instance selected\n");
    // An explicit name prints "selecting" instead of the defaulting line.
    EXPECT_EQ(run("hptl_driver", "FC_1_CMI"), "hptl_driver -- selecting FC_1_CMI\n" +
                                                  std::string("cthread name = [fc0] port_thread\n") +
                                                  selected("FC_1_CMI") + instances(1));
}

// The counter says 20, but only 16 instances are listed.
TEST_F(HptlTest, TwentyInstancesAreTakenAsSixteen) {
    driver("HPTL", 20, 20);
    EXPECT_EQ(run("hptl_driver", "HPTL"), "hptl_driver -- selecting HPTL\ncthread name = [fc0] port_thread\n" +
                                              selected("HPTL") + instances(16));
    // No read may cross kTable + 16 * 12, so entries past the sixteenth, taken here as 12 bytes
    // each, are never touched even partly.
    EXPECT_TRUE(std::none_of(host.reads.begin(), host.reads.end(), [](const testkit::MemoryRead& r) {
        return r.address < kTable + 16 * 12 && r.address + r.size > kTable + 16 * 12;
    }));
}

TEST_F(HptlTest, EventTraceLimitsAndWrap) {
    driver("FC_1_CMI", 1, 1);
    // The count of 5000 is far above the ring size, so the number of lines depends only on the
    // limit.
    eventRing(3, 5000);
    // Selecting first means later outputs start with selected() rather than found().
    EXPECT_EQ(run("hptl_driver", "FC_1_CMI").empty(), false);
    const std::string chosen = selected("FC_1_CMI");
    // Tail 3 and 64 entries: the head is 963 and the walk wraps from 1023 to 0.
    EXPECT_EQ(run("hptl_show"), chosen + eventTrace(3, 5000, 64));
    // A numeric argument limits the walk; 10 gives head (3 - 10) & 0x3FF = 1017.
    EXPECT_EQ(run("hptl_show", "10"), chosen + eventTrace(3, 5000, 10));
    // A limit of 0 walks 1023 entries.
    EXPECT_EQ(run("hptl_show", "0"), chosen + eventTrace(3, 5000, 1023));
    // "-a " is not the switch: read as -10, a limit above any count.
    EXPECT_EQ(run("hptl_show", "-a "), chosen + eventTrace(3, 5000, 1023));
    // The message ring header is zeroed so that -a ends with the empty-queue line.
    host.memory.put32(kMessages + D.hptl.tail.offset, 0);
    host.memory.put32(kMessages + D.hptl.count.offset, 0);
    // -a appends the message trace after the event trace.
    EXPECT_EQ(run("hptl_show", "-a"), chosen + eventTrace(3, 5000, 1023) +
                                          "message trace tail = 0\nmessage trace count = 0\nINTERRUPT TRACE QUEUE IS EMPTY\n");
}

TEST_F(HptlTest, MessageEntryTypes) {
    driver("FC_1_CMI", 1, 1);
    // The tail is stored unmasked. The head is (1030 & 0x3FF) - 9 = 6 - 9, which wraps to 1021, so
    // nine slots span 1021 to 5.
    host.memory.put32(kMessages + D.hptl.tail.offset, 1030);
    host.memory.put32(kMessages + D.hptl.count.offset, 9);
    // Entries 1021 to 1023 and 0 to 5.
    struct Entry {
        // Four raw words for the slot, and the decoded text expected after the "[slot] " prefix.
        std::uint32_t w[4];
        std::string text;
    } entries[] = {
        {{0, 0x12345678, 0x3000ABCD, 0x7A000000},
         "Outbound:  SeqCnt=1234, RX_ID=5678, SEST=2BCD, PHASE=30000000?, sest idle, FRAME TIMEOUT, CODE BUG, LINK FAULT, "
         "ABORT SEQ"},
        {{0, 0, 0x80000001, 0x10000000}, "Outbound:  SeqCnt=0000, RX_ID=0000, SEST=0001, SF Complete, CODE BUG"},
        {{10, 0x40000300, 0, 0},
         "FRAME MANAGER: fmStatus=40000300 [;TRANSMIT PARITY ERROR;LINK DOWN TRANSITION;LINK UP TRANSITION] "},
        {{0xBEEF0004, 0xCAFE0000, 0x44, 0x4ABCDEF2},
         "Inbound BAD FCP: length=0044 OX_ID=BEEF RX_ID=CAFE SeqCnt=CDEF SeqIdn=AB, LINK FAULT"},
        {{4, 0, 0, 9}, "Inbound subtype?: length=0000 OX_ID=0000 RX_ID=0000 SeqCnt=0000 SeqIdn=00"},
        {{12, 0x78008123, 0x1111, 0x2222},
         "Inbound FCP: hisTag=1111 ourTag=2222 sest=0123, LINK FAULT, COUNT ERROR, OVERFLOW, received rsp"},
        {{12, 0, 1, 2}, "Inbound FCP: hisTag=0001 ourTag=0002 sest=0000, received data"},
        {{7, 0, 0, 0}, "FCP ASSISTS FROZEN:  "},
        {{0x0B, 0, 0, 0}, "HUH? : "},
    };
    // The header prints the tail as stored (1030), not masked.
    std::string want = "message trace tail = 1030\nmessage trace count = 9\n" +
                       f("INTERRUPT MESSAGE TRACE from head=%d to tail=%d\n", 1021, 1030);
    std::uint32_t i = 1021;
    for (const Entry& e : entries) {
        messageEntry(i, e.w[0], e.w[1], e.w[2], e.w[3]);
        want += f("[%04X] ", i) + e.text + "\n";
        // The slot index wraps the same way the view wraps it.
        i = (i + 1) & 0x3FF;
    }
    // -i shows only the message trace, and the found() text comes first because no driver was
    // selected yet.
    EXPECT_EQ(run("hptl_show", "-i"), found("FC_1_CMI") + want + "\n\n");
}

TEST_F(HptlTest, ReadFailuresAndABreak) {
    driver("FC_1_CMI", 1, 1);
    eventRing(10, 3);
    // A break during the walk stops it after two of the three lines and prints "never mind".
    host.breakAfterPolls(1);
    EXPECT_EQ(run("hptl_show"), found("FC_1_CMI") + "event trace tail = 10\nevent trace count = 3\n" +
                                    "count=3, head=7, tail=10\nEVENT TRACE QUEUE\n" +
                                    "[----] THREAD     OLD STATE           EVENT               NEW STATE\n" +
                                    "====== ========== =================== =================== ===================\n" +
                                    eventLines(7, 2) + "never mind\n");
    // The break leaves the shared abort flag set.
    EXPECT_EQ(brendl::stickyAbort, 1u);
    // Failing the thread name read ends the walk at the first entry with an error line.
    host.memory.failReads(kThread + D.hptl.threadName, 1);
    // The driver chosen by the first run stays selected, so this output starts with selected().
    std::string lines = selected("FC_1_CMI") + "event trace tail = 10\nevent trace count = 3\n" +
                        "count=3, head=7, tail=10\nEVENT TRACE QUEUE\n" +
                        "[----] THREAD     OLD STATE           EVENT               NEW STATE\n" +
                        "====== ========== =================== =================== ===================\n";
    EXPECT_EQ(run("hptl_show"), lines + "UNABLE TO READ THREAD NAME\n");
    // The tail is printed, then the count read at kEvents + 4 fails and ends the command.
    host.memory.failReads(kEvents + 4, 4);
    EXPECT_EQ(run("hptl_show"), selected("FC_1_CMI") + "event trace tail = 10\nunable to get count\n");
    // With -i, a failed first message ring word stops the command at the tail read.
    host.memory.failReads(kMessages, 4);
    EXPECT_EQ(run("hptl_show", "-i"), selected("FC_1_CMI") + "unable to get tail\n");
    // A counter that cannot be read leaves no driver selected.
    host.memory.failReads(kCounter, 4);
    // The failed counter read prints the read error, and the selection is cleared.
    EXPECT_EQ(run("hptl_driver", "FC_1_CMI"), "hptl_driver -- selecting FC_1_CMI\n" +
                                                  readFailed("&FC_1_CMI!hptlJtraceCounter", kCounter) +
                                                  "hptl -- no driver/instance selected\n");
}

// State and event lookups per thread type, with codes at the edges of each table. Types 0 and 6
// give names for some codes and "BOGUS THREAD" for others.
TEST(HptlNames, TwoLayers) {
    struct Case {
        bool state;
        std::uint8_t code;
        std::uint32_t type;
        const char* name;
    } cases[] = {
        {true, 13, 0, "Glitched"},       {true, 13, 4, "Glitched"},         {false, 17, 9, "Glitched"},
        {true, 0, 1, "CONFUSED"},        {false, 0, 1, "Confused"},         {true, 17, 1, "NOP command"},
        {false, 19, 1, "NOP_Command"},   {true, 122, 1, "ABTX rejected"},   {true, 123, 1, "?? state ??"},
        {false, 48, 1, "ABTX response"}, {false, 49, 1, "?? event ??"},     {true, 16, 2, "?? unknown ??"},
        {false, 18, 2, "unknown"},       {true, 42, 2, "Cancel"},           {false, 40, 2, "TaskMgmt Response"},
        {true, 21, 3, "?? state ??"},    {true, 22, 3, "PLOGI_Expected"},   {true, 75, 3, "PRLO_Rejected"},
        {false, 23, 3, "?? event ??"},   {false, 24, 3, "PLOGI_Expected"},  {false, 42, 3, "PRLO Response"},
        {true, 36, 4, "FCP Abort Complete"}, {false, 29, 4, "FCP Abort Complete"}, {true, 17, 5, "Cold_Start"},
        {true, 18, 5, "?? state ??"},    {true, 28, 5, "Disable Target"},   {false, 34, 5, "Send Primitive"},
        {false, 35, 5, "?? event ??"},   {true, 20, 0, "BOGUS THREAD"},     {true, 20, 6, "BOGUS THREAD"},
        {true, 2, 6, "Idle"},            {false, 18, 0, "BOGUS THREAD"},    {false, 255, 6, "BOGUS THREAD"},
        {true, 255, 1, "?? state ??"},   {true, 15, 3, "Offline"},          {false, 16, 5, "Reset"},
    };
    for (const Case& c : cases) {
        // The flag picks the state table or the event table for the same code and type.
        const char* name = c.state ? brendl::hptl_state_name(c.code, c.type) : brendl::hptl_event_name(c.code, c.type);
        EXPECT_STREQ(name, c.name) << (c.state ? "state " : "event ") << int(c.code) << " type " << c.type;
    }
}

}  // namespace
}  // namespace hptl_test
