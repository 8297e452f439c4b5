// The rebuild-logging views: the switch parser, the dirty runs of a log's partitions against the
// snapshot, the probational structures and their log requests, and their bounds.
#include "framework/args.h"
#include "framework/abort.h"
#include "framework/walk.h"
#include "lu_raid/rl_options.h"
#include "lu_raid_fixture.h"
#include "lu_service_records.h"

#include <string>
#include <vector>

namespace rl_views_test {
namespace {

using namespace luraidtest;
using testkit::RecordImage;

// The unit type given to bindUnit for every unit the logs' partitions name.
constexpr std::uint32_t kDisk = 0x2000;
// These are host addresses for the global rebuild-logging record, the 32-entry log pointer table,
// and a shared log that every unplaced slot points at.
constexpr std::uint64_t kGlobal = 0x90000000, kLogsPointer = 0x90010000, kFreeLog = 0x92000000;
constexpr std::uint64_t kLog0 = 0x91000000, kLog1 = 0x91100000;

// The usage text printed after a missing value or an unknown switch.
const std::string kRlLogTsUsage =
    "!rl_log_ts\n  Display information related to the Log Request Tracking structure.\n!rl_log_ts [-f fru]\n  "
    "Display information related to the Log Request Tracking structure     for a given FRU.\n!rl_log_ts [-f fru] "
    "[-l lun]\n  Display information related to the Log Request Tracking structure     for a given FRU & Lun.\n\n";
const std::string kNotProbational = "FRU number specified is not valid or not under probation.\n";
const std::string kLogHead = "FRU     : 5 \nLogging : Yes \n\n\tPartition having dirty regions. \n";
const std::string kRunHead = "Dirty Region      :\n\tStart Address\tEnd Address\n";

class RlTest : public LuRaidTest {
protected:
    const brendl::RebuildLogLayouts& R = testkit::serviceLayouts().rl;
    // There is one pointer per log slot. placeLogs writes all 32, so a test only overrides the
    // slots it uses.
    std::vector<std::uint64_t> logs = std::vector<std::uint64_t>(32, kFreeLog);

    // The log table with every slot at the free log unless placed otherwise.
    void placeLogs() {
        placeAdm();
        host.resolve("VERIDADOR!rlt_logs_ptr", kLogsPointer);
        // Pointers are stored as 32-bit words 4 bytes apart, so each log address placed must fit
        // in 32 bits.
        for (std::uint32_t i = 0; i < 32; ++i)
            host.memory.put32(kLogsPointer + 4 * i, static_cast<std::uint32_t>(logs[i]));
        // The shared log is for drive -1 and is not logging, and the expected outputs show nothing
        // printed for the slots pointing at it.
        testkit::rlLogImage(-1, false, {}).place(host.memory, kFreeLog);
    }
    // Unit 7 from block start to end on drive 5, partition slot 0.
    void diskUnit(std::uint64_t start, std::uint64_t end) {
        // A capacity of end - start + 1 makes end the unit's last block, so 100000 to 110000
        // prints as 186A0 to 1ADB0.
        testkit::bindUnit(adm, 7, kDisk, end - start + 1, {5});
        adm.unit(7).set(L.unit.addressOffset, start);
    }
    // This builds the header of one partition block followed by the run column header. The runs
    // and closing dashes are added by each expectation.
    std::string partitionHead(std::uint32_t s, std::uint32_t lun, bool sd, bool ed) {
        return "Partition         : " + std::to_string(s) + " (LUN " + std::to_string(lun) + ")\n" +
               "Start of LUN Dirty: " + (sd ? "Yes" : "No") + " \n" + "End of LUN Dirty  : " + (ed ? "Yes" : "No") +
               " \n" + kRunHead;
    }
};

TEST_F(RlTest, ParseOptions) {
    struct Case {
        const char* text;
        std::int32_t fru, lun;
        std::string printed;
    };
    // An unknown-switch line carries the switch character's code in octal ('x' is 0170, 'q' 0161).
    // A repeated switch keeps its first value and prints one line with no usage. A value that is
    // not a number does not count as given, so "-f x -f 5" takes 5 silently.
    const Case cases[] = {
        {"", -1, -1, ""},
        {"-f 7 -l 12", 7, 12, ""},
        {"-f", -1, -1, "Missing value for switch -f:\n" + kRlLogTsUsage},
        {"-x 3", -1, -1, "Unknown switch: '-x' (0170)\n" + kRlLogTsUsage},
        {"-f 4 -f 5", 4, -1, "-f specified more than once.\n"},
        {"-l 1 -l 2", -1, 1, "-l specified more than once.\n"},
        {"-f x -f 5", 5, -1, ""},
    };
    for (const Case& c : cases) {
        host.clearLogs();
        // The parser keeps state between calls, so each case resets it first.
        brendl::resetOptionParser();
        std::int32_t fru = -1, lun = -1;
        brendl::rl_parse_options(c.text, &fru, &lun);
        EXPECT_EQ(fru, c.fru) << c.text;
        EXPECT_EQ(lun, c.lun) << c.text;
        EXPECT_EQ(host.output, c.printed) << c.text;
    }
}

TEST_F(RlTest, UnitStartDirtyOpensAtTheUnitsFirstBlock) {
    diskUnit(100000, 110000);
    logs[0] = kLog0;
    // Drive 5 logs slot 0 with its start-of-unit flag and an empty bitmap. The single run goes
    // from the unit's first block 0x186A0 to 0x18BFF, just before 0x18C00 = 33 × 3072, which is
    // the next boundary of the 3072-block regions seen in the runs below.
    testkit::rlLogImage(5, true, {0}, {0}).place(host.memory, kLog0);
    placeLogs();
    // With no switches every slot is walked, and only slot 0 holds a log for a real drive.
    EXPECT_EQ(testkit::run("rl_log"),
              kLogHead + partitionHead(0, 7, true, false) + "\t\t186A0   \t18BFF   \n-----------\n\n");
}

TEST_F(RlTest, EveryThirtyTwoBitFlavourReadsTheSameLog) {
    // The callback runs once per 32-bit flavour, and each run gets a fixture built with that
    // flavour's layouts.
    testkit::forEachTarget32Flavour([&](const brendl::Profile& p) {
        // The fixture built with the flavour's layouts.
        struct Flavoured : RlTest {
            // gtest leaves TestBody pure virtual, so the local fixture needs an empty one before
            // it can be constructed.
            void TestBody() override {}
            void build(const brendl::Profile& p) {
                // SetUp is called by hand because gtest does not run this object. The profile is
                // set before any image is built with its layouts.
                SetUp();
                brendl::useProfile(&p);  // a load starts from the library's own
                diskUnit(100000, 110000);
                logs[0] = kLog0;
                testkit::rlLogImage(5, true, {0}, {0}).place(host.memory, kLog0);
                placeLogs();
            }
        } flavoured;
        flavoured.build(p);
        EXPECT_EQ(testkit::run("rl_log", "-f 5"),
                  kLogHead + partitionHead(0, 7, true, false) + "\t\t186A0   \t18BFF   \n-----------\n\n");
    });
}

TEST_F(RlTest, RunsFromTheBitmapAndUpToTheLastBlock) {
    diskUnit(100000, 110000);
    logs[3] = kLog0;
    // The fourth argument lists slots whose start of unit is dirty and the fifth those whose end
    // is. Here only the end is.
    RecordImage log = testkit::rlLogImage(5, true, {0}, {}, {0});
    // The first piece's bit is not consulted: the start-of-unit bit governs it.
    testkit::markRegion(log, 1, 0);
    // Word 1 bit 1 is region 33, blocks 0x18C00 to 0x197FF. Word 1 bit 0 is region 32, which holds
    // the unit's first block 0x186A0.
    testkit::markRegion(log, 1, 1);
    log.place(host.memory, kLog0);
    placeLogs();
    // The end-dirty run starts at region 35's first block, 0x1A400 (35 × 3072), and stops at the
    // unit's last block 0x1ADB0 rather than at the region's end.
    EXPECT_EQ(testkit::run("rl_log"),
              kLogHead + partitionHead(0, 7, false, true) + "\t\t18C00   \t197FF   \n\t\t1A400   \t1ADB0\n-----------\n\n");
}

TEST_F(RlTest, DriveAndLunSwitches) {
    diskUnit(100000, 110000);
    testkit::bindUnit(adm, 12, kDisk, 4096, {6}, 3);
    logs[0] = kLog0;
    logs[1] = kLog1;
    testkit::rlLogImage(5, true, {0}, {0}).place(host.memory, kLog0);
    // Drive 6's log is not logging and lists no partitions, so only its header is printed.
    testkit::rlLogImage(6, false, {}).place(host.memory, kLog1);
    placeLogs();
    // No log names drive 7, so -f 7 finds no probational drive.
    EXPECT_EQ(testkit::run("rl_log", "-f 7"), kNotProbational);
    // -l 12 keeps only drives holding unit 12. Drive 6's header prints, while drive 5's log, which
    // holds unit 7, does not.
    EXPECT_EQ(testkit::run("rl_log", "-l 12"),
              "FRU     : 6 \nLogging : No \n\n\tPartition having dirty regions. \n-----------\n\n");
    // Drive 6 does not hold unit 7 and no drive holds unit 2086. Both filters print nothing, not
    // even the not-probational line.
    EXPECT_EQ(testkit::run("rl_log", "-f 6 -l 7"), "");
    EXPECT_EQ(testkit::run("rl_log", "-l 2086"), "");
    // An unknown switch is told and the command goes on, with no filter taken.
    const std::string whole = testkit::run("rl_log", "");
    EXPECT_NE(whole, "");
    // The unknown-switch line and usage come first, followed by the same output as a run with no
    // switches.
    EXPECT_EQ(testkit::run("rl_log", "-q"), "Unknown switch: '-q' (0161)\n" + kRlLogTsUsage + whole);
}

// A drive beyond the table, a partition owned by a unit beyond it, a run past the bitmap.
TEST_F(RlTest, BoundsOfTheLog) {
    // Drive 6's slot 0 names unit 9999, past the unit table. Drive 6's block therefore shows no
    // partition, though its log flags slot 0 at both ends.
    adm.fru(6).element(L.fru.partitions, 0).set(L.partition.lun, 9999);
    testkit::bindUnit(adm, 8, kDisk, 100000, {7});
    // Unit 8 starts at 1923500000 (0x72A647E0), in region 626139 of 3072 blocks, which is word
    // 19566 bit 27.
    adm.unit(8).set(L.unit.addressOffset, 1923500000);
    logs[0] = kLog0;
    logs[1] = kLog1;
    logs[2] = kLog0 + 0x20000;
    // Drive 5000 is past the drive table, so its block has a header and no partitions.
    testkit::rlLogImage(5000, true, {0}).place(host.memory, kLog0);
    testkit::rlLogImage(6, true, {0}, {0}, {0}).place(host.memory, kLog1);
    RecordImage far = testkit::rlLogImage(7, true, {0}, {0}, {0});
    for (std::uint32_t b = 28; b < 32; ++b)
        testkit::markRegion(far, 19566, b);
    far.place(host.memory, kLog0 + 0x20000);
    placeLogs();
    EXPECT_EQ(testkit::run("rl_log"),
              "FRU     : 5000 \nLogging : Yes \n\n\tPartition having dirty regions. \n-----------\n\n"
              "FRU     : 6 \nLogging : Yes \n\n\tPartition having dirty regions. \n-----------\n\n"
              "FRU     : 7 \nLogging : Yes \n\n\tPartition having dirty regions. \n" +
                  partitionHead(0, 8, true, true) + "\t\t72A647E0   \t72A67FFF   \n-----------\n\n");
}

TEST_F(RlTest, ReadFailuresAndABreakDuringALogRead) {
    diskUnit(100000, 110000);
    logs[0] = kLog0;
    logs[1] = kLog1;
    testkit::rlLogImage(5, true, {0}, {0}).place(host.memory, kLog0);
    testkit::rlLogImage(-1, true, {}).place(host.memory, kLog1);
    placeLogs();
    // No log names drive 9, so a full -f 9 run walks all 32 slots. Its poll count is used to place
    // the break below.
    testkit::run("rl_log", "-f 9");
    unsigned total = host.polls;
    host.clearLogs();
    host.polls = 0;
    // Each slot: one break test, then one before each of its 1024-byte pieces but the last. The
    // break falls on the tenth piece of slot 0's log.
    host.breakAfterPolls(total - 32 * 77 + 10);
    // The break leaves the output empty and sets the sticky abort flag.
    EXPECT_EQ(testkit::run("rl_log", "-f 9"), "");
    EXPECT_EQ(brendl::stickyAbort, 1u);
    bool slot0 = false;
    // Part of slot 0's log must have been read, and none of slot 1's.
    for (const testkit::MemoryRead& read : host.reads) {
        slot0 = slot0 || (read.address >= kLog0 && read.address < kLog0 + R.logSize);
        EXPECT_FALSE(read.address >= kLog1 && read.address < kLog1 + R.logSize) << "slot 1 was read after the break";
    }
    EXPECT_TRUE(slot0);

    // Four failing bytes inside the second log fail the read of the whole record, which is
    // reported at the log's base address. The walk then goes on to the not-probational line.
    host.memory.failReads(kLog1 + 4096, 4);
    EXPECT_EQ(testkit::run("rl_log", "-f 9"), "Read RL_LOG @ 0x91100000 failed.\n" + kNotProbational);
    // A failed read of the pointer table ends the command with only its message.
    host.memory.failReads(kLogsPointer, 4);
    EXPECT_EQ(testkit::run("rl_log"), "Read RLT Log Pointer @ 0x90010000 failed.\n");
}

class RlStructuresTest : public RlTest {
protected:
    static constexpr std::uint64_t kProb1 = 0x90001000, kProb2 = 0x90002000;
    static constexpr std::uint64_t kTs1 = 0x90003000, kTs2 = 0x90004000, kTs3 = 0x90005000;

    // count goes into the global record and is the number of structures the walks follow, whatever
    // the next pointers say.
    void placeStructures(std::uint32_t count = 2) {
        host.resolve("VERIDADOR!rl_global_data", kGlobal);
        testkit::rlGlobalImage().set(R.globalFirst, kProb1).set(R.globalCount, count).place(host.memory, kGlobal);
        // The state routine address resolves to this symbol, so every State line prints it by
        // name.
        host.symbolAt(0x80700000, "VERIDADOR!rl_state_logging");
        // The first structure is for drive 3. Its next is the second structure, and its log queue
        // holds one request, kTs1.
        testkit::rlProbFruTsImage()
            .set(R.next, kProb2).set(R.fru, 3).set(R.stateRoutine, 0x80700000).set(R.command, 0x21)
            .set(R.peerRequestId, 0x11).set(R.localRequestId, 0x12).set(R.logSynched, 1)
            .set(R.logQueue.first, kTs1).set(R.logQueue.count, 1).set(R.pendingQueue.count, 4)
            .place(host.memory, kProb1);
        // The second structure is for drive 4 and has no next. Its log queue holds kTs2 and then
        // kTs3 through kTs2's next.
        testkit::rlProbFruTsImage()
            .set(R.fru, 4).set(R.stateRoutine, 0x80700000).set(R.logQueue.first, kTs2).set(R.logQueue.count, 2)
            .place(host.memory, kProb2);
        testkit::rlLogTsImage().set(R.fru, 3).set(R.logTsLun, 1).place(host.memory, kTs1);
        testkit::rlLogTsImage().set(R.next, kTs3).set(R.fru, 4).set(R.logTsLun, 2).place(host.memory, kTs2);
        // This is the request that the -l 9 lookups find.
        testkit::rlLogTsImage()
            .set(R.fru, 4).set(R.logTsLun, 9).set(R.logTsLba, 0x100000200).set(R.logTsBlockCount, 0x80)
            .set(R.logTsSenderId, 0xFFFE).set(R.stateRoutine, 0x80700000)
            .place(host.memory, kTs3);
    }
};

// The log request for unit 9, the second structure's last.
const std::string kRequestOfUnit9 = "TS:                         0x90005000\n"
                                    "FRU:                        4 \n"
                                    "State:                      VERIDADOR!rl_state_logging\n"
                                    "Command:                    0x0 \n"
                                    "Peer RequestId:             0x0 \n"
                                    "Local RequestId:            0x0 \n"
                                    "LUN:                        9 \n"
                                    "Block count:                0x80 \n"
                                    "LBA:                        100000200 \n"
                                    "Sender Id:                  0xfffffffe \n";

TEST_F(RlStructuresTest, LogRequestOfTheSecondStructure) {
    placeStructures();
    // -l 9 searches every structure's log queue and prints only kTs3. Unit 10 appears in none of
    // them.
    EXPECT_EQ(testkit::run("rl_log_ts", "-l 9"), kRequestOfUnit9);
    EXPECT_EQ(testkit::run("rl_log_ts", "-l 10"), "LUN specified is not valid.\n");
    EXPECT_EQ(testkit::run("rl_log_ts", "-f 8"), kNotProbational);
}

TEST_F(RlStructuresTest, ProbationalStructures) {
    placeStructures();
    EXPECT_EQ(testkit::run("rl_prob_fru_ts", "3"),
              "TS:                         0x90001000\n"
              "FRU:                        3 \n"
              "State:                      VERIDADOR!rl_state_logging\n"
              "Command:                    0x21 \n"
              "Peer RequestId:             0x11 \n"
              "Local RequestId:            0x12 \n"
              "Log Synched:                Yes \n"
              "Pending Message Queue:      0x0 \tCount: 4 \n"
              "Log Request Queue:          0x90003000 \tCount: 1 \n"
              "Lun Specific Request Queue: 0x0 \tCount: 0 \n"
              "-----------\n");
    // No structure is for drive 7.
    EXPECT_EQ(testkit::run("rl_prob_fru_ts", "7"), kNotProbational);
    // rl_queue prints only each structure's address, drive and state, in list order.
    EXPECT_EQ(testkit::run("rl_queue"),
              "\nFRU Information for Rebuild Logging\n"
              "TS:                         0x90001000\nFRU:                        3 \n"
              "State:                      VERIDADOR!rl_state_logging\n\n\n"
              "TS:                         0x90002000\nFRU:                        4 \n"
              "State:                      VERIDADOR!rl_state_logging\n\n\n");
}

// A list that loops back on itself, and a count the list cannot hold.
TEST_F(RlStructuresTest, CyclicListStopsWhereItComesBack) {
    // A count this large cannot end the walk, so only the visited check can.
    placeStructures(0xFFFFFFFF);
    // The first word of kProb2 is its next field, as the stop message's address shows, so the list
    // loops back to kProb1.
    host.memory.put32(kProb2, static_cast<std::uint32_t>(kProb1));
    std::string printed = testkit::run("rl_queue");
    const std::string stop = "List walk stopped: 0x90001000 was already visited.\n";
    EXPECT_NE(printed.find(stop), std::string::npos) << printed;
    // find and rfind agree only when the line appears once.
    EXPECT_EQ(printed.find(stop), printed.rfind(stop)) << "told once";
}

// The first list closes into a cycle and the rest is sound: the walk of that list ends where it
// comes back, and the command goes on as where that list ends, with its not-valid lines, since
// every structure and request the list reaches was looked at.
TEST_F(RlStructuresTest, AfterACyclicListTheCommandGoesOnAsWhereTheListEnds) {
    const std::string probBack = "List walk stopped: 0x90001000 was already visited.\n";
    const std::string requestBack = "List walk stopped: 0x90003000 was already visited.\n";
    enum Damage { kProbList, kFirstLogQueue };
    const struct {
        const char* command;
        const char* args;
        Damage damage;
        std::string want;
    } cases[] = {
        {"rl_prob_fru_ts", "77", kProbList, probBack + kNotProbational},
        {"rl_log_ts", "-f 5", kProbList, probBack + kNotProbational},
        {"rl_log_ts", "-l 7", kFirstLogQueue, requestBack + "LUN specified is not valid.\n"},
        {"rl_log_ts", "-l 9", kFirstLogQueue, requestBack + kRequestOfUnit9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.args);
        // Where the damage is in a log queue, the structure list is sound: its count is its length.
        placeStructures(c.damage == kProbList ? 0xFFFF : 2);
        if (c.damage == kProbList) {
            host.memory.put32(kProb2, static_cast<std::uint32_t>(kProb1));
        } else {
            // kTs1's next points at itself and the first queue's count is raised to 1000, so only
            // the visited check ends that queue's walk.
            host.memory.put32(kTs1, static_cast<std::uint32_t>(kTs1));
            host.memory.put32(kProb1 + R.logQueue.count.offset, 1000);
        }
        EXPECT_EQ(testkit::run(c.command, c.args), c.want);
    }
}

// The walks follow the count alone: a list shorter than its count reads address 0, and that failed
// read ends the command after its message, with no not-valid line after it.
TEST_F(RlStructuresTest, AListShorterThanItsCountReadsAddressZero) {
    const std::string structures = "\nFRU Information for Rebuild Logging\n"
                                   "TS:                         0x90001000\nFRU:                        3 \n"
                                   "State:                      VERIDADOR!rl_state_logging\n\n\n"
                                   "TS:                         0x90002000\nFRU:                        4 \n"
                                   "State:                      VERIDADOR!rl_state_logging\n\n\n";
    const std::string probAtZero = "Read RL_PROB_FRU_TS @ 0x00000000 failed.\n";
    const std::string requestAtZero = "Read RL_LOG_TS @ 0x00000000 failed.\n";
    enum Short { kProbList, kFirstLogQueue };
    const struct {
        const char* command;
        const char* args;
        Short shortList;
        std::string want;
    } cases[] = {
        {"rl_queue", "", kProbList, structures + probAtZero},
        {"rl_prob_fru_ts", "7", kProbList, probAtZero},
        {"rl_log_ts", "-f 5", kProbList, probAtZero},
        {"rl_log_ts", "-l 7", kFirstLogQueue, requestAtZero},
        {"rl_log_ts", "-f 3 -l 9", kFirstLogQueue, requestAtZero},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.args);
        // A count of 3 for two structures makes the walk follow the second one's zero next. A log
        // queue count of 2 does the same after kTs1.
        placeStructures(c.shortList == kProbList ? 3 : 2);
        if (c.shortList == kFirstLogQueue)
            host.memory.put32(kProb1 + R.logQueue.count.offset, 2);
        EXPECT_EQ(testkit::run(c.command, c.args), c.want);
    }
}

TEST_F(RlStructuresTest, MissingSymbolAndFailedRead) {
    // rl_global_data is resolved only in placeStructures, so this first run finds no symbol.
    EXPECT_EQ(testkit::run("rl_queue"), "Unable to find Symbol rl_global_data. Are symbols loaded?\n");
    placeStructures();
    // -f 4 must reach the second structure through the first, so the failing read ends the command
    // with its message.
    host.memory.failReads(kProb2, 4);
    EXPECT_EQ(testkit::run("rl_prob_fru_ts", "4"), "Read RL_PROB_FRU_TS @ 0x90002000 failed.\n");
}

}  // namespace
}  // namespace rl_views_test
