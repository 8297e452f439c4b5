// The NT back end's views (!ntbescb, !ntbeactivescbs, !ntbedonescbs, !ntbeports, !ntbestats) and
// the SCB names.
#include "backend_fixture.h"

#include "drvobj_trace/backend_names.h"
#include "framework/walk.h"

#include <gtest/gtest.h>

namespace ntbe_test {
namespace {

using namespace backendtest;
using testkit::run;

// Names come back long, or as one letter when the second argument is true; an unknown direction
// gives "Unknown SCB Direction" or "?".
TEST(ScbNames, TablesAndTheirUnknownTexts) {
    using brendl::scb_dir_name;
    EXPECT_STREQ(scb_dir_name(0xFFFFFFFF, false), "SCB_DIR_WRITE");
    EXPECT_STREQ(scb_dir_name(0xFFFFFFFF, true), "W");
    EXPECT_STREQ(scb_dir_name(2, false), "Unknown SCB Direction");
    EXPECT_STREQ(scb_dir_name(2, true), "?");
    // Any transfer flag other than -1 names a normal value, the negative -2 included.
    EXPECT_STREQ(brendl::scb_xfer_flag_name(5), "Normal postive value");
    EXPECT_STREQ(brendl::scb_xfer_flag_name(static_cast<std::uint32_t>(-2)), "Normal postive value");
    EXPECT_STREQ(brendl::scb_xfer_flag_name(static_cast<std::uint32_t>(-1)), "SCB_VERIFY_XFER_CT");
    EXPECT_STREQ(brendl::scb_dev_reset_name(2), "Unknown SCB Dev Reset Flag");
    EXPECT_STREQ(brendl::scb_driver_flag_name(0x10), "Unknown SCB Driver Flag");
    // Codes are 64-bit so both 0x80000000 and negative literals can be written as they read; the
    // loop casts each to the 32-bit value the function takes. The table has gaps, which 284, 290,
    // 291, 298, 0x80000005, -1 and -26 hit.
    struct Case {
        std::int64_t code;
        const char* name;
    } cases[] = {
        {257, "SCSI_CC_NOERR"},
        {272, "SCSI_CC_HARDWARE_ERROR"},
        {283, "SCSI_CC_MEDIA_ERR_DONT_REMAP"},
        {284, "Unknown SCB Error Code"},
        {285, "SCSI_CC_HARDWARE_ERROR_NO_SPARE"},
        {289, "SCSI_CC_VENDOR_SPECIFIC_09_80_00"},
        {290, "Unknown SCB Error Code"},
        {291, "Unknown SCB Error Code"},
        {292, "SCSI_CC_RECOVERED_WRITE_FAULT"},
        {297, "SCSI_CC_ABORTED_CMD_ATA_TO"},
        {298, "Unknown SCB Error Code"},
        {0x80000000, "SCSI_DEVICE_RESERVED"},
        {0x80000004, "SCSI_CHECK_COND_OTHER_SLOT"},
        {0x80000005, "Unknown SCB Error Code"},
        {-1, "Unknown SCB Error Code"},
        {-2, "SCSI_UNEXPECTEDDISCONNECT"},
        {-10, "SCSI_STATUSPARITYERROR"},
        {-12, "SCSI_DEVICE_NOT_PRESENT/SCSI_SELECTIONTIMEOUT"},
        {-13, "SCSI_BUSRESET/SCSI_DRVABORT"},
        {-20, "SCSI_SLOT_BUSY"},
        {-25, "SCSI_IO_LINKDOWN_ABORT"},
        {-26, "Unknown SCB Error Code"},
        {-33, "SCSI_NO_DEVICE_DRIVER"},
        {-35, "SCSI_UNSUPPORTED_IOCTL_OPTION"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(brendl::scb_error_name(static_cast<std::uint32_t>(c.code)), c.name) << c.code;
}

// Target addresses for the NTBE tests.
constexpr std::uint32_t kScbs = 0x84000000, kContexts = 0x84100000, kPending = 0x84200000, kAll = 0x84300000,
                        kDone = 0x84400000, kPorts = 0x84500000, kCounters = 0x84600000;

// Maps the per-bus pending queues, the all-contexts head and the done queues, and names 0x90000000
// so that full() can expect the notify function by symbol.
class NtbeTest : public BackendViewTest {
protected:
    void SetUp() override {
        BackendViewTest::SetUp();
        host.resolve("VERIDADOR!NTBEDualCpuPendingNTBE_IO_CONTEXT", kPending);
        // One dual queue per bus is mapped, so buses that pending() never fills can be read, and
        // the expected outputs show nothing for them.
        host.memory.map(kPending, std::uint64_t{NT.dualSize} * NT.buses);
        host.resolve("VERIDADOR!NTBEAllDmrbs", kAll);
        // Holds the head of the all-contexts list, which tests write with put32.
        host.memory.map(kAll, 8);
        host.resolve("VERIDADOR!NTBEDoneScbs", kDone);
        host.memory.map(kDone, NT.dualSize);
        host.symbolAt(0x90000000, "VERIDADOR!ntbeDone");
    }
    static std::uint32_t scbAt(std::uint32_t i) { return kScbs + 0x100 * i; }
    static std::uint32_t contextAt(std::uint32_t i) { return kContexts + 0x1000 * i; }
    // SCB i with direction, error code and its disk address and blocks in the CDB; next links it.
    void scb(std::uint32_t i, std::uint32_t direction, std::uint32_t error, std::uint32_t next = 0) {
        RecordImage image = testkit::scbImage();
        // Driver flags 0x80000001 expand to two names in full(), SCB_DONE and READ_HIT; a dev
        // reset of 1 shows as SCB_RESET_DEVICE.
        image.set(SC.queueNext, next).set(SC.bus, 1).set(SC.target, 10 + i).set(SC.cmiFlag, 2).set(SC.tagType, 3);
        image.set(SC.tagNumber, 4).set(SC.direction, direction).set(SC.devReset, 1).set(SC.driverFlags, 0x80000001);
        image.set(SC.xferCt, 0x200).set(SC.xferFlag, 5).set(SC.xferTimeout, 30).set(SC.errorFlag, 1);
        image.set(SC.errorCode, error).set(SC.badLba, 0x77).set(SC.notifyFunction, 0x90000000);
        image.set(SC.notifyArg1, 0xA1).set(SC.notifyArg2, 0xA2 + i).set(SC.tcbPtr, 0x7C);
        const std::uint8_t cdb[12] = {0x28, 0, 0x12, 0x34, 0x56, static_cast<std::uint8_t>(0x78 + i), 0, 0x01, 0x02,
                                      0, 0, 0};
        image.bytes(SC.cdb, cdb, sizeof cdb);
        image.place(host.memory, scbAt(i));
    }
    // Brief row: SCB address, bus, target, direction letter, disk address, block count 0x102 and
    // the second notify argument.
    static std::string brief(std::uint32_t i, const char* letter) {
        return f("%08x %d %2d %s %8x %6x  %8x\n", scbAt(i), 1, 10 + i, letter, 0x12345678 + i, 0x102, 0xA2 + i);
    }
    static std::string full(std::uint32_t i, std::string direction, std::string error) {
        return f("NTBE SCB 0x%x:\n", scbAt(i)) + "    Target Bus:       0x1\n" +
               f("    Target ID:        0x%x\n", 10 + i) + "    CMI Flag:         0x2\n" +
               "    Tag Type:         0x3\n" + "    Tag Number:       0x4\n" + "    Direction:        " + direction +
               "\n" + "    Dev Reset Flag:   0x1 (SCB_RESET_DEVICE)\n" + "    Driver Flags:     0x80000001\n" +
               "        SCB_DONE\n" + "        READ_HIT\n" + "    Transfer Count:   0x200\n" +
               "    Transfer Flag:    0x5 (Normal postive value)\n" + "    Transfer Timeout: 0x1e\n" +
               "    Error Flag:       0x1\n" + "    Error Code:       " + error + "\n" + "    CDB:\n" +
               "        0000: 0x28, 0001: 0x00, 0002: 0x12, 0003: 0x34, \n" +
               f("        0004: 0x56, 0005: 0x%02x, 0006: 0x00, 0007: 0x01, \n", 0x78 + i) +
               "        0008: 0x02, 0009: 0x00, 0010: 0x00, 0011: 0x00\n" +
               f("        Disk Address:     0x%x\n", 0x12345678 + i) + "        Transfer Count:   0x102\n" +
               "    Bad LBA:          0x77\n" + "    Notify Function:  VERIDADOR!ntbeDone\n" +
               "        Argument 1:   0xa1\n" + f("        Argument 2:   0x%x\n", 0xA2 + i) +
               "    TCB Ptr:          0x7c\n" + "\n";
    }
    // pendingNext links the bus's pending list and allNext the all-contexts list; inUse and pscb
    // decide whether the active section shows the context.
    void context(std::uint32_t i, std::uint32_t pendingNext, std::uint32_t allNext, std::uint32_t inUse,
                 std::uint32_t pscb) {
        testkit::ntbeContextImage(pendingNext, allNext, inUse, pscb).place(host.memory, contextAt(i));
    }
    // A bus's dual queue lies at kPending + dualSize*bus, with one head for each of its two
    // queues.
    void pending(std::uint32_t bus, std::uint32_t head0, std::uint32_t head1) {
        testkit::dualQueueImage().set(NT.dualHead[0], head0).set(NT.dualHead[1], head1)
            .place(host.memory, kPending + NT.dualSize * bus);
    }
    const brendl::ScbLayout& SC = D.scb;
    const brendl::NtbeLayouts& NT = D.ntbe;
};

TEST_F(NtbeTest, OneScbFieldByField) {
    // Error -12 prints as its 32-bit value 0xfffffff4, with the name from the table.
    scb(0, 0xFFFFFFFF, static_cast<std::uint32_t>(-12));
    EXPECT_EQ(run("ntbescb", f("0x%x", scbAt(0))),
              full(0, "0xffffffff (SCB_DIR_WRITE)", "0xfffffff4 (SCSI_DEVICE_NOT_PRESENT/SCSI_SELECTIONTIMEOUT)"));
    // With no argument the SCB address is 0, and its read fails.
    EXPECT_EQ(run("ntbescb", ""), readFailed("SCB", 0));
}

// Only exactly "-t" selects brief rows: "", "-t " with a trailing space, and "-x" all give full
// records.
TEST_F(NtbeTest, ActiveScbsBriefOnlyForTheExactSwitch) {
    scb(0, 1, 257);
    scb(1, 2, 284);
    // Context 0 leads to context 1 on both lists, and context 1 leads on to context 2 through
    // allNext. The pending walk prints a PScb line for each context it reaches, even context 1
    // with none. The active section prints only context 0, because context 1 has no SCB and
    // context 2 is not in use.
    context(0, contextAt(1), contextAt(1), 1, scbAt(0));
    context(1, 0, contextAt(2), 1, 0);  // no SCB
    context(2, 0, 0, 0, scbAt(1));      // not in use
    // Bus 3's first head is 0 and its second is context 0; both heads are printed, the zero one
    // included, and only the non-zero one is walked.
    pending(3, 0, contextAt(0));
    host.memory.put32(kAll, contextAt(0));
    std::string pendingPart = f("Pending NTBE SCBs for bus = %x pointer = %x \n", 3, kPending + NT.dualSize * 3) +
                              "contextPtr = 0  i = 0 \n" + f("contextPtr = %x  i = 1 \n", contextAt(0));
    std::string briefText = pendingPart + f("context.PScb = %x \n", scbAt(0)) + brief(0, "R") +
                            "context.PScb = 0 \n" + "Active NTBE Context/SCBs:\n" + brief(0, "R") + "\n";
    EXPECT_EQ(run("ntbeactivescbs", "-t"), briefText);
    std::string fullText = pendingPart + f("context.PScb = %x \n", scbAt(0)) +
                           full(0, "0x1 (SCB_DIR_READ)", "0x101 (SCSI_CC_NOERR)") + "context.PScb = 0 \n" +
                           "Active NTBE Context/SCBs:\n" + full(0, "0x1 (SCB_DIR_READ)", "0x101 (SCSI_CC_NOERR)") +
                           "\n";
    for (const char* args : {"", "-t ", "-x"})
        EXPECT_EQ(run("ntbeactivescbs", args), fullText) << args;
}

// Direction letters follow scb_dir_name's short form: 0 gives N, 2 gives ?, and 0xFFFFFFFF gives
// W. Queue 0 holds SCBs 0 and 1, and queue 1 holds SCB 2.
TEST_F(NtbeTest, DoneScbsOnBothQueues) {
    scb(0, 0, 0, scbAt(1));
    scb(1, 2, 0);
    scb(2, 0xFFFFFFFF, 0);
    testkit::dualQueueImage().set(NT.dualHead[0], scbAt(0)).set(NT.dualHead[1], scbAt(2)).place(host.memory, kDone);
    EXPECT_EQ(run("ntbedonescbs", "-t"),
              "Pending Completion NTBE SCBs:\n" + brief(0, "N") + brief(1, "?") + brief(2, "W") + "\n");
    // The mode stays until !ntbescb clears it.
    EXPECT_EQ(run("ntbescb", f("0x%x", scbAt(1))).substr(0, 9), "NTBE SCB ");
}

TEST_F(NtbeTest, ACyclicDoneQueueEndsOnlyItself) {
    // Queue 0 comes back to its first SCB; queue 1 and the closing line follow.
    scb(0, 0, 0, scbAt(1));
    scb(1, 2, 0, scbAt(0));
    scb(2, 0xFFFFFFFF, 0);
    testkit::dualQueueImage().set(NT.dualHead[0], scbAt(0)).set(NT.dualHead[1], scbAt(2)).place(host.memory, kDone);
    EXPECT_EQ(run("ntbedonescbs", "-t"), "Pending Completion NTBE SCBs:\n" + brief(0, "N") + brief(1, "?") +
                                             f("List walk stopped: 0x%08X was already visited.\n", scbAt(0)) +
                                             brief(2, "W") + "\n");
}

// SCB 5 is never placed; its failure prints twice, and queue 1 still prints.
TEST_F(NtbeTest, AnUnreadableDoneScbEndsItsQueueOnly) {
    scb(2, 0, 0);
    testkit::dualQueueImage().set(NT.dualHead[0], scbAt(5)).set(NT.dualHead[1], scbAt(2)).place(host.memory, kDone);
    EXPECT_EQ(run("ntbedonescbs", "-t"), "Pending Completion NTBE SCBs:\n" + readFailed("SCB", scbAt(5)) +
                                             readFailed("SCB", scbAt(5)) + brief(2, "N") + "\n");
}

// Context 0's pending link points to itself, so the walk prints it once, stops on the revisit and
// goes on to head 1. The all-contexts head is never written here, and the active section is empty.
TEST_F(NtbeTest, BreaksFailuresAndLoops) {
    scb(0, 0, 0);
    context(0, contextAt(0), 0, 1, scbAt(0));
    pending(0, contextAt(0), 0);
    std::string one = f("context.PScb = %x \n", scbAt(0)) + brief(0, "N");
    EXPECT_EQ(run("ntbeactivescbs", "-t"), f("Pending NTBE SCBs for bus = %x pointer = %x \n", 0, kPending) +
                                               f("contextPtr = %x  i = 0 \n", contextAt(0)) + one +
                                               f("List walk stopped: 0x%08X was already visited.\n", contextAt(0)) +
                                               f("contextPtr = %x  i = 1 \n", 0) + "Active NTBE Context/SCBs:\n\n");
    // A head at the unplaced context 9 fails its read and ends the command, so no active section
    // follows.
    pending(0, contextAt(9), 0);
    EXPECT_EQ(run("ntbeactivescbs", "-t"), f("Pending NTBE SCBs for bus = %x pointer = %x \n", 0, kPending) +
                                               f("contextPtr = %x  i = 0 \n", contextAt(9)) +
                                               readFailed("Context", contextAt(9)));
    pending(0, contextAt(0), 0);
    host.breakAfterPolls(1);  // the first context's element test, then its first piece
    EXPECT_EQ(run("ntbeactivescbs", "-t"), f("Pending NTBE SCBs for bus = %x pointer = %x \n", 0, kPending) +
                                               f("contextPtr = %x  i = 0 \n", contextAt(0)));
}

// An entry of 0xFFFFFFFF marks a port without a bus and is skipped, while 0 is a real bus and
// prints. A failed read ends the listing at that port, without the closing blank line.
TEST_F(NtbeTest, PortMap) {
    host.resolve("VERIDADOR!ntbeScsiPortToDravelBus", kPorts);
    for (std::uint32_t port = 0; port < 10; ++port)
        host.memory.put32(kPorts + 4 * port, 0xFFFFFFFF);
    EXPECT_EQ(run("ntbeports"), "NTBE SCSI Port to DRAVEL Bus mapping:\n\n");
    host.memory.put32(kPorts + 4 * 2, 5);
    host.memory.put32(kPorts + 4 * 9, 0);
    EXPECT_EQ(run("ntbeports"), "NTBE SCSI Port to DRAVEL Bus mapping:\n"
                                "    SCSI Port 0x2 maps to DRAVEL Bus 0x5\n"
                                "    SCSI Port 0x9 maps to DRAVEL Bus 0x0\n\n");
    host.memory.failReads(kPorts + 4 * 3, 4);
    EXPECT_EQ(run("ntbeports"), "NTBE SCSI Port to DRAVEL Bus mapping:\n"
                                "    SCSI Port 0x2 maps to DRAVEL Bus 0x5\n" +
                                    readFailed("LONG", kPorts + 4 * 3));
}

// Counter 3 holds 0xFFFFFFFF, printed with %d as -1. When the last counter fails, the output holds
// only that failure and no counter line.
TEST_F(NtbeTest, StatisticsOrAFailedCounterAlone) {
    const char* names[] = {"IoOutstanding",       "IoSubmitted",         "IoCtlOutstanding",      "IoCtlSubmitted",
                           "DevResetOutstanding", "DevResetSubmitted",   "ScbAbortOutstanding",   "ScbAbortSubmitted",
                           "ScbAbortErr",         "AsyncEventOutstanding", "AsyncEventSubmitted"};
    std::string want = "NTBE I/O Statistics:\n";
    for (std::uint32_t i = 0; i < 11; ++i) {
        word((std::string("VERIDADOR!") + names[i]).c_str(), kCounters + 4 * i, i == 3 ? 0xFFFFFFFF : 100 * i);
        want += f("%-22s%10d\n", names[i], i == 3 ? -1 : static_cast<int>(100 * i));
    }
    EXPECT_EQ(run("ntbestats"), want + "\n");
    host.memory.failReads(kCounters + 4 * 10, 4);
    EXPECT_EQ(run("ntbestats"), readFailed("LONG", kCounters + 4 * 10));
}

}  // namespace
}  // namespace ntbe_test
