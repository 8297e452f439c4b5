// The shared !dh and !dh_ios, !dh_free_queue, !dh_free_scbs, !ddrb and !scbd of the 64-bit-target
// flavour over the fixture module's device-handler entries, request blocks, SCBs and scoreboards.
#include "drvobj64_target.h"

#include "framework/walk.h"

#include <gmock/gmock.h>

namespace dh64_test {
namespace {

using namespace drvobj64;
using testing::HasSubstr;

// Record bases for DDRBs, SCBs, scoreboards and name text, 0x1000000 apart so that none of them
// overlap.
constexpr std::uint64_t kDdrbs = 0xFFFFF80040000000ULL;
constexpr std::uint64_t kScbs = 0xFFFFF80041000000ULL;
constexpr std::uint64_t kBoards = 0xFFFFF80042000000ULL;
constexpr std::uint64_t kNames = 0xFFFFF80043000000ULL;

// The banner and end lines frame the sparing section that a single-entry dh prints last.
const char* const kSparingBanner = "\n-------------------- Proactive Sparing Information -----------------\n";
const char* const kSparingEnd = "\n--------------- End Of Proactive Sparing Information ---------------\n";

class DeviceHandler64 : public DrvObjViews64 {
protected:
    // By default the configured FRUs are 0 through 3.
    void SetUp() override
    {
        DrvObjViews64::SetUp();
        fruCount(4);
    }

    // The dh -1 and dh_ios scans read values[20] of this global as the number of FRUs. A count of
    // 2 limits them to entries 0 and 1, and 0 to none.
    void fruCount(std::uint32_t count)
    {
        target->global("VERIDADOR!CoreConfigRuntime_Global", "CORE_CONFIG_RUNTIME").set("values[20]", count);
    }
    // There is no bound here, so entry 5000 still yields an address, and it is one that cannot be
    // read.
    std::uint64_t entry(std::uint32_t n) const { return symbol("VERIDADOR!dd_dev_info") + std::uint64_t{n} * typeSize("DD_DEV_INFO"); }
    testkit::RecordBuilder dev(std::uint32_t n) { return rec("DD_DEV_INFO", entry(n)); }
    // DDRBs are placed 0x200 bytes apart.
    std::uint64_t ddrb(std::uint32_t i) const { return kDdrbs + 0x200 * i; }
    // DDRB i of FRU fru, linked to next.
    void placeDdrb(std::uint32_t i, std::uint32_t fru, std::uint64_t next)
    {
        rec("DDRB", ddrb(i)).set("fru_num", fru).set("iorb.opcode", 0x40 + i).set("next", next);
    }
    // The seven lines of DDRB i, its other fields 0 and its time stamps unset.
    std::string ddrbText(std::uint32_t i, std::uint32_t fru, std::uint64_t next) const
    {
        // Only fru_num, the IORB opcode and next are set, so every other field prints as 0 and the
        // timing lines stay empty.
        return printfText("DDRB: 0x%llx Fru: 0x%x iorb Opcode 0x%x Next 0x%llx\n", ull(ddrb(i)), fru, 0x40 + i, ull(next)) +
               "      Scb: 0x0  last dh code: 0x0\n"
               "      Sg ptr: 0x0  Timer_id: 0x0  Timer_id2: 0x0\n"
               "      IORB:  ReqId: 0x0  Buffer: 0x0  Lba: 0x0  Blocks: 0x0\n"
               "      IORB:  Flags: 0x0  Sender: 0x0  Priority: 0x0  Age: 0x0  ExtraReqInfo: 0x0\n"
               "      REQ TIMING: \n"
               "      SCB TIMING: \n";
    }
    // The running count is always 0 in these tests. The waiting text goes right after its count
    // line and the reserved text after its count line; there is no suspended text.
    std::string queues(const std::string& waiting, const std::string& reserved, std::uint32_t reservedCount = 0) const
    {
        return "\nRunning queue has 0x0 (Queue depth = 0x0)\nWaiting queue has 0x0 \n" + waiting +
               "Suspended queue has 0x0 \n" + printfText("Reserved queue has 0x%x \n", reservedCount) + reserved;
    }

    // 0: alive and open, one DDRB on waiting ring 1 only; 1: dead; 2: alive, held, flags 0x45, a
    // reserved ring of two; 3: alive 2.
    void drives()
    {
        // DDRB 0 links to itself, so entry 0's waiting ring holds one DDRB.
        dev(0).set("alive", 1).set("dev_id", 0x11).set("device_capacity", 0x1000).set("waiting_q[1]", ddrb(0));
        placeDdrb(0, 0, ddrb(0));
        dev(1).set("alive", 0).set("dev_id", 0x12).set("device_capacity", 0x2000);
        // A nonzero queue_hold makes the summary say "Queue is not open". dd_flags 0x45 shows in
        // verbose output as "Has waiting requests" plus "Unknown flags 0x40".
        dev(2).set("alive", 1)
            .set("dev_id", 0x13)
            .set("device_capacity", 0x3000)
            .set("queue_hold", 0x60)
            .set("dd_flags", 0x45)
            .set("dev_log_ptr", 0xFFFFF80000ABC000ULL)
            .set("reserved_q", ddrb(1))
            .set("reserved_count", 2)
            .set("proactive_triggers_info.write_fault_health", 4321)
            .set("proactive_triggers_info.read_hard_error_counts", 0x77);
        // DDRBs 1 and 2 link to each other, forming a ring of two on entry 2's reserved queue. The
        // walk prints each once and stops without a stop line when it comes back to its head.
        placeDdrb(1, 2, ddrb(2));
        placeDdrb(2, 2, ddrb(1));
        // An alive value of 2 is neither 1 nor 0, and the later test shows it reported as dead.
        // Its running chain ends at DDRB 3's null link.
        dev(3).set("alive", 2).set("dev_id", 0x14).set("device_capacity", 0x4000).set("running_q", ddrb(3));
        placeDdrb(3, 3, 0);
        // Clearing here keeps the placement writes out of the write log that TearDown checks.
        host.clearLogs();
    }
    // The reserved count is 2, matching the two DDRBs in the ring.
    std::string drive2Queues() const
    {
        return queues("", ddrbText(1, 2, ddrb(2)) + ddrbText(2, 2, ddrb(1)), 2);
    }
};

// Only entries with alive == 1 get a summary line. Lowering the FRU count drops entry 2, and a
// count of 0 prints nothing at all.
TEST_F(DeviceHandler64, AliveLinesOfTheConfiguredFrus)
{
    drives();
    // Entry 0's waiting ring does not count as active; entries 1 and 3 are not alive.
    EXPECT_EQ(testkit::run("dh", "-1"), "\nDH[0] is alive. VID 0x11 Capacity 0x1000 Queue is open No active requests"
                                        "\nDH[2] is alive. VID 0x13 Capacity 0x3000 Queue is not open Flags 0x45 Has "
                                        "active requests");
    fruCount(2);
    EXPECT_EQ(testkit::run("dh", "-1"), "\nDH[0] is alive. VID 0x11 Capacity 0x1000 Queue is open No active requests");
    fruCount(0);
    EXPECT_EQ(testkit::run("dh", "-1"), "");
}

TEST_F(DeviceHandler64, VerboseAliveEntry)
{
    drives();
    // Sparing is "not suggested" because proactive_sparing_suggested stays 0. The health line
    // pairs the stored 4321 with a fixed limit.
    const std::string expected =
        "\nDH[2] is alive. VID 0x13\nCapacity 0x3000\nCM suspended DH\nHas waiting requests\nUnknown flags 0x40" +
        printfText("\nLog ptr 0x%llx", 0xFFFFF80000ABC000ULL) + "\nRunning queue empty" +
        printfText("\nReserved queue head 0x%llx", ull(ddrb(2))) + "\nSuspend queue empty" + drive2Queues() +
        kSparingBanner + "\nDH[2] Proactive Sparing not suggested. VID 0x13" +
        "\nWrite fault threshold health \t\t\t4321 out of 7833000" + "\nHard Read Error Count Field: 0x77" + kSparingEnd;
    EXPECT_EQ(testkit::run("dh", "2"), expected);
}

TEST_F(DeviceHandler64, QueueHoldAndFlagBits)
{
    struct Case {
        std::uint32_t hold;
        std::uint64_t flags;
        std::string lines;
    };
    // In the expected lines, queue_hold bits 0x01 and 0x04 give the error-processing and
    // marked-dead lines. Bits 0x08 and 0x80 print nothing. A flag bit above 32 shows as "Unknown
    // flags 0x0", so only the low half reaches the text.
    const Case cases[] = {
        {0, 0, "\nQueue is open"},
        {0x01 | 0x02 | 0x04 | 0x10 | 0x20, 0x10 | 0x20,
         "\nError processing in progress\nOnly one active requests allowed\nQueue marked dead\nCM suspended DH"
         "\nDH is initting\nInit in progress\nTimer is set"},
        {0x40, 0x3, "\nCM suspended DH\nHas waiting requests"},
        {0x08 | 0x80, 0x100000000ULL, "\nUnknown flags 0x0"},
    };
    // Every case rewrites entry 5, which has no other fields set, so the capacity reads 0.
    // HasSubstr checks only the stretch from the Capacity line to the Log ptr line.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        dev(5).set("alive", 1).set("queue_hold", c.hold).set("dd_flags", c.flags);
        std::string out = testkit::run("dh", "5");
        EXPECT_THAT(out, HasSubstr("\nCapacity 0x0" + c.lines + "\nLog ptr 0x0\nRunning queue empty"));
    }
}

TEST_F(DeviceHandler64, DeadEntryWithItsDeadInformationAndSuggestedSparing)
{
    drives();
    // The builder is kept so that the dead information and the counters can be added to the same
    // record.
    testkit::RecordBuilder d = dev(1);
    d.set("dead_info.ddrb_ptr", ddrb(3))
        .set("dead_info.req_state", 7)
        .set("dead_info.opcode", 0x2A)
        .set("dead_info.ext_status", 0xE5)
        .set("dead_info.queue_status", 0x05)
        .set("dead_info.dd_flags", 0x70)
        .set("proactive_sparing_suggested", 1)
        .set("proactive_triggers_info.read_hard_error_counts", 0x9);
    // The 19 counters are set to 1 through 19 in order. Each prints with a fixed limit ("out of
    // N"), except other_errors, which has no limit.
    const char* counters[] = {"dev_busy_retry_cnt", "dev_reserved_retry_cnt", "not_ready_retry_cnt",
                              "becoming_ready_retry_cnt", "aborted_cmd_error_retry_cnt",
                              "gen_firmware_error_retry_cnt", "hard_err_no_spare_retry_cnt",
                              "media_err_write_error_retry_cnt", "inv_req_retry_cnt", "dev_detect_error_retry_cnt",
                              "hardware_error_write_fault_retry_cnt", "internal_target_failure_retry_cnt",
                              "scsi_timeout_retry_cnt", "bus_reset_retry_cnt", "scsi_protocol_retries",
                              "scsi_selection_retries", "other_errors", "remaps_this_req_cnt",
                              "modify_disk_cache_retries"};
    for (std::uint32_t i = 0; i < 19; ++i)
        d.set(std::string("dead_info.") + counters[i], i + 1);
    // Both offsets are read from the layouts rather than hard-coded. The suggested-sparing path
    // prints them twice before the suggestion line.
    const std::uint32_t pti = d.place("proactive_triggers_info").offset;
    const std::uint32_t re = target->module("veridador").place("PROACTIVE_TRIGGERS_INFO_TAG", "recovered_errors").offset;
    // The opcode 0x2A prints in decimal as 42. queue_status 0x05 gives the error-processing and
    // marked-dead lines. dd_flags 0x70 gives the init and timer lines plus "Unknown flags 0x40".
    const std::string expected =
        "\nDH[1] is dead. VID 0x12\nCapacity 0x2000\nQueue is open\nLog ptr 0x0\nRunning queue empty"
        "\nReserved queue empty\nSuspend queue empty\n\tDead Info" +
        printfText("\nddrb ptr that took dead: 0x%llx", ull(ddrb(3))) +
        "\nState 7, Opcode 42\nextended status 0xe5\nError processing was in progress\nQueue was marked dead"
        "\nInit was in progress\nTimer was set\nUnknown flags 0x40"
        "\nDev busy count \t\t\t1 out of 30\nDev reserved count \t\t2 out of 100\nNot ready count \t\t3 out of 5"
        "\nBecoming ready count \t\t4 out of 140\nAborted command error count \t\t5 out of 10"
        "\nGen firmware error count \t\t6 out of 2\nHardware error no spare count \t\t7 out of 1"
        "\nMedia error write error count \t\t8 out of 1\nInvalid request error count \t\t9 out of 2"
        "\nDev detected error count \t10 out of 5\nhardware write fault count \t11 out of 5"
        "\ninternal target failure count \t12 out of 5\nScsi timeout count \t\t13 out of 10"
        "\nBus reset count \t\t14 out of 10\nScsi protocol count \t\t15 out of 4\nScsi selection count \t\t16 out of 4"
        "\nOther count \t\t\t17\nRemaps this request count \t18 out of 8\nModify disk cache retry count \t19 out of 3" +
        queues("", "") + kSparingBanner + printfText("Offset pti %d and offset_re = %d\n", pti, re) +
        printfText("1 Offset pti %d and offset_re = %d\n", pti, re) + "\nDH[1] suggested Proactive Sparing. VID 0x12" +
        "\nHard Read Error Count Field: 0x9" + kSparingEnd;
    EXPECT_EQ(testkit::run("dh", "1"), expected);
}

TEST_F(DeviceHandler64, OtherAliveValueIsDeadWithoutDeadInformation)
{
    drives();
    // No "Dead Info" block appears for this entry even though it is reported dead. The check stops
    // at the first queue count line.
    std::string out = testkit::run("dh", "3");
    EXPECT_THAT(out, testing::StartsWith("\nDH[3] is dead. VID 0x14\nCapacity 0x4000\nQueue is open\nLog ptr 0x0" +
                                         printfText("\nRunning queue head 0x%llx", 0ull) +
                                         "\nReserved queue empty\nSuspend queue empty\nRunning queue has"));
}

TEST_F(DeviceHandler64, EntryGivenIsUsedAsGiven)
{
    // Entry 960 lies past the configured drives; it is read where it lies.
    dev(960).set("alive", 1).set("dev_id", 0x960);
    // 960 prints as 0x3c0(960) in dh_ios. Entry 5000's address is unreadable, so a read error
    // names that address.
    std::string out = testkit::run("dh", "0n960");
    EXPECT_THAT(out, testing::StartsWith("\nDH[960] is alive. VID 0x960\nCapacity 0x0\nQueue is open"));
    EXPECT_EQ(testkit::run("dh_ios", "0n960"), "\nFru 0x3c0(960) has no ddrbs\n");
    // An entry that cannot be read.
    EXPECT_EQ(testkit::run("dh", "0n5000"), printfText("Error in reading DD_DEV_INFO at %llx\n", ull(entry(5000))));
}

TEST_F(DeviceHandler64, IosOneFruAndAll)
{
    drives();
    // Entry 0's ring of one appears once, under the waiting queue.
    const std::string fru0 = "\nFru 0x0(0) has ddrbs\n" + queues(ddrbText(0, 0, ddrb(0)), "");
    const std::string fru2 = "\nFru 0x2(2) has ddrbs\n" + drive2Queues();
    // Entry 3's DDRB is on its running queue, so it prints right after the running count line,
    // before the waiting line.
    const std::string fru3 = "\nFru 0x3(3) has ddrbs\n" +
                             printfText("\nRunning queue has 0x0 (Queue depth = 0x0)\n") + ddrbText(3, 3, 0) +
                             "Waiting queue has 0x0 \nSuspended queue has 0x0 \nReserved queue has 0x0 \n";
    struct Case {
        std::uint32_t frus;
        const char* args;
        std::string expected;
    };
    // Empty arguments and -1 both scan every configured FRU, and entry 1 has no DDRBs. With a
    // count of 0, the summary range ends at 0 - 1 = 0xffffffff.
    const Case cases[] = {
        {4, "", fru0 + fru2 + fru3},
        {4, "-1", fru0 + fru2 + fru3},
        {4, "2", fru2},
        {4, "1", "\nFru 0x1(1) has no ddrbs\n"},
        {2, "", fru0},
        {1, "", fru0},
        {0, "", "\nNo ddrbs found for FRUs 0x0 (0) - 0xffffffff (-1)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.frus) + " " + c.args);
        fruCount(c.frus);
        EXPECT_EQ(testkit::run("dh_ios", c.args), c.expected);
    }
    // With entry 0's only ring cleared, no FRU in range has DDRBs. With two FRUs this gives the
    // range summary "0x0 (0) - 0x1 (1)"; with one FRU it gives the single-FRU line instead.
    dev(0).set("waiting_q[1]", 0);
    fruCount(2);
    EXPECT_EQ(testkit::run("dh_ios"), "\nNo ddrbs found for FRUs 0x0 (0) - 0x1 (1)\n");
    fruCount(1);
    EXPECT_EQ(testkit::run("dh_ios"), "\nFru 0x0(0) has no ddrbs\n");
}

// A waiting ring that comes back short of its first DDRB ends only itself: that FRU's later queues
// and the later FRUs follow. A spent budget ends the scan after its stop line.
TEST_F(DeviceHandler64, IosGoesOnAfterARingThatComesBack)
{
    drives();
    // The new chain is 0 → 4 → 5 → 4. It comes back to DDRB 4 rather than to its head 0, so the
    // walk reports DDRB 4 as already visited.
    placeDdrb(0, 0, ddrb(4));
    placeDdrb(4, 0, ddrb(5));
    placeDdrb(5, 0, ddrb(4));
    const std::string ring = ddrbText(0, 0, ddrb(4)) + ddrbText(4, 0, ddrb(5)) + ddrbText(5, 0, ddrb(4));
    const std::string fru0 = "\nFru 0x0(0) has ddrbs\n" +
                             queues(ring + printfText("List walk stopped: 0x%llx was already visited.\n", ull(ddrb(4))), "");
    const std::string fru2 = "\nFru 0x2(2) has ddrbs\n" + drive2Queues();
    const std::string fru3 = "\nFru 0x3(3) has ddrbs\n\nRunning queue has 0x0 (Queue depth = 0x0)\n" + ddrbText(3, 3, 0) +
                             "Waiting queue has 0x0 \nSuspended queue has 0x0 \nReserved queue has 0x0 \n";
    EXPECT_EQ(testkit::run("dh_ios"), fru0 + fru2 + fru3);
    // A budget of 2 prints DDRBs 0 and 4, then the stop line, and nothing more: no suspended or
    // reserved lines and no later FRU.
    brendl::walkStepLimit = 2;
    EXPECT_EQ(testkit::run("dh_ios"), "\nFru 0x0(0) has ddrbs\n\nRunning queue has 0x0 (Queue depth = 0x0)\n"
                                      "Waiting queue has 0x0 \n" + ddrbText(0, 0, ddrb(4)) + ddrbText(4, 0, ddrb(5)) +
                                      "List walk stopped after 2 elements.\n");
}

TEST_F(DeviceHandler64, BreakEndsTheFruLoops)
{
    drives();
    // After the first poll, dh -1 ends following DDRB 0's line.
    host.breakAfterPolls(1);
    EXPECT_EQ(testkit::run("dh", "-1"), "\nDH[0] is alive. VID 0x11 Capacity 0x1000 Queue is open No active requests");
    // The first FRU's ring walk sees the break: its count lines only, and no further FRU.
    host.breakAfterPolls(1);
    EXPECT_EQ(testkit::run("dh_ios"), "\nFru 0x0(0) has ddrbs\n" + queues("", ""));
}

TEST_F(DeviceHandler64, FreeDdrbQueueAndOneDdrb)
{
    // With the free-queue head still 0, nothing prints.
    EXPECT_EQ(testkit::run("dh_free_queue"), "");
    // DDRBs 5 and 6 form a ring, and the walk ends silently when it comes back to DDRB 5.
    placeDdrb(5, 7, ddrb(6));
    placeDdrb(6, 8, ddrb(5));
    host.memory.put64(symbol("VERIDADOR!dd_free_q_head"), ddrb(5));
    EXPECT_EQ(testkit::run("dh_free_queue"), ddrbText(5, 7, ddrb(6)) + ddrbText(6, 8, ddrb(5)));
    EXPECT_EQ(testkit::run("ddrb", printfText("%llx", ull(ddrb(6)))), ddrbText(6, 8, ddrb(5)));
    // With no argument, the address is 0, and the first field read fails.
    EXPECT_EQ(testkit::run("ddrb"), "Err reading DDRB field:fru_num at 0\n");
    // A break after one poll leaves only the first DDRB.
    host.breakAfterPolls(1);
    EXPECT_EQ(testkit::run("dh_free_queue"), ddrbText(5, 7, ddrb(6)));
}

class FreeScbs64 : public DeviceHandler64 {
protected:
    std::uint64_t scb(std::uint32_t i) const { return kScbs + 0x200 * i; }
    void placeScb(std::uint32_t i, std::uint64_t next)
    {
        // bad_lba 0x123456789 is expected as 0x23456789, so only its low 32 bits print.
        // XferTimeout 30 prints as 0x1e.
        rec("SCB", scb(i))
            .set("pNextLink", next)
            .set("TargetBus", 1)
            .set("TargetID", 0x20 + i)
            .set("CMIFlag", 3)
            .set("SGAddr", 0xFFFFF80000005000ULL)
            .set("tag_type", 0x22)
            .set("Direction", 1)
            .set("XferCt", 0x200)
            .set("XferFlag", 4)
            .set("XferTimeout", 30)
            .set("ErrorFlag", 0)
            .set("ErrorCode", 0x16)
            .set("bad_lba", 0x123456789ULL)
            .set("Notify_Function", 0xFFFFF80000007000ULL)
            .set("Notify_Arg1", 0xA)
            .set("Notify_Arg2", 0xB);
    }
    std::string scbText(std::uint32_t i) const
    {
        return printfText("SCB:   0x%llx Bus: 0x1 Target: 0x%x CMIFlag: 0x3 SGAddr: 0x%llx\n", ull(scb(i)), 0x20 + i,
                          0xFFFFF80000005000ULL) +
               "       tag_type: 0x22 Direction: 0x1 XferCt: 0x200 XferFlag: 0x4\n"
               "       XferTimeout: 0x1e ErrorFlag: 0x0 ErrorCode: 0x16 bad_lba: 0x23456789\n" +
               printfText("       Notify_Function: 0x%llx Notify_Arg1: 0x%llx Notify_Arg2: 0x%llx\n",
                          0xFFFFF80000007000ULL, 0xAull, 0xBull);
    }
    // Writes the pool head pointer that dh_free_scbs starts from.
    void head(std::uint64_t first) { host.memory.put64(symbol("VERIDADOR!DH_scb_pool_head"), first); }
};

TEST_F(FreeScbs64, PoolWalksEndAtTheFirstScbANullLinkOrTheBound)
{
    // An empty pool prints nothing. An SCB that links to itself prints once, with no stop line.
    EXPECT_EQ(testkit::run("dh_free_scbs"), "");
    placeScb(0, scb(0));
    head(scb(0));
    EXPECT_EQ(testkit::run("dh_free_scbs"), scbText(0));
    placeScb(0, scb(1));
    placeScb(1, 0);
    EXPECT_EQ(testkit::run("dh_free_scbs"), scbText(0) + scbText(1));
    // 0, then 1 and 2 linked to each other.
    placeScb(1, scb(2));
    placeScb(2, scb(1));
    EXPECT_EQ(testkit::run("dh_free_scbs"), scbText(0) + scbText(1) + scbText(2) +
                                                printfText("List walk stopped: 0x%llx was already visited.\n", ull(scb(1))));
    // Budget 2 stops after SCBs 0 and 1. A break after one poll shows SCB 0 only.
    brendl::walkStepLimit = 2;
    EXPECT_EQ(testkit::run("dh_free_scbs"), scbText(0) + scbText(1) + "List walk stopped after 2 elements.\n");
    host.breakAfterPolls(1);
    EXPECT_EQ(testkit::run("dh_free_scbs"), scbText(0));
}

TEST_F(FreeScbs64, FailuresInsideAnScbLeaveTheWalkGoing)
{
    // A failed 8-byte SGAddr read prints an error and shows 0. A failed 4-byte XferCt read drops
    // the rest of SCB 0's text. In both cases the link is still followed, so SCB 1 prints whole.
    placeScb(0, scb(1));
    placeScb(1, 0);
    head(scb(0));
    const std::uint64_t sg = rec("SCB", scb(0)).at("SGAddr");
    const std::uint64_t count = rec("SCB", scb(0)).at("XferCt");
    host.memory.failReads(sg, 8);
    host.memory.failReads(count, 4);
    EXPECT_EQ(testkit::run("dh_free_scbs"),
              printfText("Error:Failed to Read address from 0x%llx for \"SGAddr\"\n", ull(sg)) +
                  printfText("SCB:   0x%llx Bus: 0x1 Target: 0x20 CMIFlag: 0x3 SGAddr: 0x0\n", ull(scb(0))) +
                  printfText("Err reading SCB field:XferCt at %llx\n", ull(scb(0))) + scbText(1));
}

TEST_F(FreeScbs64, APointerReadShortCountsAsZero)
{
    // SCB 1's SGAddr, Notify_Arg1 and link come back with their low half only: each shows 0 after
    // its text, and the walk ends at the link instead of following the half read.
    placeScb(0, scb(1));
    placeScb(1, scb(2));
    placeScb(2, 0);
    head(scb(0));
    // With partial reads on, each failed upper half is read short. The pointer prints as 0 after
    // an error line, and the half-read link ends the walk, so SCB 2 never shows.
    host.partialReads = true;
    const std::uint64_t sg = rec("SCB", scb(1)).at("SGAddr");
    const std::uint64_t arg1 = rec("SCB", scb(1)).at("Notify_Arg1");
    const std::uint64_t link = rec("SCB", scb(1)).at("pNextLink");
    for (std::uint64_t pointer : {sg, arg1, link})
        host.memory.failReads(pointer + 4, 4);
    EXPECT_EQ(testkit::run("dh_free_scbs"),
              scbText(0) + printfText("Error:Failed to Read address from 0x%llx for \"SGAddr\"\n", ull(sg)) +
                  printfText("SCB:   0x%llx Bus: 0x1 Target: 0x21 CMIFlag: 0x3 SGAddr: 0x0\n", ull(scb(1))) +
                  "       tag_type: 0x22 Direction: 0x1 XferCt: 0x200 XferFlag: 0x4\n"
                  "       XferTimeout: 0x1e ErrorFlag: 0x0 ErrorCode: 0x16 bad_lba: 0x23456789\n" +
                  printfText("Error:Failed to Read address from 0x%llx for \"Notify_Arg1\"\n", ull(arg1)) +
                  printfText("       Notify_Function: 0x%llx Notify_Arg1: 0x0 Notify_Arg2: 0xb\n", 0xFFFFF80000007000ULL) +
                  printfText("Error:Failed to Read address from 0x%llx for pNextLink\n", ull(link)));
}

// Reuses the device-handler fixture unchanged for !scbd.
class Scoreboard64 : public DeviceHandler64 {};

TEST_F(Scoreboard64, ValueAndWaitingProcess)
{
    const std::uint64_t board = kBoards, sptbl = kBoards + 0x100, uptbl = kBoards + 0x200;
    // value is shown as 0xcc, which is 0xF0 XOR 0x3C.
    rec("SCOREBOARD", board).set("mask", 0xF0).set("history", 0x3C);
    const std::string top = printfText("SCOREBOARD 0x%llx:\n", ull(board)) +
                            "    Mask:            0x000000f0\n    History:         0x0000003c\n"
                            "    value=           0x000000cc\n";
    // With list_head 0, the output is "No waiting process".
    EXPECT_EQ(testkit::run("scbd", printfText("%llx", ull(board))), top + "    Waiting Process: No waiting process\n\n");

    // The waiting process is reached through the chain scoreboard → SPTBL → UPTBL → name pointer.
    rec("SCOREBOARD", board).set("list_head", sptbl);
    rec("SPTBL", sptbl).set("user_ptbl", uptbl);
    rec("UPTBL", uptbl).set("name", kNames);
    host.memory.map(kNames, 0x100);
    // A 100-character name is cut to its first 96 characters.
    const std::string name(100, 'q');
    host.memory.putText(kNames, name);
    EXPECT_EQ(testkit::run("scbd", printfText("%llx", ull(board))),
              top + "    Waiting Process: " + name.substr(0, 96) + "\n\n");
    host.memory.putText(kNames, "diskScanner");
    EXPECT_EQ(testkit::run("scbd", printfText("%llx", ull(board))), top + "    Waiting Process: diskScanner\n\n");
    // A name that cannot be read whole shows empty.
    host.memory.failReads(kNames + 90, 1);
    EXPECT_EQ(testkit::run("scbd", printfText("%llx", ull(board))),
              top + printfText("Read name @ 0x%llx failed.\n", ull(kNames)) + "    Waiting Process: \n\n");
}

TEST_F(Scoreboard64, UnreadableRecords)
{
    // With no argument, the scoreboard at 0 is read and fails after the header.
    EXPECT_EQ(testkit::run("scbd"), "SCOREBOARD 0x0:\nError reading SCOREBOARD at 0\n");
    // The SPTBL address has no record, so the error comes last.
    rec("SCOREBOARD", kBoards).set("list_head", kBoards + 0x800);
    EXPECT_THAT(testkit::run("scbd", printfText("%llx", ull(kBoards))),
                testing::EndsWith(printfText("Error reading SPTBL at %llx\n", ull(kBoards + 0x800))));
}

}  // namespace
}  // namespace dh64_test
