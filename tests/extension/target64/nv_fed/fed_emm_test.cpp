// !fed_fedts, !emm_list and !emm over the storage driver's module: the table's counters and its
// active tracking structures, the allocated count from free counts at and past the table's size,
// the EMM pools and their vector chain bounded by num_blocks and by the walk bound, breaks, and
// failed pointer, record and field reads.
#include "nv_fed_target.h"

#include "framework/walk.h"

#include <string>

namespace {

using namespace nvfedtest;
using testkit::printfText;

// The table sits in the records area; SetUp points fed_vd_table_ptr at it.
constexpr std::uint64_t kTable = kRecords + 0x10000;
// These are full 64-bit request and sender ids, and the expected lines print them whole with %llx.
constexpr std::uint64_t kRequest = 0xFFFFF80012345678ull, kSender = 0xFFFFF800AAAA0000ull;
constexpr std::uint64_t kSgDesc = 0xFFFFF80040000000ull;

// Points fed_vd_table_ptr at a FED_VIRTUAL_DRIVER_TABLE filled with counters and three flagged
// records. Each test then changes single fields or fails reads before running the view.
class FedTable : public NvFedTest {
protected:
    void SetUp() override
    {
        NvFedTest::SetUp();
        host.memory.put64(target->symbol("VERIDADOR!fed_vd_table_ptr"), kTable);
        // A free count of 1038 gives "available 0x40e" and, against a table of 1040 records,
        // "allocated 0x2". Records 3 (flags 0x3) and 1039 (0x2) carry flag 0x2 and are printed;
        // record 5 (0x5) lacks it and is skipped.
        table()
            .set("open_count", 2)
            .set("vid", 0x11)
            .set("xor_vid", 0x12)
            .set("fedts_free_list.count", 1038)
            .set("xor_busy_q.count", 3)
            .set("busy_testing_list.count", 4)
            .set("stats.busy_count", 5)
            .set("stats.xor_busy_count", 6)
            .set("stats.total_io_count", 0x1000)
            .set("stats.read_commands", 0x700)
            .set("stats.write_commands", 0x900)
            .set("stats.allocated_fedts_count", 2)
            .set("stats.max_fedts_allocated", 0x20)
            .set("fedts[3].flags", 3)
            .set("fedts[3].status", 0x80)
            .set("fedts[3].request_id", kRequest)
            .set("fedts[3].sender_id", kSender)
            .set("fedts[3].dh_code", 0x21)
            .set("fedts[3].mcb.ErrorCode", 0x55)
            .set("fedts[3].mcb.SGDesc", kSgDesc)
            .set("fedts[3].mcb.XferCt", 0x200)
            .set("fedts[3].mcb.Direction", 1)
            .set("fedts[5].flags", 0x5)      // bit 2 clear: not active
            .set("fedts[1039].flags", 0x2);  // the last record
        // Starts each test with empty logs after the fixture's own memory setup.
        host.clearLogs();
    }
    // Builds a fresh builder on each call. Its at() gives a field's target address, which the
    // tests use for record addresses and for failing reads of single fields.
    testkit::RecordBuilder table() { return target->record("FED_VIRTUAL_DRIVER_TABLE", kTable); }
    std::uint64_t record(std::uint32_t i) { return table().at("fedts[" + std::to_string(i) + "]"); }

    // Only the allocated line varies between tests, so it is the one parameter.
    static std::string counters(const char* allocated)
    {
        return std::string("open_count:0x2\nvid:0x11\nxor_vid:0x12\nfedts available:      0x40e\n") +
               "fedts allocated:      " + allocated +
               "\nfedts xor busy count: 0x3\nbusy test list:       0x4\n"
               "fed virtual driver stats:\nbusy count: 0x5\nxor busy count: 0x6\ntotal io count: 0x1000\n"
               "read commands: 0x700\nwrite commands: 0x900\nallocated fedts count: 0x2\nmax allocated fedts: 0x20\n";
    }
    // ErrorFlag repeats ErrCode (both 0x55) though only mcb.ErrorCode is set. The caller line
    // repeats sender_id and request_id.
    std::string third()
    {
        return printfText("  3) FED_TS: 0x%llx  status:0x80  flags:0x3  request_id:0x%llx  sender_id:0x%llx  dh_code:0x21\n",
                          static_cast<unsigned long long>(record(3)), static_cast<unsigned long long>(kRequest),
                          static_cast<unsigned long long>(kSender)) +
               printfText("              mcb: ErrCode: 0x55 ErrorFlag: 0x55 SGDesc: 0x%llx XferCt: 0x200 Dirs: 0x1\n",
                          static_cast<unsigned long long>(kSgDesc)) +
               printfText("              caller: 0x%llx  RequestID: 0x%llx\n", static_cast<unsigned long long>(kSender),
                          static_cast<unsigned long long>(kRequest));
    }
    // Only flags is set on the last record, so every other field prints as zero.
    std::string last()
    {
        return printfText("1039) FED_TS: 0x%llx  status:0x0  flags:0x2  request_id:0x0  sender_id:0x0  dh_code:0x0\n",
                          static_cast<unsigned long long>(record(1039))) +
               "              mcb: ErrCode: 0x0 ErrorFlag: 0x0 SGDesc: 0x0 XferCt: 0x0 Dirs: 0x0\n"
               "              caller: 0x0  RequestID: 0x0\n";
    }
};

TEST_F(FedTable, CountersAndTheActiveStructuresByTheirPlaceInTheTable)
{
    // The counters print first, then the active records in table order, from record 3 up to the
    // last one, 1039.
    EXPECT_EQ(run("fed_fedts", ""), counters("0x2") + third() + last());
}

TEST_F(FedTable, TheAllocatedCountIsTheTableSizeLessTheFreeCount)
{
    struct Case {
        std::uint32_t free;
        const char* lines;
    };
    // With 1040 free out of 1040, 0 are allocated. With 1041 free, 1040 - 1041 wraps in 32 bits to
    // 0xffffffff.
    const Case cases[] = {{1040, "fedts available:      0x410\nfedts allocated:      0x0\n"},
                          {1041, "fedts available:      0x411\nfedts allocated:      0xffffffff\n"}};
    for (const Case& c : cases) {
        table().set("fedts_free_list.count", c.free);
        // Only the two count lines are checked, since the rest of the output stays as in the
        // fixture.
        EXPECT_NE(run("fed_fedts", "").find(c.lines), std::string::npos) << c.free;
    }
}

TEST_F(FedTable, ABreakEndsTheCommand)
{
    // Each record is read before its break test.
    host.breakAfterPolls(0);
    // With no polls passing, the break comes at record 0 and only the counters print.
    EXPECT_EQ(run("fed_fedts", ""), counters("0x2"));
    // With four polls passing, records 0 to 3 are scanned and record 3 prints. The poll at record
    // 4 then stops the scan before record 1039.
    host.breakAfterPolls(4);
    EXPECT_EQ(run("fed_fedts", ""), counters("0x2") + third());
}

TEST_F(FedTable, AnUnreadableTablePointerEndsTheCommand)
{
    const std::uint64_t pointer = target->symbol("VERIDADOR!fed_vd_table_ptr");
    // Failing just the last byte of the eight-byte pointer fails the whole pointer read, and
    // nothing but the error prints.
    host.memory.failReads(pointer + 7, 1);
    EXPECT_EQ(run("fed_fedts", ""),
              printfText("Read FED_VIRTUAL_DRIVER_TABLE * @ 0x%llx failed.\n", static_cast<unsigned long long>(pointer)));
}

TEST_F(FedTable, AnUnreadableRecordEndsTheCommand)
{
    // The counters still print, and the failed read of record 3 ends the scan, so neither record 3
    // nor record 1039 shows.
    host.memory.failReads(record(3), 1);
    EXPECT_EQ(run("fed_fedts", ""),
              counters("0x2") + printfText("Failed in reading FED_TS at %llx\n", static_cast<unsigned long long>(record(3))));
}

TEST_F(FedTable, UnreadableCountersShowZeroButAnUnreadableQueueEndsTheCommand)
{
    // A failed counter read prints as zero and the view goes on.
    host.memory.failReads(table().at("vid"), 4);
    EXPECT_TRUE(run("fed_fedts", "").starts_with("open_count:0x2\nvid:0x0\nxor_vid:0x12\nfedts available:"));
    // The vid failure stays armed, so vid still shows 0x0. A failed queue count stops output right
    // after the allocated line, and the message gives the queue's address, not the count field's.
    host.memory.failReads(table().at("xor_busy_q.count"), 4);
    EXPECT_EQ(run("fed_fedts", ""),
              "open_count:0x2\nvid:0x0\nxor_vid:0x12\nfedts available:      0x40e\nfedts allocated:      0x2\n" +
                  printfText("Err reading FED_COMMON_QUEUE field:count at %llx\n",
                             static_cast<unsigned long long>(table().at("xor_busy_q"))));
}

constexpr std::uint64_t kPools = kRecords + 0x40000;
constexpr std::uint64_t kFirst = kRecords + 0x50000, kSecond = kRecords + 0x50100;
constexpr std::uint64_t kData1 = 0xFFFFF80050000000ull, kData2 = 0xFFFFF80050001000ull;

// Points emm_control_p at three consecutive EMM_POOL_REC records. Pool 2's head and tail span a
// two-vector chain from kFirst to kSecond, and kSecond's next link is zero.
class EmmPools : public NvFedTest {
protected:
    void SetUp() override
    {
        NvFedTest::SetUp();
        host.memory.put64(target->symbol("VERIDADOR!emm_control_p"), kPools);
        pool(0).set("num_blocks", 7).set("total_blocks", 8).set("temp_inuse", 1).set("head", kData1);
        pool(1).set("perm_q_head", kData2);
        pool(2).set("head", kFirst).set("tail", kSecond).set("num_blocks", 3).set("total_blocks", 4);
        vector(kFirst).set("magic_word", 0xABCD).set("data_ptr", kData1).set("next", kSecond);
        vector(kSecond).set("magic_word", 0xEF01).set("data_ptr", kData2);
        // Lets emm_list's hex argument for kFirst evaluate to that address.
        host.resolve(printfText("%llx", static_cast<unsigned long long>(kFirst)), kFirst);
        host.clearLogs();
    }
    // Pool p lies p record sizes past kPools, with the size taken from the record type itself.
    testkit::RecordBuilder pool(std::uint32_t p)
    {
        const std::uint64_t size = target->record("EMM_POOL_REC", kPools).size();
        return target->record("EMM_POOL_REC", kPools + p * size);
    }
    testkit::RecordBuilder vector(std::uint64_t address) { return target->record("EMM_MEMORY_VECTOR", address); }

    // Gives the expected header of the emm view: the pointer symbol's address, then each of the
    // three pools' address and eight fields, with unset fields as zero.
    std::string pools()
    {
        const char* const lines = "emm_pool: head:0x%llx \nemm_pool: tail:0x%llx \nemm_pool: num_blocks:0x%x \n"
                                  "emm_pool: total_blocks:0x%x \nemm_pool: temp_inuse:0x%x \n"
                                  "emm_pool: active_q_head:0x%llx \nemm_pool: perm_q_head:0x%llx \n"
                                  "emm_pool: temp_q_head:0x%llx \n";
        using ull = unsigned long long;
        std::string text = printfText("ptr is:0x%llx\n", static_cast<ull>(target->symbol("VERIDADOR!emm_control_p")));
        text += printfText("ptr is:0x%llx\n", static_cast<ull>(pool(0).address()));
        text += printfText(lines, static_cast<ull>(kData1), 0ull, 7, 8, 1, 0ull, 0ull, 0ull);
        text += printfText("ptr is:0x%llx\n", static_cast<ull>(pool(1).address()));
        text += printfText(lines, 0ull, 0ull, 0, 0, 0, 0ull, static_cast<ull>(kData2), 0ull);
        text += printfText("ptr is:0x%llx\n", static_cast<ull>(pool(2).address()));
        text += printfText(lines, static_cast<ull>(kFirst), static_cast<ull>(kSecond), 3, 4, 0, 0ull, 0ull, 0ull);
        return text;
    }
    // The index prints in decimal, and the vector's own address serves as its id.
    static std::string line(std::uint32_t i, std::uint64_t vector, std::uint32_t magic, std::uint64_t data)
    {
        return printfText("%d) id:0x%llx magic:0x%x mem_ptr:0x%llx\n", i, static_cast<unsigned long long>(vector), magic,
                          static_cast<unsigned long long>(data));
    }
};

TEST_F(EmmPools, ThePoolsAndTheThirdPoolsChainUpToAZeroLink)
{
    // The chain ends at kSecond because its next link is zero, before num_blocks (3) is reached.
    EXPECT_EQ(run("emm", ""), pools() + line(0, kFirst, 0xABCD, kData1) + line(1, kSecond, 0xEF01, kData2));
}

TEST_F(EmmPools, NumBlocksBoundsTheChain)
{
    struct Case {
        std::uint32_t blocks;
        std::uint32_t lines;
    };
    // A num_blocks of 0 prints no vectors and 1 prints only the first, though the chain holds two.
    const Case cases[] = {{0, 0}, {1, 1}};
    for (const Case& c : cases) {
        pool(2).set("num_blocks", c.blocks);
        std::string expected = pools();
        const std::string blocks = printfText("emm_pool: num_blocks:0x%x \nemm_pool: total_blocks:0x4", c.blocks);
        // rfind picks the last pool's lines, the only ones with num_blocks 3.
        expected.replace(expected.rfind("emm_pool: num_blocks:0x3 \nemm_pool: total_blocks:0x4"),
                         std::string("emm_pool: num_blocks:0x3 \nemm_pool: total_blocks:0x4").size(), blocks);
        if (c.lines == 1)
            expected += line(0, kFirst, 0xABCD, kData1);
        EXPECT_EQ(run("emm", ""), expected) << c.blocks;
    }
}

TEST_F(EmmPools, ALoopingChainStopsAtNumBlocksWhereItComesBackOrAtTheWalkBound)
{
    // kSecond now links back to kFirst, so the chain loops.
    vector(kSecond).set("next", kFirst);
    const std::string two = line(0, kFirst, 0xABCD, kData1) + line(1, kSecond, 0xEF01, kData2);
    const std::string cameBack = printfText("List walk stopped: 0x%llx was already visited.\n", static_cast<unsigned long long>(kFirst));
    pool(2).set("num_blocks", 3);
    // With num_blocks 3, the third step reaches kFirst again and the walk stops with the revisit
    // message. emm_list, which takes no block count, stops the same way.
    EXPECT_EQ(run("emm", ""), pools() + two + cameBack);
    EXPECT_EQ(run("emm_list", printfText("%llx", static_cast<unsigned long long>(kFirst))), two + cameBack);
    pool(2).set("num_blocks", 2);
    std::string counted = pools();
    counted.replace(counted.rfind("num_blocks:0x3 "), std::string("num_blocks:0x3 ").size(), "num_blocks:0x2 ");
    // With num_blocks 2, the walk ends after the two vectors, before the revisit, and no message
    // prints.
    EXPECT_EQ(run("emm", ""), counted + two);
    // With the step bound at 2 and num_blocks too large to matter, both views stop after two
    // elements with the bound message, before the revisit is noticed.
    brendl::walkStepLimit = 2;
    pool(2).set("num_blocks", 0xFFFFFFFF);
    std::string expected = pools();
    expected.replace(expected.rfind("num_blocks:0x3 "), std::string("num_blocks:0x3 ").size(), "num_blocks:0xffffffff ");
    EXPECT_EQ(run("emm", ""), expected + line(0, kFirst, 0xABCD, kData1) + line(1, kSecond, 0xEF01, kData2) +
                                  "List walk stopped after 2 elements.\n");
    EXPECT_EQ(run("emm_list", printfText("%llx", static_cast<unsigned long long>(kFirst))),
              line(0, kFirst, 0xABCD, kData1) + line(1, kSecond, 0xEF01, kData2) + "List walk stopped after 2 elements.\n");
}

TEST_F(EmmPools, ABreakEndsEachWalk)
{
    // With one poll passing, the walk prints its first vector and the next poll breaks. The pool
    // header still prints in full.
    host.breakAfterPolls(1);
    EXPECT_EQ(run("emm", ""), pools() + line(0, kFirst, 0xABCD, kData1));
    // The break is armed again for the second command.
    host.breakAfterPolls(1);
    EXPECT_EQ(run("emm_list", printfText("%llx", static_cast<unsigned long long>(kFirst))), line(0, kFirst, 0xABCD, kData1));
}

TEST_F(EmmPools, EmmListFollowsTheChainFromItsArgument)
{
    const std::string first = printfText("%llx", static_cast<unsigned long long>(kFirst));
    EXPECT_EQ(run("emm_list", first), line(0, kFirst, 0xABCD, kData1) + line(1, kSecond, 0xEF01, kData2));
    // An empty or zero argument prints nothing at all.
    EXPECT_EQ(run("emm_list", ""), "");
    EXPECT_EQ(run("emm_list", "0"), "");
}

TEST_F(EmmPools, AnUnreadableVectorEndsTheWalk)
{
    // kFirst's next link now points at unmapped memory.
    vector(kFirst).set("next", kUnmapped);
    const std::string first = printfText("%llx", static_cast<unsigned long long>(kFirst));
    // emm_list reports the first field it fails to read, magic_word, while emm reports the whole
    // EMM_MEMORY_VECTOR read. Both keep the first vector's line.
    EXPECT_EQ(run("emm_list", first),
              line(0, kFirst, 0xABCD, kData1) +
                  printfText("Err reading EMM_MEMORY_VECTOR field:magic_word at %llx\n", static_cast<unsigned long long>(kUnmapped)));
    EXPECT_EQ(run("emm", ""), pools() + line(0, kFirst, 0xABCD, kData1) +
                                  printfText("Error in reading EMM_MEMORY_VECTOR at 0x%llx\n", static_cast<unsigned long long>(kUnmapped)));
}

TEST_F(EmmPools, AnUnreadablePoolPointerOrPoolEndsTheCommand)
{
    const std::uint64_t pointer = target->symbol("VERIDADOR!emm_control_p");
    // Failing the first byte of pool 1 keeps pool 0's lines, then prints pool 1's address line and
    // the read error; pool 2 never shows.
    host.memory.failReads(pool(1).address(), 1);
    // Cuts the expected header just before pool 1's address line.
    const std::string upToPool1 = pools().substr(0, pools().find(printfText("ptr is:0x%llx\n", static_cast<unsigned long long>(pool(1).address()))));
    EXPECT_EQ(run("emm", ""), upToPool1 + printfText("ptr is:0x%llx\nError in reading EMM_POOL_REC at 0x%llx\n",
                                                     static_cast<unsigned long long>(pool(1).address()),
                                                     static_cast<unsigned long long>(pool(1).address())));
    // A failed pointer read leaves only the symbol's address line and the error.
    host.memory.failReads(pointer, 8);
    EXPECT_EQ(run("emm", ""), printfText("ptr is:0x%llx\nRead EMM_POOL_REC * @ 0x%llx failed.\n",
                                         static_cast<unsigned long long>(pointer), static_cast<unsigned long long>(pointer)));
}

}  // namespace
