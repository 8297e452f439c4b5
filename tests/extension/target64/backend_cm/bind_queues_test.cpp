// The bind driver's request views of a 64-bit target over a module of their records: the BD_TS of
// one unit or every unit on its active queue, the shared pending queues (filtered by the BD_TS's
// unit) and the zero-map pages' callback queues, each unit's header once; one BD_TS or its chain
// from the root; the freed BD_TS with their filters and options, and the freed sub-BD_TS; counts,
// cycles and a break. Each BD_TS is expected as the chain printer shows it.
#include "bind_clean_target.h"

#include "target64/backend_cm/bd_views64.h"
#include "target64/lu_raid/bd_requests64.h"

#include <string>

namespace {

namespace t64 = brendl::t64;

// kBdts sits 0x800000 past kRecords, above the BIND_DRIVER_DB of the units used here, which lie
// 0x10000 apart.
constexpr std::uint64_t kBdts = kRecords + 0x800000;  // BD_TS records, 0x1000 apart

class BindQueues : public BindClean {
protected:
    // For example, at(2) is kRecords + 0x802000.
    static std::uint64_t at(int i) { return kBdts + 0x1000ull * i; }
    // The expected text of one BD_TS comes from the library's own chain printer, so the queue
    // views are checked against it rather than against a fixed string.
    std::string chain(std::uint64_t bdts)
    {
        return printed([&] { t64::bd_print_bdts_chain(bdts, 0); });
    }
    std::string header(std::uint32_t unit, std::uint32_t group)
    {
        // For unit 5 in group 3 this gives a newline, the BIND_DRIVER_DB address, then "unit: 0x5
        // group: 0x3".
        return "\nBIND DRIVER DB " + hex(bddbAt(unit)) + " unit: 0x" + hex(unit) + " group: 0x" + hex(group) + "\n";
    }
    static std::string queueLine(const char* label, std::uint64_t head, std::uint64_t tail, std::uint32_t count)
    {
        return std::string(label) + "head:0x" + hex(head) + " tail:0x" + hex(tail) + " count:0x" + hex(count) + "\n";
    }
    void queue(testkit::RecordBuilder record, const std::string& field, std::uint64_t head, std::uint64_t tail,
               std::uint32_t count)
    {
        // Head, tail and count are set on one record, so a test can give a queue a count that
        // disagrees with its links.
        record.set(field + ".head", head).set(field + ".tail", tail).set(field + ".count", count);
    }
    // A freed BD_TS linked to previous, its IORB's LBA and request id.
    void freed(int i, int previous, std::uint64_t lba, std::uint64_t request)
    {
        // A negative previous leaves prev_ptr at 0; every freed BD_TS belongs to unit 1 with the
        // default kind.
        bdts(at(i), 1).set("common.prev_ptr", previous < 0 ? 0 : at(previous)).set("iorb.lba", lba)
            .set("iorb.request_id", request);
    }
};

TEST_F(BindQueues, IdleUnitPrintsNothing)
{
    bddb(5, 3);
    EXPECT_EQ(run("bd_ios", "5"), "");
    // With no argument every opened unit is viewed, and the idle unit 5 still prints nothing.
    EXPECT_EQ(run("bd_ios"), "");
    EXPECT_EQ(run("bd_ios", "4"), "The unit 0x4 has not been opened.\n");
    // 0n4134 is decimal 4134, which the message shows as 0x1026.
    EXPECT_EQ(run("bd_ios", "0n4134"), "The unit 0x1026 has not been opened.\n");
}

// The pending queues hold every unit's BD_TS; a unit's view shows its own, under the whole queue's line.
TEST_F(BindQueues, SharedPendingQueueFilteredByUnit)
{
    bddb(5, 3);
    bddb(7, 4);
    bdts(at(0), 5, at(1));
    bdts(at(1), 7, at(2), 0x400000);
    bdts(at(2), 5, 0);
    // The chain runs at(0), at(1), at(2) with units 5, 7, 5, and the queue's count of 3 covers all
    // three.
    queue(gb(), "pending_memory_bdts_q", at(0), at(2), 3);
    const std::string line = queueLine("Pending memory q: ", at(0), at(2), 3);
    // Unit 5 sees at(0) and at(2), yet the queue line shows the whole queue's head, tail and
    // count.
    const std::string unit5 = header(5, 3) + line + chain(at(0)) + chain(at(2));
    const std::string unit7 = header(7, 4) + line + chain(at(1));
    EXPECT_EQ(run("bd_ios", "5"), unit5);
    EXPECT_EQ(run("bd_ios", "7"), unit7);
    // Without an argument the units follow in the order 5, then 7.
    EXPECT_EQ(run("bd_ios"), unit5 + unit7);
}

// Three queues of one unit: the header once, each queue's line before its first BD_TS; a record of
// another kind is named and passed over.
TEST_F(BindQueues, UnitHeaderOncePerUnit)
{
    // The zero map table's entry 0 is null and entry 1 is kPage, so the page queue is labelled "ZM
    // Page[1]".
    constexpr std::uint64_t kTable = kRecords + 0x700000, kPage = kRecords + 0x710000;
    testkit::RecordBuilder unit = bddb(5, 3);
    unit.set("zero_map_table", kTable).set("zero_map_table_size", 2);
    host.memory.put64(kTable, 0);
    host.memory.put64(kTable + 8, kPage);
    // This RAID_COMMON at the head of the active queue has flags 0x100000 and links on to at(0);
    // its complaint is printed even before the unit header.
    target->record("RAID_COMMON", at(9)).set("flags", 0x100000).set("next_ptr", at(0));
    bdts(at(0), 5, 0);
    queue(unit, "active_bdts_q", at(9), at(0), 2);
    bdts(at(1), 5, 0);
    queue(gb(), "pending_zero_fill_q", at(1), at(1), 1);
    // at(2) belongs to unit 9 yet appears under unit 5, so the page's callback queue is shown as
    // it stands, without the unit filter.
    bdts(at(2), 9, 0);
    queue(target->record("BD_ZM_PAGE", kPage), "callback_q", at(2), at(2), 1);
    EXPECT_EQ(run("bd_ios", "5"), "Unexpected RAID COMMON type 0x100000\n" + header(5, 3) +
                                      queueLine("Active q: ", at(9), at(0), 2) + chain(at(0)) +
                                      queueLine("Pending zero fill q: ", at(1), at(1), 1) + chain(at(1)) +
                                      queueLine("ZM Page[1] q: ", at(2), at(2), 1) + chain(at(2)));
}

TEST_F(BindQueues, QueueWalksStopAtCountCycleAndBreak)
{
    testkit::RecordBuilder unit = bddb(5, 3);
    bdts(at(0), 5, at(1));
    bdts(at(1), 5, at(0));
    // at(0) and at(1) point at each other; a count of 1 stops the walk after at(0).
    queue(unit, "active_bdts_q", at(0), at(1), 1);
    const std::string a = chain(at(0)), b = chain(at(1));
    EXPECT_EQ(run("bd_ios", "5"), header(5, 3) + queueLine("Active q: ", at(0), at(1), 1) + a) << "count 1";
    // With count 3 the walk prints both records and then stops when it comes back to at(0).
    queue(unit, "active_bdts_q", at(0), at(1), 3);
    EXPECT_EQ(run("bd_ios", "5"), header(5, 3) + queueLine("Active q: ", at(0), at(1), 3) + a + b + "List walk stopped: 0x" +
                                      hex(at(0)) + " was already visited.\n")
        << "count 3";
    queue(unit, "active_bdts_q", at(0), at(1), 0xFFFFFFFF);
    // A step limit of 1 ends the walk after the first record, whatever the count.
    brendl::walkStepLimit = 1;
    EXPECT_EQ(run("bd_ios", "5"), header(5, 3) + queueLine("Active q: ", at(0), at(1), 0xFFFFFFFF) + a +
                                      "List walk stopped after 1 elements.\n");
    brendl::walkStepLimit = 100000;
    bddb(7, 4);
    queue(target->record("BIND_DRIVER_DB", bddbAt(7)), "active_bdts_q", at(1), at(1), 1);
    host.clearLogs();
    host.breakAfterPolls(1);
    // No clearLogs comes between setting the break and running the command; the break after one
    // poll leaves unit 7's queue unprinted.
    EXPECT_EQ(testkit::run("bd_ios"), header(5, 3) + queueLine("Active q: ", at(0), at(1), 0xFFFFFFFF) + a)
        << "a break ends every walk of the command";
}

TEST_F(BindQueues, RootClimbsAtMostThreeParents)
{
    // at(0) .. at(4), each the parent of the one before.
    for (int i = 0; i < 5; ++i)
        bdts(at(i), 1, 0, 0x400000).set("common.parent_ptr", i < 4 ? at(i + 1) : 0);
    bdts(at(6), 1).set("common.parent_ptr", at(7));
    bdts(at(7), 1);
    // A record of another kind with a parent stays where it is.
    target->record("RAID_COMMON", at(8)).set("flags", 0x100000).set("parent_ptr", at(0));
    struct Case {
        const char* what;
        std::uint64_t from, root;
    };
    const Case cases[] = {
        {"three climbs, however far the chain goes", at(0), at(3)},
        {"up to a record without parent", at(3), at(4)},
        {"no parent", at(4), at(4)},
        {"a BD_TS climbs to its parent", at(6), at(7)},
        {"a record of another kind stays", at(8), at(8)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(printed([&] { EXPECT_EQ(t64::bd_find_root_bdts(c.from), c.root) << c.what; }), "") << c.what;
    // With -root the chain is printed from at(3), the root found from at(0).
    EXPECT_EQ(run("bd_bdts", "-root " + hex(at(0))), chain(at(3)));
    EXPECT_EQ(run("bd_bdts", hex(at(0))), chain(at(0)));
    // With the flags read at at(6) failing, the search returns all bits set and names the failed
    // field.
    host.memory.failReads(at(6), 4);
    EXPECT_EQ(printed([&] { EXPECT_EQ(t64::bd_find_root_bdts(at(6)), ~0ull); }),
              "Err reading RAID_COMMON field:flags at " + hex(at(6)) + "\n");
}

TEST_F(BindQueues, BdtsArguments)
{
    EXPECT_EQ(run("bd_bdts"), "Address of BDTS must be specified.\n");
    EXPECT_EQ(run("bd_bdts", "0"), "Invalid BDTS address provided.\n");
    // The root search reads the parent of address 0 all the same.
    EXPECT_EQ(run("bd_bdts", "-root 0"), "Error:Failed to Read address from 0x" + hex(offsetOf("RAID_COMMON", "parent_ptr")) +
                                             " for RAID_COMMON\nInvalid BDTS address provided.\n");
}

TEST_F(BindQueues, FreedBdtsFilters)
{
    freed(2, 1, 0x100, 0x22);
    freed(1, 0, 0x200, 0x22);
    freed(0, -1, 0x100, 0x11);
    // Only the tail and count are set, and the walk follows prev_ptr from the tail, so the records
    // come out as at(2), at(1), at(0).
    gb().set("bdts_pair_q.tail", at(2)).set("bdts_pair_q.count", 3);
    const std::string c0 = chain(at(0)), c1 = chain(at(1)), c2 = chain(at(2));
    const std::string lbaLine = "Only printing requests for lba 0x100\n";
    const std::string ridLine = "Only printing requests with request ID 0x22\n";
    const std::string supported = "   -lba <LBA>\n   -rid <Request ID>\n";
    struct Case {
        const char* args;
        std::string want;
    };
    const Case cases[] = {
        {"", c2 + c1 + c0},
        {"-lba 0x100", lbaLine + c2 + c0},
        {"-rid 0x22", ridLine + c2 + c1},
        {"-lba 0x100 -rid 0x22", lbaLine + ridLine + c2},
        {"-rid 0x22 -lba 0x200", ridLine + "Only printing requests for lba 0x200\n" + c1},
        {"-lba 0x100 -foo 5", lbaLine + "Invalid argument --foo 5.  Supported arguments are:\n" + supported},
        {"-lba", "Invalid argument --lba .  Supported arguments are:\n" + supported},
        {"-lba 0x100 -rid", lbaLine + "Invalid argument --rid .  Supported arguments are:\n" + supported},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run("bd_freed_bdts", c.args), c.want) << c.args;
}

TEST_F(BindQueues, FreedMatchTakesBothFilters)
{
    struct Case {
        std::uint64_t lba, id, lbaFilter;
        std::uint32_t idFilter;
        bool want;
    };
    // ~0 as the LBA filter and 0xFFFFFFFF as the id filter match anything; id 0x100000006 fails
    // the filter 6, so the id is not cut to 32 bits.
    const Case cases[] = {
        {5, 6, ~0ull, 0xFFFFFFFF, true},      {5, 6, 5, 0xFFFFFFFF, true}, {5, 6, 4, 0xFFFFFFFF, false},
        {5, 6, ~0ull, 6, true},                {5, 6, ~0ull, 7, false},     {5, 0x100000006ull, ~0ull, 6, false},
        {5, 6, 5, 6, true},                    {5, 6, 5, 7, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(t64::bd_freed_bdts_match(c.lba, c.id, c.lbaFilter, c.idFilter), c.want)
            << c.lba << " " << c.id << " " << c.lbaFilter << " " << c.idFilter;
}

TEST_F(BindQueues, FreedQueuesStopAtCycleAndBreak)
{
    freed(0, 1, 0x100, 1);
    freed(1, 0, 0x100, 1);
    gb().set("bdts_pair_q.tail", at(1)).set("bdts_pair_q.count", 0xFFFFFFFF);
    // The sub-BD_TS queue shares the cyclic pair but has count 2, so it ends before the cycle is
    // found.
    gb().set("available_sub_bdts_q.tail", at(1)).set("available_sub_bdts_q.count", 2);
    const std::string c0 = chain(at(0)), c1 = chain(at(1));
    EXPECT_EQ(run("bd_freed_sub_bdts"), c1 + c0);
    EXPECT_EQ(run("bd_freed_bdts"), c1 + c0 + "List walk stopped: 0x" + hex(at(1)) + " was already visited.\n");
    brendl::walkStepLimit = 2;
    EXPECT_EQ(run("bd_freed_bdts"), c1 + c0 + "List walk stopped after 2 elements.\n");
    // The step limit is counted per command, so the count-2 queue prints both records with no stop
    // message.
    EXPECT_EQ(run("bd_freed_sub_bdts"), c1 + c0) << "each command its own budget";
    brendl::walkStepLimit = 100000;
    host.clearLogs();
    // The break after two polls ends the walk after both records, with no stop message.
    host.breakAfterPolls(2);
    EXPECT_EQ(testkit::run("bd_freed_bdts"), c1 + c0);
    gb().set("bdts_pair_q.count", 0);
    // A count of 0 prints nothing even though the tail is still set.
    EXPECT_EQ(run("bd_freed_bdts"), "");
}

}  // namespace
