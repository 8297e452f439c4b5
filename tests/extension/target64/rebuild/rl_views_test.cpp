// !rl_queue, !rl_prob_fru_ts, !rl_log and !rl_log_ts of the 64-bit-target flavour over the rebuild
// records' module: a worked dirty-region run to the unit's last block, the filters, a resolution
// of 0, a cyclic probational list, the log requests of the second structure, the missing symbols,
// a break in each walk, and the unit's last block by RAID type.
#include "rebuild_target.h"

#include "framework/walk.h"
#include "target64/rebuild/rebuild64.h"

#include <string>

namespace rl_views_test {
namespace {

using namespace rebuildtest;

constexpr std::uint64_t kLog = kRecords;
constexpr std::uint64_t kProb0 = kRecords + 0x10000, kProb1 = kRecords + 0x11000;
constexpr std::uint64_t kLogTs0 = kRecords + 0x20000, kLogTs1 = kRecords + 0x21000, kLogTs2 = kRecords + 0x22000;
constexpr std::uint32_t kDrive = 3, kUnit = 7, kPartition = 5;
constexpr std::uint64_t kUnitOffset = 0xFA0;  // not on a bit's first block
constexpr std::uint64_t kUnitCapacity = 10240;
// RAID-5 of five disks, 128 blocks an element: 20 stripes of 512 blocks, 2560 blocks a disk.
constexpr std::uint64_t kUnitLast = kUnitOffset + 2560 - 1;  // 0x199F
constexpr std::uint64_t kResolution = 0x80;                  // regions of 0x1000 blocks

const char* const kNotProbational = "FRU number specified is not valid or not under probation.\n";
const char* const kLogUsage =
    "!rl_log_ts\n  Display information related to the Log Request Tracking structure.\n!rl_log_ts [-f fru]\n  "
    "Display information related to the Log Request Tracking structure     for a given FRU.\n!rl_log_ts [-f fru] "
    "[-l lun]\n  Display information related to the Log Request Tracking structure     for a given FRU & Lun.\n";

class RebuildLogViews : public RebuildTest {
protected:
    void SetUp() override
    {
        RebuildTest::SetUp();
        // Unit 7 on partition 5 of drive 3 and drives 0, 1, 2, 4.
        freeDrive(kDrive).set("partition_table[5].lun", kUnit);
        testkit::RecordBuilder u = unit(kUnit);
        u.set("unit_type", 0x1000)
            .set("num_frus", 5)
            .set("sectors_per_element", 128)
            .set("capacity", kUnitCapacity)
            .set("address_offset", kUnitOffset);
        for (std::uint32_t p = 0; p < 5; ++p)
            u.set("fru_info[" + std::to_string(p) + "].fru", p);
        // Unit 8 is on other drives.
        unit(8).set("unit_type", 0x8000).set("num_frus", 1).set("fru_info[0].fru", 9);
        log().set("fru", kDrive)
            .set("log_state", 1)
            .set("lun_bitmask[0]", 1u << kPartition)
            .set("lun_start[0]", 1u << kPartition)
            .set("lun_end[0]", 1u << kPartition)
            .set("rebuild_log_resolution", kResolution)
            // Region 0's last bit holds the unit's first block: its start flag decides, not this.
            .set("bitmap[0]", 0)
            // Region 1: bits 0, 1, 5, 6 written; bit 19 holds the last block.
            .set("bitmap[1]", 0x63);
        target->global("VERIDADOR!rlt_logs_ptr", "RLT_LOGS").set("log[4]", kLog);
        host.clearLogs();
    }

    // The header of the log of drive 3 and of its partition 5.
    static std::string logHeader(const char* logging = "Yes")
    {
        return std::string("FRU     : 3 \nLogging : ") + logging + " \n\n\tPartition having dirty regions. \n";
    }
    static std::string partitionHeader(const char* start = "Yes", const char* end = "Yes")
    {
        return std::string("Partition         : 5 (LUN 7)\nStart of LUN Dirty: ") + start +
               " \nEnd of LUN Dirty  : " + end + " \nDirty Region      :\n\tStart Address\tEnd Address\n";
    }

    testkit::RecordBuilder log() { return target->record("RL_LOG", kLog); }
};

// The worked run: the first bit starts at 0xF80 but the range at the unit's offset, the written
// bits of region 1 make two ranges, and the last bit, dirty by the unit's end flag, runs to the
// unit's last block.
const std::string kRuns = "\t\tFA0   \t10FF   \n\t\t1280   \t137F   \n\t\t1980   \t199F\n";

TEST_F(RebuildLogViews, RlLogWalksTheDirtyRegionsToTheUnitsLastBlock)
{
    const std::string whole = logHeader() + partitionHeader() + kRuns + "-----------\n\n";
    const struct {
        const char* args;
        std::string want;
    } cases[] = {
        {"", whole},
        {"-f 3", whole},
        {"-f 3 -l 7", whole},
        {"-l 7", whole},
        {"-f 9", kNotProbational},
        // The drive has a log, but the unit is not on it.
        {"-f 3 -l 8", ""},
        // A repeated switch is reported; the command goes on with the filters it has.
        {"-f 3 -f 4", "-f specified more than once.\n" + whole},
        {"-q", "Unknown switch: '-q' (0161)\n" + std::string(kLogUsage) + "\n" + whole},
    };
    for (const auto& c : cases)
        EXPECT_EQ(run("rl_log", c.args), c.want) << "rl_log " << c.args;
}

TEST_F(RebuildLogViews, RlLogStartAndEndFlagsDecideTheirOwnBits)
{
    // The bitmap's bits that hold the first and last block are not read as written.
    log().set("lun_start[0]", 0).set("lun_end[0]", 0).set("bitmap[0]", 0x80000000u).set("bitmap[1]", 0x80063);
    EXPECT_EQ(run("rl_log", ""), logHeader() + partitionHeader("No", "No") +
                                     "\t\t1000   \t10FF   \n\t\t1280   \t137F   \n-----------\n\n");
}

TEST_F(RebuildLogViews, RlLogPartitionCases)
{
    const struct {
        const char* name;
        std::uint64_t resolution, bitmask, state;
        std::string want;
    } cases[] = {
        // No step: the partition's lines without a range.
        {"resolution 0", 0, 1u << kPartition, 1, logHeader() + partitionHeader() + "-----------\n\n"},
        // A partition whose bit is clear shows nothing, even when the unit filter names it.
        {"bit clear", kResolution, 1u << 6, 0, logHeader("No") + "-----------\n\n"},
        // One bit for the whole unit: decided by the flags alone.
        {"one bit", 0x10000, 1u << kPartition, 1,
         logHeader() + partitionHeader() + "\t\tFA0   \t199F\n-----------\n\n"},
    };
    for (const auto& c : cases) {
        log().set("rebuild_log_resolution", c.resolution).set("lun_bitmask[0]", c.bitmask).set("log_state", c.state);
        EXPECT_EQ(run("rl_log", ""), c.want) << c.name;
        EXPECT_EQ(run("rl_log", "-f 3 -l 7"), c.want) << c.name;
    }
}

TEST_F(RebuildLogViews, RlLogSkipsEmptySlotsAndLogsOfNoDrive)
{
    target->record("RL_LOG", kLog + 0x4000).set("fru", kNone);
    target->global("VERIDADOR!rlt_logs_ptr", "RLT_LOGS").set("log[1]", kLog + 0x4000);
    EXPECT_EQ(run("rl_log", ""), logHeader() + partitionHeader() + kRuns + "-----------\n\n");
}

TEST_F(RebuildLogViews, RlLogFailures)
{
    EXPECT_EQ(run("rl_log", "-f 3"), logHeader() + partitionHeader() + kRuns + "-----------\n\n");
    // An unreadable log ends the command with its field's text.
    const std::uint64_t broken = kRecords + 0x8000;
    target->global("VERIDADOR!rlt_logs_ptr", "RLT_LOGS").set("log[2]", broken);
    EXPECT_EQ(run("rl_log", ""), "Err reading RL_LOG field:fru at " + pointer(broken) + "\n");

    auto resolves = host.moreExpressions;
    for (const char* symbol : {"VERIDADOR!rlt_logs_ptr", "VERIDADOR!adm_data_ptr"}) {
        host.moreExpressions = [&](const std::string& e) -> std::uint64_t {
            return e == symbol ? 0 : resolves(e);
        };
        const std::string out = run("rl_log", "");
        if (std::string(symbol) == "VERIDADOR!rlt_logs_ptr") {
            EXPECT_EQ(out, "Unable to find Symbol rlt_logs_ptr. Are symbols loaded? \n");
        } else {
            EXPECT_EQ(out, "Error:Failed to Read address from 0x0 for ADM_DATA\n"
                           "Unable to find Symbol adm_data_ptr. Are symbols loaded? \n");
        }
    }
}

TEST_F(RebuildLogViews, RlLogBitWalkEndsAtABreak)
{
    host.breakAfterPolls(5);  // the slot loop's first five polls, then the first bit
    EXPECT_EQ(run("rl_log", ""), logHeader() + partitionHeader());
}

TEST_F(RebuildLogViews, LastDiskBlockByUnitType)
{
    const std::uint64_t adm = symbol("VERIDADOR!adm_data");
    const struct {
        const char* name;
        std::uint32_t type, width, element;
        std::uint64_t capacity;
        std::uint64_t want;
        const char* output;
    } cases[] = {
        // O + e * ceil(K / (d * e)) - 1 with the unit at offset 0x1000.
        {"RAID-5 of 5", 0x1000, 5, 128, 10240, 0x1000 + 2560 - 1, ""},
        {"RAID-5 rounded up", 0x1000, 5, 128, 10241, 0x1000 + 2688 - 1, ""},
        {"RAID-3 of 5", 0x100000, 5, 128, 10240, 0x1000 + 2560 - 1, ""},
        {"RAID-0 of 4", 0x8000, 4, 128, 10240, 0x1000 + 2560 - 1, ""},
        {"RAID-1/0 of 4", 0x80000, 4, 128, 10240, 0x1000 + 5120 - 1, ""},
        {"RAID-6 of 6", 0x800000, 6, 128, 10240, 0x1000 + 2560 - 1, ""},
        {"disk", 0x2000, 1, 128, 10240, 0x1000 + 10240 - 1, ""},
        {"mirror", 0x10000, 2, 128, 10240, 0x1000 + 10240 - 1, ""},
        {"hot spare", 0x20000, 1, 128, 10240, 0x1000 + 10240 - 1, ""},
        // No stripe: the blocks kept together.
        {"no element size", 0x1000, 5, 0, 10240, 0x1000 + 10240 - 1, ""},
        {"no data disk", 0x1000, 1, 128, 10240, 0x1000 + 10240 - 1, ""},
        {"unknown type", 0x400000, 5, 128, 10240, 0, "panic(DBA_INVALID_GLUT)\n"},
    };
    for (const auto& c : cases) {
        unit(20)
            .set("unit_type", c.type)
            .set("num_frus", c.width)
            .set("sectors_per_element", c.element)
            .set("capacity", c.capacity)
            .set("address_offset", 0x1000);
        host.clearLogs();
        EXPECT_EQ(brendl::t64::lu_last_disk_lba(adm, 20), c.want) << c.name;
        EXPECT_EQ(host.output, c.output) << c.name;
    }
    // Expanding: the width and offset from before the expansion.
    unit(20)
        .set("unit_type", 0x1000)
        .set("flags", 0x40000)
        .set("num_frus", 9)
        .set("pre_exp_num_frus", 5)
        .set("pre_exp_addr_offset", 0x2000)
        .set("sectors_per_element", 128)
        .set("capacity", 10240);
    EXPECT_EQ(brendl::t64::lu_last_disk_lba(adm, 20), 0x2000u + 2560 - 1);
}

// The probational structures: two on the list, each with its log requests.
class ProbationalViews : public RebuildTest {
protected:
    void SetUp() override
    {
        RebuildTest::SetUp();
        list(kProb0, 2);
        prob(kProb0, kProb1, 3, 0xAAA0, 1);
        prob(kProb1, 0, 5, 0xBBB0, 0);
        // Structure 0 has no log request, structure 1 two: for unit 7, then unit 9.
        probRecord(kProb1).set("logts_q.first", kLogTs0).set("logts_q.qcnt", 2);
        logTs(kLogTs0, kLogTs1, 5, 7, 0x10, 0x123456789A, 0xFFFE);
        logTs(kLogTs1, 0, 5, 9, 0x20, 0x4000, 7);
        host.clearLogs();
    }

    void list(std::uint64_t first, std::uint32_t count)
    {
        target->global("VERIDADOR!rl_global_data", "RL_GLOBAL_DATA")
            .set("prob_fru_ts_list.first", first)
            .set("prob_fru_ts_list.qcnt", count);
    }
    testkit::RecordBuilder probRecord(std::uint64_t at) { return target->record("RL_PROB_FRU_TS", at); }
    void prob(std::uint64_t at, std::uint64_t next, std::uint32_t fru, std::uint32_t command, std::uint32_t synched)
    {
        probRecord(at)
            .set("rl_common_ts.next", next)
            .set("rl_common_ts.fru", fru)
            .set("rl_common_ts.command", command)
            .set("rl_common_ts.peer_request_id", 0xFFFFF80000001234ull)
            .set("rl_common_ts.local_request_id", 0x5678)
            .set("pended_msg_q.qcnt", 1)
            .set("out_req_q.qcnt", 4)
            .set("is_log_synched", synched);
    }
    void logTs(std::uint64_t at, std::uint64_t next, std::uint32_t fru, std::uint32_t lun, std::uint32_t count,
               std::uint64_t lba, std::uint32_t sender)
    {
        target->record("RL_LOG_TS", at)
            .set("rl_common_ts.next", next)
            .set("rl_common_ts.fru", fru)
            .set("rl_common_ts.lun", lun)
            .set("rl_common_ts.command", 2)
            .set("rl_common_ts.peer_request_id", 0x11)
            .set("rl_common_ts.local_request_id", 0x22)
            .set("count", count)
            .set("start_addr", lba)
            .set("sender_id", sender);
    }

    std::uint64_t queueAt(std::uint64_t prob, const char* queue) const
    {
        return prob + target->module("veridador").place("RL_PROB_FRU_TS", queue).offset;
    }

    // The full lines of a probational structure, from the TS line on.
    std::string probLines(std::uint64_t at, std::uint32_t fru, std::uint32_t command, const char* synched,
                          std::uint32_t logCount) const
    {
        return "TS:                         0x" + pointer(at) + "\nFRU:                        " +
               std::to_string(fru) + " \nCommand:                    " + "0x" + hex(command) +
               " \nPeer RequestId:             0xfffff80000001234\nLocal RequestId:            0x5678 \n"
               "Log Synched:                " + synched + " \nPending Message Queue:      0x" +
               pointer(queueAt(at, "pended_msg_q")) + " \tCount: 1 \nLog Request Queue:          0x" +
               pointer(queueAt(at, "logts_q")) + " \tCount: " + std::to_string(logCount) +
               " \nLun Specific Request Queue: 0x" + pointer(queueAt(at, "out_req_q")) + " \tCount: 4 \n-----------\n";
    }
    static std::string logTsLines(std::uint64_t at, std::uint32_t lun, const char* count, const char* lba,
                                  const char* sender)
    {
        return "TS:                         " + hex(at) +
               "\nFRU:                        5 \nCommand:                    0x2 \n"
               "Peer RequestId:             0x11\nLocal RequestId:            0x22 \nLUN:                        " +
               std::to_string(lun) + " \nBlock count:                " + count + " \nLBA:                        " +
               lba + " \nSender Id:                  " + sender + " \n";
    }
};

TEST_F(ProbationalViews, RlQueueIsBrief)
{
    EXPECT_EQ(run("rl_queue", "ignored"),
              "\nFRU Information for Rebuild Logging\nTS:                         0x" + pointer(kProb0) +
                  "\nFRU:                        3 \n\n\nTS:                         0x" + pointer(kProb1) +
                  "\nFRU:                        5 \n\n\n");
    list(kProb0, 0);
    EXPECT_EQ(run("rl_queue", ""), "");
}

TEST_F(ProbationalViews, RlProbFruTsAllOrOne)
{
    const std::string first = probLines(kProb0, 3, 0xAAA0, "Yes", 0);
    const std::string second = probLines(kProb1, 5, 0xBBB0, "No", 2);
    const struct {
        const char* args;
        std::string want;
    } cases[] = {
        {"", first + second},
        {"5", second},
        {"3", first},
        {"0x5", second},
        {"4", kNotProbational},
    };
    for (const auto& c : cases)
        EXPECT_EQ(run("rl_prob_fru_ts", c.args), c.want) << "rl_prob_fru_ts " << c.args;
    list(kProb0, 0);
    EXPECT_EQ(run("rl_prob_fru_ts", "3"), kNotProbational);
    EXPECT_EQ(run("rl_prob_fru_ts", ""), "");
}

TEST_F(ProbationalViews, RlLogTsOfTheSecondStructure)
{
    const std::string unit7 = logTsLines(kLogTs0, 7, "0x10", "123456789A", "0xfffffffe");
    const std::string unit9 = logTsLines(kLogTs1, 9, "0x20", "4000", "0x7");
    const struct {
        const char* args;
        std::string want;
    } cases[] = {
        {"", unit7 + unit9},
        {"-f 5", unit7 + unit9},
        {"-f 5 -l 9", unit9},
        // Without a drive every structure is searched.
        {"-l 9", unit9},
        {"-l 8", "LUN specified is not valid.\n"},
        {"-f 5 -l 8", "LUN specified is not valid.\n"},
        {"-f 3", ""},
        {"-f 3 -l 7", "LUN specified is not valid.\n"},
        {"-f 4", kNotProbational},
    };
    for (const auto& c : cases)
        EXPECT_EQ(run("rl_log_ts", c.args), c.want) << "rl_log_ts " << c.args;
}

TEST_F(ProbationalViews, ACyclicListStopsWhereItComesBackOrAtTheWalkBound)
{
    // Structure 1 leads back to structure 0, and the count says more than there are.
    probRecord(kProb1).set("rl_common_ts.next", kProb0);
    list(kProb0, 100);
    auto cameBack = [&](std::uint64_t at) { return "List walk stopped: 0x" + pointer(at) + " was already visited.\n"; };
    auto brief = [&](int structures) {
        std::string text = "\nFRU Information for Rebuild Logging\n";
        for (int k = 0; k < structures; ++k)
            text += "TS:                         0x" + pointer(k % 2 ? kProb1 : kProb0) +
                    "\nFRU:                        " + (k % 2 ? "5" : "3") + " \n\n\n";
        return text;
    };
    EXPECT_EQ(run("rl_queue", ""), brief(2) + cameBack(kProb0));
    // Every structure the list reaches was looked at: the drive is not under probation.
    EXPECT_EQ(run("rl_prob_fru_ts", "4"), cameBack(kProb0) + kNotProbational);
    // A log queue that leads back to its first request.
    target->record("RL_LOG_TS", kLogTs1).set("rl_common_ts.next", kLogTs0);
    probRecord(kProb1).set("logts_q.qcnt", 1000);
    EXPECT_EQ(run("rl_log_ts", "-f 5 -l 8"), cameBack(kLogTs0) + "LUN specified is not valid.\n");
    brendl::walkStepLimit = 1;
    EXPECT_EQ(run("rl_queue", ""), brief(1) + "List walk stopped after 1 elements.\n");
}

// The first list closes into a cycle and the rest is sound: that walk ends where it comes back and
// the command goes on as where the list ends, with its not-valid lines, every structure and
// request the list reaches having been looked at.
TEST_F(ProbationalViews, AfterACyclicListTheCommandGoesOnAsWhereTheListEnds)
{
    auto cameBack = [&](std::uint64_t at) { return "List walk stopped: 0x" + pointer(at) + " was already visited.\n"; };
    // Past the sound list's null link the count goes on: the structure at 0 has every link read
    // fail, and the next step comes back to 0.
    auto shortRead = [&](const char* type, const char* path, const char* name) {
        return "Error:Failed to Read address from 0x" + pointer(target->module("veridador").place(type, path).offset) +
               " for " + name + "\n";
    };
    const std::string atZero = shortRead("RL_PROB_FRU_TS", "logts_q.first", "\"first\"") +
                               shortRead("RL_PROB_FRU_TS", "logts_q.qcnt", "\"qcnt\"") +
                               shortRead("RL_PROB_FRU_TS", "rl_common_ts.fru", "\"fru\"") +
                               shortRead("RL_COMMON_TS", "next", "\"next\"") + cameBack(0);
    enum Damage { kProbList, kLogQueue };
    const struct {
        const char* command;
        const char* args;
        Damage damage;
        std::string want;
    } cases[] = {
        {"rl_prob_fru_ts", "77", kProbList, cameBack(kProb0) + kNotProbational},
        {"rl_log_ts", "-f 4", kProbList, cameBack(kProb0) + kNotProbational},
        {"rl_log_ts", "-l 8", kLogQueue, cameBack(kLogTs0) + atZero + "LUN specified is not valid.\n"},
        {"rl_log_ts", "-f 5 -l 8", kLogQueue, cameBack(kLogTs0) + "LUN specified is not valid.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.args);
        list(kProb0, 100);
        probRecord(kProb1).set("rl_common_ts.next", c.damage == kProbList ? kProb0 : 0);
        target->record("RL_LOG_TS", kLogTs1).set("rl_common_ts.next", c.damage == kLogQueue ? kLogTs0 : 0);
        probRecord(kProb1).set("logts_q.qcnt", c.damage == kLogQueue ? 1000 : 2);
        EXPECT_EQ(run(c.command, c.args), c.want);
    }
}

TEST_F(ProbationalViews, ABreakEndsEachWalk)
{
    const struct {
        const char* command;
        const char* args;
        unsigned polls;
        std::string want;
    } cases[] = {
        {"rl_queue", "", 1,
         "\nFRU Information for Rebuild Logging\nTS:                         0x" + pointer(kProb0) +
             "\nFRU:                        3 \n\n\n"},
        {"rl_prob_fru_ts", "", 0, ""},
        {"rl_log_ts", "-f 5", 3, logTsLines(kLogTs0, 7, "0x10", "123456789A", "0xfffffffe")},
    };
    for (const auto& c : cases) {
        host.breakAfterPolls(c.polls);
        EXPECT_EQ(run(c.command, c.args), c.want) << c.command;
    }
}

TEST_F(ProbationalViews, MissingGlobal)
{
    auto resolves = host.moreExpressions;
    host.moreExpressions = [&](const std::string& e) -> std::uint64_t {
        return e == "VERIDADOR!rl_global_data" ? 0 : resolves(e);
    };
    for (const char* command : {"rl_queue", "rl_prob_fru_ts", "rl_log_ts"})
        EXPECT_EQ(run(command, ""), "Unable to find Symbol rl_global_data. Are symbols loaded?\n") << command;
}

// A link that cannot be read is told and the walk goes on with what was read (0) until its count
// runs out; the drive of an unreadable structure reads as 0.
TEST_F(ProbationalViews, AnUnreadableLinkIsToldAndTheCountRunsOut)
{
    const std::uint64_t unmapped = kRecords + 0x70000;
    probRecord(kProb0).set("rl_common_ts.next", unmapped);
    const std::string out = run("rl_prob_fru_ts", "5");
    const std::uint64_t link = unmapped + target->module("veridador").place("RL_COMMON_TS", "next").offset;
    EXPECT_EQ(out, "Error:Failed to Read address from 0x" + pointer(link) + " for \"next\"\n" + kNotProbational);
}

}  // namespace
}  // namespace rl_views_test
