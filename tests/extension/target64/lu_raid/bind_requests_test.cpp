// The bind driver's request records of a 64-bit target over a module of its records: a unit's
// BIND_DRIVER_DB through the global block's table (the stride of a pointer, the last unit, one past
// it), the searches for the BD_TS of a request on the unit's active queue, the four pending queues
// and the zero-map pages (the queue names, first and last match, counts against links, a cyclic
// queue, a break), the BD_TS printer (every line, locks, IORB and record failures, algorithms out
// of the table, deep levels) and chains of up to four BD_TS; and the device table's readers.
#include "request_target.h"

#include "framework/load_init.h"
#include "framework/walk.h"
#include "target64/lu_raid/bd_requests64.h"
#include "target64/lu_raid/rgdb64.h"

namespace {

constexpr std::uint64_t kRequest = 0xFFFFF80026000040ull;  // the upper request searched for

class BindRecords : public LunRecords {
protected:
    void SetUp() override
    {
        LunRecords::SetUp();
        host.memory.put64(target->symbol("VERIDADOR!bind_driver_gb_ptr"), target->symbol("VERIDADOR!bind_driver_gb"));
        gb().set("signature", 0xFFFFFFFF);
        host.clearLogs();
    }
    void TearDown() override
    {
        brendl::walkStepLimit = 100000;
        LunRecords::TearDown();
    }

    std::uint64_t offsetOf(const char* type, const char* field) const
    {
        return target->module("veridador").place(type, field).offset;
    }
    testkit::RecordBuilder gb() { return target->global("VERIDADOR!bind_driver_gb", "BIND_DRIVER_GB"); }
    testkit::RecordBuilder bddb(std::uint32_t unit, std::uint64_t at)
    {
        gb().set("open_bddb_ptr[" + std::to_string(unit) + "]", at);
        testkit::RecordBuilder r = target->record("BIND_DRIVER_DB", at);
        r.set("signature", 0xFFFFFFFF).set("unit", unit);
        return r;
    }
    // A BD_TS of the kind bits given, linked to next, carrying request.
    testkit::RecordBuilder bdts(std::uint64_t at, std::uint64_t request, std::uint64_t next = 0,
                                std::uint32_t kind = 0x200000)
    {
        testkit::RecordBuilder r = target->record("BD_TS", at);
        r.set("common.flags", kind).set("common.next_ptr", next).set("iorb.request_id", request);
        return r;
    }
    // BD_TS at base + 0x400 i linked by links (-1: a null link), carrying requests.
    std::vector<std::uint64_t> chain(std::uint64_t base, const std::vector<int>& links,
                                     const std::vector<std::uint64_t>& requests)
    {
        std::vector<std::uint64_t> at;
        for (std::size_t i = 0; i < links.size(); ++i)
            at.push_back(base + 0x400 * i);
        for (std::size_t i = 0; i < links.size(); ++i)
            bdts(at[i], requests[i], links[i] < 0 ? 0 : at[links[i]]);
        return at;
    }
    void pendingQueues(const std::string& field = "", std::uint64_t head = 0, std::uint32_t count = 0)
    {
        for (const char* q : {"pending_sub_bdts_q", "pending_memory_bdts_q", "pending_user_buffer_q", "pending_zero_fill_q"})
            gb().set(std::string(q) + ".head", q == field ? head : 0).set(std::string(q) + ".count", q == field ? count : 0);
    }
};

// The table holds one pointer a unit: units 1 and 2 read their own entries, the last unit its
// own, and one past the table reads nothing.
TEST_F(BindRecords, UnitBddbFromTheGlobalBlock)
{
    bddb(1, kRecords + 0x1000);
    bddb(2, kRecords + 0x2000);
    bddb(4133, kRecords + 0x3000);
    struct Case {
        std::uint32_t unit;
        std::uint64_t want;
    };
    const Case cases[] = {{1, kRecords + 0x1000}, {2, kRecords + 0x2000}, {3, 0}, {4133, kRecords + 0x3000}, {0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(t64::bd_bddb_ptr(c.unit), c.want) << c.unit;
    host.clearLogs();
    EXPECT_EQ(t64::bd_bddb_ptr(4134), 0u);
    EXPECT_EQ(t64::bd_bddb_ptr(0xFFFFFFFF), 0u);
    EXPECT_TRUE(host.reads.empty()) << "a unit past the table reads nothing";
    EXPECT_EQ(host.output, "");
}

TEST_F(BindRecords, UnreadableGlobalBlockGivesNoBddb)
{
    host.memory.put64(target->symbol("VERIDADOR!bind_driver_gb_ptr"), kUnmapped);
    EXPECT_EQ(printed([] { EXPECT_EQ(t64::bd_bddb_ptr(1), 0u); }),
              "Error:Failed to Read address from 0x" + hex(kUnmapped + offsetOf("BIND_DRIVER_GB", "open_bddb_ptr") + 8) +
                  " for BIND_DRIVER_GB\n");
}

// One queue: the first carrier from the head, at most count records, a null link, a cycle.
TEST_F(BindRecords, SearchOneQueue)
{
    struct Case {
        const char* what;
        std::vector<int> links;
        std::vector<std::uint64_t> requests;
        std::uint32_t count;
        int found;  // index of the record found, -1 none
    };
    const Case cases[] = {
        {"head carries it", {1, -1}, {kRequest, 0}, 2, 0},
        {"the one nearer the head of two", {1, 2, -1}, {0, kRequest, kRequest}, 3, 1},
        {"count 0 with a head", {-1}, {kRequest}, 0, -1},
        {"count stops before the carrier", {1, 2, -1}, {0, 0, kRequest}, 2, -1},
        {"links end before the count", {1, -1, -1}, {0, 0, kRequest}, 5, -1},
        {"a cycle stops where it comes back", {1, 0}, {0, 1}, 7, -1},
        {"a cycle stops after count records", {1, 0}, {0, 1}, 2, -1},
        {"no carrier", {1, -1}, {1, 2}, 2, -1},
    };
    for (const Case& c : cases) {
        const std::uint64_t base = kRecords + 0x10000 * (&c - cases);
        const std::vector<std::uint64_t> at = chain(base, c.links, c.requests);
        const std::uint64_t queue = base + 0x8000;
        target->record("RAID_COMMON_QUEUE", queue).set("head", at[0]).set("count", c.count).set("spare", 0xFFFFFFFF);
        host.clearLogs();
        std::uint64_t found = 0;
        brendl::clearAbort();
        brendl::startCommandWalks();
        t64::bd_find_bdts_in_queue(queue, kRequest, &found);
        EXPECT_EQ(found, c.found < 0 ? 0 : at[c.found]) << c.what;
        const bool comesBack = c.links.back() >= 0 && c.count > c.links.size();
        EXPECT_EQ(host.output, comesBack ? "List walk stopped: 0x" + hex(at[0]) + " was already visited.\n" : "") << c.what;
    }
}

// A cycle whose count never runs out stops where it comes back, or at the command's walk budget.
TEST_F(BindRecords, CyclicQueueStopsWithTheWalkMessage)
{
    const std::vector<std::uint64_t> at = chain(kRecords, {1, 0}, {0, 0});
    bddb(1, kRecords + 0x8000).set("active_bdts_q.head", at[0]).set("active_bdts_q.count", 0xFFFFFFFF);
    pendingQueues();
    std::uint64_t found = 0;
    const char* name = "x";
    EXPECT_EQ(printed([&] { t64::bd_find_bdts_for_request(kRecords + 0x8000, kRequest, &found, &name); }),
              "List walk stopped: 0x" + hex(at[0]) + " was already visited.\n");
    EXPECT_EQ(found, 0u);
    EXPECT_EQ(name, nullptr);
    brendl::walkStepLimit = 1;
    EXPECT_EQ(printed([&] { t64::bd_find_bdts_for_request(kRecords + 0x8000, kRequest, &found, &name); }),
              "List walk stopped after 1 elements.\n");
    EXPECT_EQ(found, 0u);
    EXPECT_EQ(name, nullptr);
}

// Where the carrier lies gives the queue's name; the active queue is searched first, then the
// pending queues in order, then the zero-map pages.
TEST_F(BindRecords, SearchNamesTheQueue)
{
    struct Case {
        const char* where;  // a pending queue's field, "active", "page N" or "" (nowhere)
        const char* name;
    };
    const Case cases[] = {
        {"active", "active"},
        {"pending_sub_bdts_q", "pending sub-bdts"},
        {"pending_memory_bdts_q", "pending memory bdts"},
        {"pending_user_buffer_q", "pending user buffer"},
        {"pending_zero_fill_q", "pending zero fill"},
        {"page 0", "map"},
        {"page 2", "map"},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        const std::uint64_t base = kRecords + 0x100000 * (&c - cases);
        const std::string where = c.where;
        // One non-carrier ahead of the carrier on the queue that holds it.
        const std::vector<std::uint64_t> at = chain(base, {1, -1}, {kRequest + 8, kRequest});
        const std::uint64_t db = base + 0x10000, table = base + 0x20000;
        testkit::RecordBuilder r = bddb(7, db);
        r.set("active_bdts_q.head", where == "active" ? at[0] : 0).set("active_bdts_q.count", where == "active" ? 2 : 0);
        pendingQueues(where, at[0], 2);
        // Three pages, the middle one null.
        r.set("zero_map_table", table).set("zero_map_table_size", 3);
        host.memory.put64(table, base + 0x30000);
        host.memory.put64(table + 8, 0);
        host.memory.put64(table + 16, base + 0x31000);
        for (std::uint32_t p : {0u, 2u}) {
            const bool holds = where == "page " + std::to_string(p);
            target->record("BD_ZM_PAGE", base + 0x30000 + 0x1000 * (p / 2))
                .set("page", p).set("callback_q.head", holds ? at[0] : 0).set("callback_q.count", holds ? 2 : 0);
        }
        std::uint64_t found = 0;
        const char* name = "x";
        EXPECT_EQ(printed([&] { t64::bd_find_bdts_for_request(db, kRequest, &found, &name); }), "") << c.where;
        EXPECT_EQ(found, c.name ? at[1] : 0) << c.where;
        if (c.name)
            EXPECT_STREQ(name, c.name) << c.where;
        else
            EXPECT_EQ(name, nullptr);
        EXPECT_EQ(t64::bd_bddb_ptr(7), db);
    }
}

// Every page is searched: a request waiting on two pages is found on the later one; a unit
// without a zero-map table searches no page.
TEST_F(BindRecords, ZeroMapPages)
{
    const std::vector<std::uint64_t> first = chain(kRecords, {-1}, {kRequest});
    const std::vector<std::uint64_t> later = chain(kRecords + 0x1000, {-1}, {kRequest});
    const std::uint64_t db = kRecords + 0x10000, table = kRecords + 0x20000;
    testkit::RecordBuilder r = bddb(2, db);
    r.set("zero_map_table", table).set("zero_map_table_size", 2);
    host.memory.put64(table, kRecords + 0x30000);
    host.memory.put64(table + 8, kRecords + 0x31000);
    target->record("BD_ZM_PAGE", kRecords + 0x30000).set("callback_q.head", first[0]).set("callback_q.count", 1);
    target->record("BD_ZM_PAGE", kRecords + 0x31000).set("callback_q.head", later[0]).set("callback_q.count", 1);
    std::uint64_t found = 0;
    t64::bd_find_bdts_in_zero_map(db, kRequest, &found);
    EXPECT_EQ(found, later[0]);
    r.set("zero_map_table", 0);
    found = 0;
    host.clearLogs();
    t64::bd_find_bdts_in_zero_map(db, kRequest, &found);
    EXPECT_EQ(found, 0u);
    EXPECT_EQ(host.output, "");
}

// A page count of the target's own draws on the walk budget.
TEST_F(BindRecords, ZeroMapPageCountIsBounded)
{
    const std::uint64_t db = kRecords + 0x10000, table = kRecords + 0x20000;
    bddb(2, db).set("zero_map_table", table).set("zero_map_table_size", 0xFFFFFFFF);
    host.memory.map(table, 0x1000);
    brendl::walkStepLimit = 10;
    std::uint64_t found = 0;
    EXPECT_EQ(printed([&] { t64::bd_find_bdts_in_zero_map(db, kRequest, &found); }),
              "List walk stopped after 10 elements.\n");
}

// A break on the active queue ends that walk; the flag stays set, so the pending queues and pages
// after it stop at once and nothing is found.
TEST_F(BindRecords, BreakMidWalkEndsTheSearch)
{
    const std::vector<std::uint64_t> active = chain(kRecords, {1, 2, -1}, {0, 0, 0});
    const std::vector<std::uint64_t> pending = chain(kRecords + 0x1000, {-1}, {kRequest});
    const std::uint64_t db = kRecords + 0x10000;
    bddb(3, db).set("active_bdts_q.head", active[0]).set("active_bdts_q.count", 3);
    pendingQueues("pending_sub_bdts_q", pending[0], 1);
    std::uint64_t found = 0;
    const char* name = "x";
    EXPECT_EQ(printed([&] {
                  host.breakAfterPolls(1);
                  t64::bd_find_bdts_for_request(db, kRequest, &found, &name);
              }),
              "");
    EXPECT_TRUE(brendl::abortRequested());
    EXPECT_EQ(found, 0u);
    EXPECT_EQ(name, nullptr);
}

TEST_F(BindRecords, SearchFailures)
{
    const std::uint64_t db = kRecords + 0x10000;
    const std::vector<std::uint64_t> active = chain(kRecords, {1, -1}, {0, kRequest});
    bddb(3, db).set("active_bdts_q.head", active[0]).set("active_bdts_q.count", 2);
    // The record after the head cannot be read: that queue ends, the next searchers go on.
    target->record("BD_TS", active[0]).set("common.next_ptr", kUnmapped);
    pendingQueues();
    std::uint64_t found = 0;
    const char* name = "x";
    EXPECT_EQ(printed([&] { t64::bd_find_bdts_for_request(db, kRequest, &found, &name); }),
              "Err reading IORB field:request_id at " + hex(kUnmapped + offsetOf("BD_TS", "iorb")) + "\n");
    EXPECT_EQ(found, 0u);
    EXPECT_EQ(printed([&] { t64::bd_find_bdts_in_queue(kUnmapped, kRequest, &found); }),
              "Err reading RAID_COMMON_QUEUE field:count at " + hex(kUnmapped) + "\n");
    EXPECT_EQ(printed([&] { t64::bd_find_bdts_in_zero_map(kUnmapped, kRequest, &found); }),
              "Err reading BIND_DRIVER_DB field:zero_map_table at " + hex(kUnmapped) + "\n");
}

TEST_F(BindRecords, BddbGroup)
{
    bddb(4, kRecords).set("group", 0x2A);
    std::uint32_t group = 7;
    EXPECT_TRUE(t64::bd_bddb_group(kRecords, &group));
    EXPECT_EQ(group, 0x2Au);
    group = 7;
    EXPECT_EQ(printed([&] { EXPECT_FALSE(t64::bd_bddb_group(kUnmapped, &group)); }),
              "Err reading BIND_DRIVER_DB field:group at " + hex(kUnmapped) + "\n");
    EXPECT_EQ(group, 7u) << "a failed read keeps the caller's group";
}

// A BD_TS with every line: its sender named from the device table, its three locks, its age and a
// history of three named states.
TEST_F(BindRecords, WholeBdts)
{
    const std::uint64_t at = kRecords, locks = kRecords + 0x1000;
    brendl::cachedTickCount = 0x200000000ull;
    brendl::cachedMaxIncrement = 156250;
    device(0x21, 0x4037, "pipe.sfe");
    for (int i = 0; i < 3; ++i)
        target->record("LOCK_REQUEST", locks + 0x100 * i)
            .set("start", 0x100000000ull + i).set("mid_end", 0x10 + i).set("mid_start", 0x20 + i).set("end", 0x30 + i);
    bdts(at, 0xFFFFF80026000040ull)
        .set("algorithm", 4).set("common.state", kStates + 0x300).set("unit", 5).set("group", 2).set("error", 0x17)
        .set("sub_bdts", 0xFFFFF80021234567ull).set("start_lba", 0x123456789ull).set("current_lba", 0x1000)
        .set("xfer_count", 0x80).set("xfer_remaining", 0x40).set("blocks_transferred", 0x40)
        .set("flags", 0x40003).set("lock_p", locks).set("user_data_lock_p", locks + 0x100)
        .set("zero_map_lock_p", locks + 0x200).set("iorb.opcode", 0x28).set("iorb.flags", 0x11)
        .set("iorb.lba", 0x123456789ull).set("iorb.blocks", 0x80).set("iorb.buffer", 0xFFFFF80027000000ull)
        .set("iorb.sender_id", 0x21).set("time_stamp.ticks", 0x200000000ull - 640).set("time_stamp.sequence", 9)
        .set("state_log.index", 3).set("state_log.log[0].state", kStates + 0x100)
        .set("state_log.log[1].state", kStates + 0x200).set("state_log.log[2].state", kStates + 0x500);
    const std::string p = "    ", q = p + "     ";
    EXPECT_EQ(printed([&] { EXPECT_TRUE(t64::bd_print_bdts(at, 2)); }),
              "algorithm:WRITE state:" + stateName(3) + "\n" +
              q + "unit:0x5 group:0x2 err:0x17 sub-bdts:0x21234567\n" +
              q + "start_lba:0x23456789 cur_lba:0x1000 count:0x80 rem:0x40 xferred:0x40\n" +
              q + "flags:0x40003\n" +
              blanks(15) + "BD_TS_FLAG_ZERO_MAP_LOCK_HELD\n" +
              blanks(15) + "BD_TS_FLAG_WAIT_LOCK\n" +
              blanks(15) + "BD_TS_FLAG_BDDB_BDTS_IN_USE\n" +
              q + "LOCK:0x" + hex(locks) + " start:0x0 midend:0x10 midstart:0x20 end:0x30 \n" +
              q + "UDATA LOCK:0x" + hex(locks + 0x100) + " start:0x1 midend:0x11 midstart:0x21 end:0x31 \n" +
              q + "ZM LOCK:0x" + hex(locks + 0x200) + " start:0x2 midend:0x12 midstart:0x22 end:0x32 \n" +
              q + "IORB: op:0x28 fl:0x11 lba:0x123456789 blks:0x80 buffer:0x27000000\n" +
              q + "      req_id:0x26000040 sender vid:0x21 name:pipe.sfe\n" +
              q + "TIMING:  DeltaSeconds: 10 DeltaTicks: 640\n" +
              q + "History: [0]:" + stateName(5) + " [1]:" + stateName(2) + " [2]:" + stateName(1) + " \n");
}

// Lines of a BD_TS whose other fields are 0, at level, after its first line.
std::string plainBdts(std::uint32_t level, std::uint64_t sub, const std::string& algorithm = "NEW ZOD")
{
    const std::string q = indent(level) + "     ";
    return "algorithm:" + algorithm + " state:\n" + q + "unit:0x0 group:0x0 err:0x0 sub-bdts:0x" + hex(sub & 0xFFFFFFFF) +
           "\n" + q + "start_lba:0x0 cur_lba:0x0 count:0x0 rem:0x0 xferred:0x0\n" + q + "flags:0x0\n" + q +
           "IORB: op:0x0 fl:0x0 lba:0x0 blks:0x0 buffer:0x0\n" + q + "      req_id:0x0 sender vid:0x0\n" + q +
           "TIMING: \n" + q + "History: \n";
}

TEST_F(BindRecords, AlgorithmNames)
{
    struct Case {
        std::int32_t algorithm;
        const char* name;
    };
    const Case cases[] = {{0, "NEW ZOD"}, {9, "REMAP"}, {26, "STORE_ZM_ERROR"}, {27, "INVALID"}, {-1, "INVALID"}};
    for (const Case& c : cases) {
        target->record("BD_TS", kRecords).set("algorithm", static_cast<std::uint32_t>(c.algorithm));
        EXPECT_EQ(printed([] { t64::bd_print_bdts(kRecords, 0); }), plainBdts(0, 0, c.name)) << c.algorithm;
    }
}

// From level 20 on no indentation is printed: flag names stand 11 blanks in, the history 5.
TEST_F(BindRecords, DeepLevelKeepsOnlyTheFixedBlanks)
{
    target->record("BD_TS", kRecords).set("flags", 0x80000001).set("state_log.log[3].state", kStates);
    const std::string q = "     ";
    EXPECT_EQ(printed([] { t64::bd_print_bdts(kRecords, 20); }),
              "algorithm:NEW ZOD state:\n" + q + "unit:0x0 group:0x0 err:0x0 sub-bdts:0x0\n" + q +
                  "start_lba:0x0 cur_lba:0x0 count:0x0 rem:0x0 xferred:0x0\n" + q + "flags:0x80000001\n" + blanks(11) +
                  "Unknown BDTS flag\n" + blanks(11) + "BD_TS_FLAG_BDDB_BDTS_IN_USE\n" + q +
                  "IORB: op:0x0 fl:0x0 lba:0x0 blks:0x0 buffer:0x0\n" + q + "      req_id:0x0 sender vid:0x0\n" + q +
                  "TIMING: \n" + q + "History: [0]:" + stateName(0) + " \n");
}

// The record bindings fail on their own texts and the print goes on; a lock that cannot be bound
// keeps its line.
TEST_F(BindRecords, BindingFailures)
{
    const std::uint64_t at = kRecords;
    const std::uint64_t iorb = at + offsetOf("BD_TS", "iorb");
    target->record("BD_TS", at).set("lock_p", kUnmapped);
    const std::string q = "  " + blanks(5);
    // The lock cannot be bound.
    std::string text = printed([&] { t64::bd_print_bdts(at, 1); });
    EXPECT_NE(text.find(q + "flags:0x0\n" + q + "LOCK:0x" + hex(kUnmapped) + " Error in reading LOCK_REQUEST at " +
                        hex(kUnmapped) + "\n" + q + "IORB: op:0x0"),
              std::string::npos)
        << text;
    // The IORB cannot be bound: its failure text and the timing line share one line.
    host.memory.failReads(iorb, 1);
    text = printed([&] { EXPECT_TRUE(t64::bd_print_bdts(at, 1)); });
    EXPECT_NE(text.find(q + "IORB: Error in reading IORB at " + hex(iorb) + q + "TIMING: \n" + q + "History: \n"),
              std::string::npos)
        << text;
    // The BD_TS cannot be bound: its fields are skipped, the IORB follows.
    host.memory.failReads(at, 1);
    EXPECT_EQ(printed([&] { t64::bd_print_bdts(at, 1); }),
              "algorithm:NEW ZOD state:\n" + q + "Error in reading BD_TS at " + hex(at) + "\n" + q +
                  "IORB: Error in reading IORB at " + hex(iorb) + q + "TIMING: \n" + q + "History: \n");
}

// A failed field read ends the record where the output stands.
TEST_F(BindRecords, FieldFailureEndsTheRecord)
{
    EXPECT_EQ(printed([] { EXPECT_FALSE(t64::bd_print_bdts(kUnmapped, 0)); }),
              "Err reading BD_TS field:algorithm at " + hex(kUnmapped) + "\n");
    device(3, 0, "disk");
    target->global("VERIDADOR!global_device_table", "DEVICE_TABLE").set("entries[4]", kUnmapped);
    target->record("BD_TS", kRecords).set("iorb.sender_id", 4);
    EXPECT_EQ(printed([] { EXPECT_FALSE(t64::bd_print_bdts(kRecords, 0)); }),
              plainBdts(0, 0).substr(0, plainBdts(0, 0).find("sender vid")) + "Err reading DEVICE field:name at " +
                  hex(kUnmapped) + "\n");
}

// A chain of four prints three, the third one level deeper below its header; a record without
// either BD_TS bit is printed after its warning, one with only 0x400000 without one.
TEST_F(BindRecords, ChainOfFour)
{
    const std::uint64_t a = kRecords, b = a + 0x1000, c = a + 0x2000, d = a + 0x3000;
    bdts(a, 0, 0, 0x200000).set("sub_bdts", b);
    bdts(b, 0, 0, 0x400000).set("sub_bdts", c);
    bdts(c, 0, 0, 0x01000000).set("sub_bdts", d);
    bdts(d, 0, 0, 0x200000);
    const std::string p = indent(1);
    EXPECT_EQ(printed([&] { t64::bd_print_bdts_chain(a, 1); }),
              p + "BDTS:0x" + hex(a) + " " + plainBdts(1, b) + p + "sub-BDTS:0x" + hex(b) + " " + plainBdts(1, c) + p +
                  "Warning: specified structure 0x" + hex(c) + " does not appear to be a BDTS.\n" + p +
                  "sub-sub-BDTS:0x" + hex(c) + " " + plainBdts(2, d));
    EXPECT_EQ(printed([&] { t64::bd_print_bdts_chain(d, 0); }), "BDTS:0x" + hex(d) + " " + plainBdts(0, 0));
    EXPECT_EQ(printed([] { t64::bd_print_bdts_chain(0, 0); }), "");
    EXPECT_EQ(printed([] { t64::bd_print_bdts_chain(kUnmapped, 0); }),
              "Err reading RAID_COMMON field:flags at " + hex(kUnmapped) + "\n");
}

// A failed read inside a record's printer ends that record's lines only: the chain reads the
// record's sub_bdts and goes on. A failed read of the chain's own flags or sub_bdts ends it.
TEST_F(BindRecords, ChainAfterAFailedRead)
{
    struct Case {
        const char* what;
        const char* type;   // the record and field whose bytes cannot be read
        const char* field;  // in the second record of the chain (the third for "flags of the third")
        bool third;
        std::string (*want)(std::uint64_t a, std::uint64_t b, std::uint64_t c);
    };
    // The first record is sound and not all zeros; its lines are written in full.
    static const auto first = [](std::uint64_t a, std::uint64_t b) {
        return indent(1) + "BDTS:0x" + hex(a) + " " + plainBdts(1, b, "WRITE") + indent(1) + "sub-BDTS:0x" + hex(b) + " ";
    };
    static const auto third = [](std::uint64_t c) {
        return indent(1) + "sub-sub-BDTS:0x" + hex(c) + " " + plainBdts(2, 0);
    };
    const Case cases[] = {
        {"the second's algorithm", "BD_TS", "algorithm", false,
         [](std::uint64_t a, std::uint64_t b, std::uint64_t c) {
             return first(a, b) + "Err reading BD_TS field:algorithm at " + hex(b) + "\n" + third(c);
         }},
        {"the second's time stamp", "BD_TS", "time_stamp", false,
         [](std::uint64_t a, std::uint64_t b, std::uint64_t c) {
             const std::string lines = plainBdts(1, c);
             return first(a, b) + lines.substr(0, lines.find("TIMING: ") + 8) + "Err reading BD_TS field:time_stamp at " +
                    hex(b) + "\n" + third(c);
         }},
        {"the second's sub_bdts", "BD_TS", "sub_bdts", false,
         [](std::uint64_t a, std::uint64_t b, std::uint64_t) {
             return first(a, b) + plainBdts(1, 0) + "Err reading BD_TS field:sub_bdts at " + hex(b) + "\n";
         }},
        {"the third's flags", "RAID_COMMON", "flags", true,
         [](std::uint64_t a, std::uint64_t b, std::uint64_t c) {
             return first(a, b) + plainBdts(1, c) + "Err reading RAID_COMMON field:flags at " + hex(c) + "\n";
         }},
    };
    std::uint64_t base = kRecords;
    for (const Case& k : cases) {
        const std::uint64_t a = base, b = a + 0x1000, c = a + 0x2000;
        base += 0x10000;
        bdts(a, 0, 0, 0x200000).set("sub_bdts", b).set("algorithm", 4);
        bdts(b, 0, 0, 0x400000).set("sub_bdts", c);
        bdts(c, 0, 0, 0x200000);
        const testkit::Placement p = target->module("veridador").place(k.type, k.field);
        host.memory.failReads((k.third ? c : b) + p.offset, p.size);
        EXPECT_EQ(printed([&] { t64::bd_print_bdts_chain(a, 1); }), k.want(a, b, c)) << k.what;
    }
}

// The device table: the entry of a vid, its minor and name; a DEVICE that cannot be read stores
// nothing.
TEST_F(BindRecords, DeviceReaders)
{
    const std::string full = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
    device(7, 0x4037, full);
    std::uint64_t dev = 1;
    t64::read_device_ptr(7, &dev);
    EXPECT_EQ(dev, kDevices + 0x700);
    t64::read_device_ptr(9, &dev);
    EXPECT_EQ(dev, 0u);
    char name[t64::kDeviceNameChars + 1] = {};
    std::uint32_t minor = 5;
    EXPECT_EQ(printed([&] { t64::read_device(7, name, &minor); }), "");
    EXPECT_EQ(std::string(name), full);
    EXPECT_EQ(minor, 0x4037u);
    target->global("VERIDADOR!global_device_table", "DEVICE_TABLE").set("entries[8]", kUnmapped);
    std::fill(std::begin(name), std::end(name), 'x');
    name[t64::kDeviceNameChars] = '\0';
    minor = 5;
    EXPECT_EQ(printed([&] { t64::read_device(8, name, &minor); }),
              "Err reading DEVICE field:minor at " + hex(kUnmapped) + "\n");
    EXPECT_EQ(minor, 5u);
    EXPECT_EQ(std::string(name), std::string(32, 'x'));
}

}  // namespace
