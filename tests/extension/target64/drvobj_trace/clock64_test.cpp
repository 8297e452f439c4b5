// !ccrvariables, !clk and !clkevent of the 64-bit-target flavour over the fixture module's
// configuration record and clock queues.
#include "drvobj64_target.h"

#include "framework/walk.h"

#include <gmock/gmock.h>

namespace {

using namespace drvobj64;
using testing::HasSubstr;

// The owner chain is laid out from here: an SPTBL at kOwner, its UPTBL at kOwnerUser, and the name
// text at kOwnerName.
constexpr std::uint64_t kEvents = 0xFFFFF80040000000ULL;
constexpr std::uint64_t kOwner = 0xFFFFF80041000000ULL;
constexpr std::uint64_t kOwnerUser = 0xFFFFF80042000000ULL;
constexpr std::uint64_t kOwnerName = 0xFFFFF80043000000ULL;
// The number of short-timeout bucket heads that SetUp makes empty, one after another from
// short_timeout_list_heads.
constexpr std::uint32_t kBuckets = 128;

class ClockViews64 : public DrvObjViews64 {
protected:
    // Each short bucket and the long, daemon and processed heads point to themselves, so a queue
    // is empty unless a test chains events onto it. Logs are cleared last, so a test sees only its
    // own reads.
    void SetUp() override
    {
        DrvObjViews64::SetUp();
        std::uint32_t size = typeSize("CLK_LIST_HEAD");
        for (std::uint32_t i = 0; i < kBuckets; ++i)
            selfHead(bucket(i));
        (void)size;
        for (const char* head : {"VERIDADOR!long_timeout_list_head", "VERIDADOR!daemon_list_head",
                                 "VERIDADOR!processed_list_head"})
            selfHead(symbol(head));
        rec("SPTBL", kOwner).set("user_ptbl", kOwnerUser);
        rec("UPTBL", kOwnerUser).set("name", kOwnerName);
        host.memory.map(kOwnerName, 0x100);
        host.memory.putText(kOwnerName, "clockOwner");
        host.clearLogs();
    }

    // Heads are packed back to back, so bucket 5 is five CLK_LIST_HEAD sizes past the symbol.
    std::uint64_t bucket(std::uint32_t i) const
    {
        return symbol("VERIDADOR!short_timeout_list_heads") + std::uint64_t{i} * typeSize("CLK_LIST_HEAD");
    }
    std::uint64_t event(std::uint32_t i) const { return kEvents + 0x100 * i; }
    // A head whose next and last both point at itself is an empty queue.
    void selfHead(std::uint64_t head) { rec("CLK_LIST_HEAD", head).set("next_clk_event", head).set("last_clk_event", head); }
    // Events first..first+count-1 chained after head, the last linking to end.
    void chain(std::uint64_t head, std::uint32_t first, std::uint32_t count, std::uint64_t end)
    {
        // The head's last points at the final event of the chain. end may be 0 for a terminated
        // list, the head for a circular one, or an earlier event to make a loop.
        rec("CLK_LIST_HEAD", head).set("next_clk_event", event(first)).set("last_clk_event", event(first + count - 1));
        for (std::uint32_t i = first; i < first + count; ++i)
            rec("CLK_EVENT", event(i))
                .set("links.next_clk_event", i + 1 < first + count ? event(i + 1) : end)
                .set("time", 0x100 + i)
                .set("eventId", 0x70 + i);
    }
    std::string headLine(std::uint64_t head, std::uint64_t next, std::uint64_t last) const
    {
        return printfText("0x%llX, next = %llX, last %llX\n", ull(head), ull(next), ull(last));
    }
    std::string selfLine(std::uint64_t head) const { return headLine(head, head, head); }
    // name defaults to empty for events with no owner. time is passed on its own because !clk can
    // show a value other than the stored one.
    std::string eventLine(std::uint32_t i, std::uint32_t time, const char* name = "") const
    {
        return printfText("CLK 0x%llX ID 0x%x time 0x%x %s\n", ull(event(i)), 0x70 + i, time, name);
    }
    void clockWords(std::uint32_t clock, std::uint32_t index)
    {
        host.memory.put32(symbol("VERIDADOR!the_clock"), clock);
        host.memory.put32(symbol("VERIDADOR!short_timeout_index"), index);
    }
};

// Events are chained on the long queue and the free list. Every short bucket is still self-linked,
// so no Short line appears, only Cur-Short. The free list counts 3 events: its head, event 9, is
// not counted.
TEST_F(ClockViews64, ClkListsEveryQueueWithEmptyBucketsLeftOut)
{
    clockWords(0x1234, 7);
    std::uint64_t longHead = symbol("VERIDADOR!long_timeout_list_head");
    chain(longHead, 0, 3, 0);
    rec("CLK_EVENT", event(1)).set("psptbl", kOwner);
    // A free list of four events: the first serves as the head.
    chain(event(9), 10, 3, 0);
    host.memory.put64(symbol("VERIDADOR!free_list_head"), event(9));
    std::string expected = "the_clock 0x1234\nLong = " + headLine(longHead, event(0), event(2)) +
                           eventLine(0, 0x100) + eventLine(1, 0x101, "clockOwner") + eventLine(2, 0x102) +
                           "next_clk_event NULL\nNum clk events 3\n" +
                           printfText("\nCur-Short %d heads 0x%llX\n", 7, ull(symbol("VERIDADOR!short_timeout_list_heads"))) +
                           "\nDaemon = " + selfLine(symbol("VERIDADOR!daemon_list_head")) + "\nProcessed = " +
                           selfLine(symbol("VERIDADOR!processed_list_head")) + "\nFree List = " +
                           headLine(event(9), event(10), event(12)) + "Num clk events 3\n";
    EXPECT_EQ(testkit::run("clk"), expected);
}

// The stored time is 0, yet 0x3f5 (1013) is expected. That equals the clock of 1000 plus 13, the
// step from index 120 forward to bucket 5 on 128 buckets.
TEST_F(ClockViews64, EventWithoutTimeIsShownAgainstItsBucket)
{
    clockWords(1000, 120);
    chain(bucket(5), 0, 1, bucket(5));
    rec("CLK_EVENT", event(0)).set("time", 0);
    std::string out = testkit::run("clk");
    EXPECT_THAT(out, HasSubstr("Short[5] = " + headLine(bucket(5), event(0), event(0)) + eventLine(0, 0x3f5) +
                               "Num clk events 1\n"));
    // !clkevent shows it against what !clk saw last.
    EXPECT_EQ(testkit::run("clkevent", printfText("0x%llx", ull(event(0)))), eventLine(0, 0x3f5));
}

// With no argument the event address is 0, so the first field read, psptbl, fails at 0.
TEST_F(ClockViews64, ClkEventWithoutArgumentReportsTheOwnerField)
{
    EXPECT_EQ(testkit::run("clkevent"), "Err reading CLK_EVENT field:psptbl at 0\n");
}

// The last event links back to event 0 and not to the head. The walk stops when it revisits event
// 0, still reports a count of 2, and the listing goes on to Cur-Short.
TEST_F(ClockViews64, ALoopingListStopsWhereItComesBackWithItsCount)
{
    clockWords(1, 0);
    std::uint64_t longHead = symbol("VERIDADOR!long_timeout_list_head");
    chain(longHead, 0, 2, event(0));  // never comes back to its head
    std::string out = testkit::run("clk");
    EXPECT_THAT(out, HasSubstr(eventLine(1, 0x101) +
                               printfText("List walk stopped: 0x%llx was already visited.\n", ull(event(0))) +
                               "Num clk events 2\n\nCur-Short "));
}

// All 21 words are set, but only 19 are printed. Words 4 and 18 (values 104 and 118) never appear,
// and the labels are not in index order.
TEST_F(ClockViews64, CcrVariablesPrintsNineteenWordsInLabelOrder)
{
    testkit::RecordBuilder ccr = target->global("VERIDADOR!CoreConfigRuntime_Global", "CORE_CONFIG_RUNTIME");
    for (std::uint32_t w = 0; w < 21; ++w)
        ccr.set("values[" + std::to_string(w) + "]", 100 + w);
    // 0xFFFFFFFF prints as -1, so the words are shown as signed.
    ccr.set("values[7]", 0xFFFFFFFF);
    std::string expected = "Auth Max Authentication Recs = 114: \nCmiPort Count Per SP = 101: \n"
                           "FEPort Count Per SP = 105: \nLegacy FEPort Count Per SP = 106: \n"
                           "Max Connect Log Filter Entries = 116: \nMax Connect Log Records Per SP = 115: \n"
                           "Max Far Shadow Luns = 102: \nMax Host Entries = 108: \nMax Host Lun Number = 117: \n"
                           "Max Initiator Entries = 109: \nMax ITNexus Entries PerSP = 110: \n"
                           "Max Login Session Entries Per Port = 113: \nMax Snap Lus = 103: \n"
                           "Max UserDefined Sgs Per SP = 111: \nMax User Login Session Entries Per SP = 112: \n"
                           "Platform Max Wc Size = 119: \nPlatform Max Be Count = 100: \nPlatform Fru Count = 120: \n"
                           "Platform Host Accessible Dravel Luns = -1: \n";
    EXPECT_EQ(testkit::run("ccrvariables"), expected);
}

}  // namespace
