// The IRP decoder (!firp) and the IOPB view (!iopb).
#include "frontend_fixture.h"
#include "framework/abort.h"
#include "framework/walk.h"

#include <gtest/gtest.h>

namespace irp_iopb_test {
namespace {

using namespace frontendtest;
using testkit::run;

// Fake IRP addresses, one page apart.
constexpr std::uint32_t kIrp = 0x85000000, kIrp2 = 0x85001000, kIrp3 = 0x85002000;

class FirpTest : public FrontEndTest {};

// One major/minor/IOCTL set and the lines expected after "IRP:".
struct IrpCase {
    std::uint8_t major, minor;
    std::uint32_t ioctl;
    const char* lines;  // after the IRP line
};

// The IOCTL line appears only for major 14 and the minor line only for major 15. Major 3 with a
// minor and an IOCTL shows neither, and unknown values print fallback text.
TEST_F(FirpTest, NamesMajorsMinorsAndIoctls) {
    const IrpCase cases[] = {
        {14, 0, 0x72289, "    Major Opcode: 0xe (IRP_MJ_DEVICE_CONTROL)\n    IOCTL: 0x72289 (IOCTL_DRAVEL_ADM_POLL)\n"},
        {14, 0, 0x72228, "    Major Opcode: 0xe (IRP_MJ_DEVICE_CONTROL)\n    IOCTL: 0x72228 (IOCTL_DRAVEL_WRITE_BUFFER)\n"},
        {14, 0, 0x722C4, "    Major Opcode: 0xe (IRP_MJ_DEVICE_CONTROL)\n    IOCTL: 0x722c4 (Unknown ioctl)\n"},
        {14, 0, 0x80DA281C,
         "    Major Opcode: 0xe (IRP_MJ_DEVICE_CONTROL)\n    IOCTL: 0x80da281c (IOCTL_TESSANATTACH_GET_COMPAT_MODE)\n"},
        {14, 0, 0x723CD, "    Major Opcode: 0xe (IRP_MJ_DEVICE_CONTROL)\n    IOCTL: 0x723cd (IOCTL_DRAVEL_GET_ALL_RAID_INFO)\n"},
        {15, 16, 0, "    Major Opcode: 0xf (IRP_MJ_INTERNAL_DEVICE_CONTROL)\n    Minor Opcode: 0x10 (DRAVEL_DCA_READ)\n"},
        {15, 22, 0, "    Major Opcode: 0xf (IRP_MJ_INTERNAL_DEVICE_CONTROL)\n    Minor Opcode: 0x16 (DRAVEL_DM_DESTINATION)\n"},
        {15, 23, 0, "    Major Opcode: 0xf (IRP_MJ_INTERNAL_DEVICE_CONTROL)\n    Minor Opcode: 0x17 (Unknown MINOR opcode)\n"},
        {3, 16, 0x72289, "    Major Opcode: 0x3 (IRP_MJ_READ)\n"},
        {18, 0, 0, "    Major Opcode: 0x12 (IRP_MJ_CLEANUP)\n"},
        {1, 0, 0, "    Major Opcode: 0x1 (Unknown MAJOR opcode)\n"},
    };
    for (const IrpCase& c : cases) {
        // The same IRP address is rewritten for each case.
        target().irp(kIrp, c.major, c.minor, c.ioctl);
        // Each IRP block ends with a blank line.
        EXPECT_EQ(run("firp", "85000000"), std::string("IRP: 0x85000000\n") + c.lines + "\n") << c.lines;
    }
}

// Addresses may be separated by spaces or tabs, and they are decoded in argument order, not
// address order.
TEST_F(FirpTest, EveryAddressInOrderUntilZero) {
    target().irp(kIrp, 3, 0, 0);
    target().irp(kIrp2, 4, 0, 0);
    target().irp(kIrp3, 0, 0, 0);
    EXPECT_EQ(run("firp", "85002000 85000000\t85001000"),
              "IRP: 0x85002000\n    Major Opcode: 0x0 (IRP_MJ_CREATE)\n\n"
              "IRP: 0x85000000\n    Major Opcode: 0x3 (IRP_MJ_READ)\n\n"
              "IRP: 0x85001000\n    Major Opcode: 0x4 (IRP_MJ_WRITE)\n\n");
    // A 0 ends the list, so 85001000 after it is never read.
    EXPECT_EQ(run("firp", "85000000 0 85001000"), "IRP: 0x85000000\n    Major Opcode: 0x3 (IRP_MJ_READ)\n\n");
    // An empty list or a lone 0 prints nothing.
    EXPECT_EQ(run("firp", ""), "");
    EXPECT_EQ(run("firp", "0"), "");
}

TEST_F(FirpTest, FailedIrpOrStackReadEndsThatBlock) {
    target().irp(kIrp, 14, 0, 0x72289);
    target().irp(kIrp2, 3, 0, 0);
    // A failed IRP body read prints only the error for that block, and the next address is still
    // decoded.
    host.memory.failReads(kIrp, D.irp.size);
    EXPECT_EQ(run("firp", "85000000 85001000"),
              readFailed("IRP", kIrp) + "IRP: 0x85001000\n    Major Opcode: 0x3 (IRP_MJ_READ)\n\n");
    // The stack location is read right after the IRP body. Its failure leaves the IRP line with no
    // opcode line.
    std::uint32_t stack = kIrp2 + D.irp.size;
    host.memory.failReads(stack, D.irp.stackSize);
    EXPECT_EQ(run("firp", "85001000"), "IRP: 0x85001000\n" + readFailed("IO_STACK_LOCATION", stack));
}

TEST_F(FirpTest, BreakEndsTheList) {
    target().irp(kIrp, 3, 0, 0);
    target().irp(kIrp2, 4, 0, 0);
    // The break after one poll lets the first IRP through and skips the second.
    host.breakAfterPolls(1);
    EXPECT_EQ(run("firp", "85000000 85001000"), "IRP: 0x85000000\n    Major Opcode: 0x3 (IRP_MJ_READ)\n\n");
    EXPECT_EQ(brendl::stickyAbort, 1u);
}

// IOPBs on the all-IOPB list at kIopb + 0x200 * i.
constexpr std::uint32_t kIopb = 0x86000000;
// Ages are the clock minus allocTime, so 990 gives 10.
constexpr std::uint32_t kClockNow = 1000;

class IopbTest : public FrontEndTest {
protected:
    // The clock is written before each test, so every age in these tests is measured from 1000.
    void SetUp() override {
        FrontEndTest::SetUp();
        host.memory.put32(FrontEndTarget::kClock, kClockNow);
    }
    // Slot i of the fake IOPB area; free pools use slots 10 and up and 20 and up.
    static std::uint32_t at(std::uint32_t i) { return kIopb + 0x200 * i; }
    // HIQE, LDA and count are derived from lun, so terse() can rebuild the expected line from lun
    // alone.
    RecordImage iopb(std::uint32_t lun, std::uint32_t irp, std::uint32_t op, std::uint32_t allocTime,
                     std::uint32_t flags) {
        const brendl::IopbLayout& L = D.iopb;
        RecordImage image = testkit::iopbImage();
        image.set(L.lun, lun).set(L.irp, irp).set(L.scsiOperation, op).set(L.allocTime, allocTime);
        image.set(L.iopbFlags, flags).set(L.hiqePtr, 0x87000000 + lun).set(L.startingLda, 0x10 * lun);
        image.set(L.transferCount, 0x80);
        return image;
    }
    // Chains images on the list at head through link, from at(first).
    void chain(std::uint64_t head, brendl::Field link, std::vector<RecordImage> images, std::uint32_t first = 0) {
        // The head holds the first IOPB's address, or 0 for an empty list, and the last link is 0.
        host.memory.put32(head, images.empty() ? 0 : at(first));
        for (std::uint32_t i = 0; i < images.size(); ++i)
            images[i].set(link, i + 1 < images.size() ? at(first + i + 1) : 0).place(host.memory, at(first + i));
    }
    std::string header() const {
        return f("%10s  %10s  %10s  %4s %4s  %16s  %8s  %4s\n", "IOPB", "HIQE", "Irp", "Cmd", "LUN", "Lda", "Count", "Age");
    }
    // The age is printed in decimal, and the LDA as 64-bit hex padded to 16.
    std::string terse(std::uint32_t i, std::uint32_t lun, std::uint32_t irp, const char* cmd, std::uint32_t age) const {
        return f("0x%08x, 0x%08x, 0x%08x, %s %4d, ", at(i), 0x87000000 + lun, irp, cmd, lun) +
               f("%16llx, %8x, %4d\n", 0x10ull * lun, 0x80, age);
    }
};

TEST_F(IopbTest, OneIopbFieldByField) {
    const brendl::IopbLayout& L = D.iopb;
    RecordImage image = testkit::iopbImage();
    // allocTime 990 against clock 1000 gives "100ms Intervals: 10".
    image.set(L.allocTime, 990).set(L.phaseFlags, 0x80000004).set(L.iopbFlags, 0x21);
    image.set(L.notifyFunction, 0x88001000).set(L.notifyArg1, 1).set(L.notifyArg2, 2);
    image.set(L.hiqePtr, 0x87000000).set(L.scsiCcMsg, 5);
    const std::uint8_t cdb[16] = {0x28, 0x0B, 0, 0, 0x12, 0x34, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0xFF};
    image.bytes(L.cdb, cdb, sizeof cdb);
    // Operation 13 prints as SCSI_READ_OP here and as "Read" in the terse lines.
    image.set(L.lun, 5).set(L.scsiOperation, 13).set(L.scsiStatus, 2).set(L.errorCode, 3);
    image.set(L.startingLda, 0x100000020ull).set(L.transferCount, 0x80).set(L.msgbPtr, 9).set(L.state, 4);
    image.set(L.crcFlag, 1).set(L.direction, 1).set(L.irp, kIrp).set(L.dcaCallback, 0x88002000).set(L.dcaStatus, 7);
    image.set(L.sfeNextIopb, 0x86000400);
    image.place(host.memory, kIopb);
    // With symbols registered, the notify and DCA addresses print as symbol names.
    host.symbolAt(0x88001000, "VERIDADOR!notifyDone");
    host.symbolAt(0x88002000, "VERIDADOR!dcaDone");
    EXPECT_EQ(run("iopb", "86000000"),
              "IOPB 0x86000000\n"
              "    100ms Intervals:    10\n"
              "    Phase Flags:        0x80000004\n"
              "        FED_SHUT_DWN\n"
              "        FED_DATA_PHASE\n"
              "    IOPB Flags:         0x00000021\n"
              "        FED_ACTIVE_IOPB\n"
              "        FED_ORDERED_IO\n"
              "    Notify Function:    VERIDADOR!notifyDone ( 0x1, 0x2 )\n"
              "    HIQE Ptr:           0x87000000\n"
              "    SCSI CC Msg:        0x5\n"
              "    SCSI CDB:           0x28 0x0b 0x00 0x00 0x12 0x34 0x00 0x00 0x80 0x00 0x00 0x00 0x00 0x00 0x00 0xff \n"
              "        Relative Address:     TRUE\n"
              "        Immediate:            TRUE\n"
              "        Force Unit Access:    TRUE\n"
              "    LUN:                5\n"
              "    SCSI Operation:     SCSI_READ_OP\n"
              "    SCSI Status:        0x2\n"
              "    Error Code:         0x3\n"
              "    Starting LDA:       0x100000020\n"
              "    Transfer Count:     0x80\n"
              "    SFE CC Message Ptr: 0x9\n"
              "    State:              0x4\n"
              "    CRC:                TRUE\n"
              "    Direction:          0x1\n"
              "    Error Flag:         0x0\n"
              "    IRP Ptr:            0x85000000\n"
              "    DCA Callback:       VERIDADOR!dcaDone, Status 0x7\n"
              "    sfe_next_iopb       0x86000400\n"
              "\n");
}

TEST_F(IopbTest, NoArgumentsListsInUseFieldByFieldWithTheCount) {
    // The second is neither allocated nor flagged: counted, not shown.
    chain(FrontEndTarget::kAllIopbs, D.iopb.allLink, {iopb(1, kIrp, 13, 0, 0x20), iopb(2, kIrp, 13, 0, 0)});
    std::string out = run("iopb");
    EXPECT_EQ(out.find("IOPB 0x86000200\n"), std::string::npos);
    // rfind from position 0 checks a prefix. With allocTime 0 the intervals line is left out, so
    // Phase Flags follows the header.
    EXPECT_EQ(out.rfind("IOPB 0x86000000\n    Phase Flags:        0x00000000\n    IOPB Flags:         0x00000020\n"
                        "        FED_ACTIVE_IOPB\n",
                        0),
              0u);
    EXPECT_NE(out.find("    LUN:                1\n"), std::string::npos);
    const std::string count = "   2 IOPBs (1 shown)\n";
    // The count line comes last and counts every IOPB walked, not just those shown.
    EXPECT_EQ(out.substr(out.size() - count.size()), count);
}

TEST_F(IopbTest, TerseLinesWithShortNames) {
    chain(FrontEndTarget::kAllIopbs, D.iopb.allLink,
          {iopb(1, kIrp, 14, 990, 0), iopb(2, kIrp2, 25, 900, 0), iopb(3, kIrp, 21, 1, 0), iopb(4, kIrp, 0, 0, 0)});
    EXPECT_EQ(run("iopb", "-t"), header() + terse(0, 1, kIrp, "TUR ", 10) + terse(1, 2, kIrp2, "UNKN", 100) +
                                     terse(2, 3, kIrp, "UNKN", 999) + "   4 IOPBs (3 shown)\n");
}

// The fourth IOPB is never allocated, so no filter shows it. The two switch orders below give
// different results.
TEST_F(IopbTest, UnitAndIrpFiltersInBothOrders) {
    chain(FrontEndTarget::kAllIopbs, D.iopb.allLink,
          {iopb(5, kIrp, 13, 990, 0), iopb(6, kIrp2, 13, 990, 0), iopb(7, kIrp, 13, 990, 0), iopb(5, kIrp2, 13, 0, 0)});
    const std::string l0 = terse(0, 5, kIrp, "Read", 10), l1 = terse(1, 6, kIrp2, "Read", 10),
                      l2 = terse(2, 7, kIrp, "Read", 10);
    const std::string count1 = "   4 IOPBs (1 shown)\n", count2 = "   4 IOPBs (2 shown)\n";
    struct Case {
        const char* args;
        std::string want;
    } cases[] = {
        {"-t -u 5", header() + l0 + count1},
        {"-t -i 85001000", header() + l1 + count1},
        {"-t -u 6 -i 85000000", header() + l0 + l1 + l2 + "   4 IOPBs (3 shown)\n"},
        {"-t -i 85000000 -u 6", header() + l1 + count1},
        {"-t -u 9", header() + "   4 IOPBs (0 shown)\n"},
        {"-t -i 85000000", header() + l0 + l2 + count2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run("iopb", c.args), c.want) << c.args;
}

TEST_F(IopbTest, AllShowsEveryIopbAndCountsBothFreePools) {
    chain(FrontEndTarget::kAllIopbs, D.iopb.allLink, {iopb(1, kIrp, 13, 990, 0), iopb(2, kIrp, 13, 0, 0)});
    // The pools sit at slots 10 and 20, apart from the in-use list.
    chain(FrontEndTarget::kHighPriFree, D.iopb.freeLink, {iopb(0, 0, 0, 0, 0), iopb(0, 0, 0, 0, 0)}, 10);
    chain(FrontEndTarget::kFreeIopbs, D.iopb.freeLink, {iopb(0, 0, 0, 0, 0), iopb(0, 0, 0, 0, 0), iopb(0, 0, 0, 0, 0)}, 20);
    // -a shows the unallocated second IOPB too; its allocTime of 0 gives age 1000.
    EXPECT_EQ(run("iopb", "-a -t"), header() + terse(0, 1, kIrp, "Read", 10) + terse(1, 2, kIrp, "Read", 1000) +
                                        "   2 IOPBs (2 shown)\n   2 HighPriority Free IOPBs\n   3 Free IOPBs\n");
    // An unreadable Free pool head replaces only its own count line, after the HighPriority count.
    host.memory.failReads(FrontEndTarget::kFreeIopbs, 4);
    EXPECT_EQ(run("iopb", "-t -a"), header() + terse(0, 1, kIrp, "Read", 10) + terse(1, 2, kIrp, "Read", 1000) +
                                        "   2 IOPBs (2 shown)\n   2 HighPriority Free IOPBs\n" +
                                        readFailed("Free IOPBs Pool", FrontEndTarget::kFreeIopbs));
}

TEST_F(IopbTest, OneByAddressHasNoCountLine) {
    chain(FrontEndTarget::kAllIopbs, D.iopb.allLink, {iopb(1, kIrp, 13, 990, 0)});
    // The address must come first: after a switch it is not the first token.
    EXPECT_EQ(run("iopb", "-t 86000000"), header() + terse(0, 1, kIrp, "Read", 10) + "   1 IOPBs (1 shown)\n");
    std::string one = run("iopb", "86000000");
    EXPECT_EQ(one.find("IOPB 0x86000000\n    100ms Intervals:    10\n"), 0u);
    EXPECT_EQ(one.find("IOPBs"), std::string::npos);
    // When the single IOPB read fails, only the error is printed.
    host.memory.failReads(kIopb, 4);
    EXPECT_EQ(run("iopb", "86000000"), readFailed("IOPB", kIopb));
}

TEST_F(IopbTest, AgesFollowTheClockFromOneCommandToTheNext) {
    chain(FrontEndTarget::kAllIopbs, D.iopb.allLink, {iopb(1, kIrp, 13, 990, 0)});
    EXPECT_EQ(run("iopb", "-t"), header() + terse(0, 1, kIrp, "Read", 10) + "   1 IOPBs (1 shown)\n");
    // Moving the clock changes the age on the next command, 10 becoming 60.
    host.memory.put32(FrontEndTarget::kClock, kClockNow + 50);
    EXPECT_EQ(run("iopb", "-t"), header() + terse(0, 1, kIrp, "Read", 60) + "   1 IOPBs (1 shown)\n");
    // One reading per command: the clock is read once however many IOPBs are shown.
    chain(FrontEndTarget::kAllIopbs, D.iopb.allLink, {iopb(1, kIrp, 13, 990, 0), iopb(2, kIrp, 13, 980, 0)});
    // The logs are cleared so that only this run's clock reads are counted.
    host.clearLogs();
    run("iopb", "-t");
    int clockReads = 0;
    for (const testkit::MemoryRead& r : host.reads)
        clockReads += r.address == FrontEndTarget::kClock;
    EXPECT_EQ(clockReads, 1);
}

TEST_F(IopbTest, UnreadableClockShowsAgesFromZero) {
    chain(FrontEndTarget::kAllIopbs, D.iopb.allLink, {iopb(1, kIrp, 13, 990, 0)});
    host.memory.failReads(FrontEndTarget::kClock, 4);
    // The age is taken as the line's second half is printed.
    std::string line = terse(0, 1, kIrp, "Read", 0u - 990);
    // Split after the ", " that follows the LUN, where the read error lands in the expected
    // output.
    std::size_t half = line.find(", ", line.find("Read")) + 2;
    EXPECT_EQ(run("iopb", "-t"), header() + line.substr(0, half) + readFailed("UINT_32", FrontEndTarget::kClock) +
                                     line.substr(half) + "   1 IOPBs (1 shown)\n");
}

// An IOPB that cannot be read ends its walk uncounted, and the count line follows; with -a each
// free pool is counted up to an IOPB that cannot be read, and its line follows. A list or pool head
// that cannot be read still ends the command.
TEST_F(IopbTest, AFailedIopbReadEndsTheWalkAndItsCountFollows) {
    chain(FrontEndTarget::kAllIopbs, D.iopb.allLink,
          {iopb(1, kIrp, 13, 990, 0), iopb(2, kIrp, 13, 990, 0), iopb(3, kIrp, 13, 990, 0)});
    chain(FrontEndTarget::kHighPriFree, D.iopb.freeLink, {iopb(4, 0, 0, 0, 0), iopb(5, 0, 0, 0, 0), iopb(6, 0, 0, 0, 0)},
          10);
    chain(FrontEndTarget::kFreeIopbs, D.iopb.freeLink, {iopb(7, 0, 0, 0, 0), iopb(8, 0, 0, 0, 0)}, 20);
    // One in-use IOPB and one high-priority pool entry are made unreadable.
    host.memory.failReads(at(1), 4);
    host.memory.failReads(at(11), 4);
    const std::string walk = terse(0, 1, kIrp, "Read", 10) + readFailed("IOPB", at(1)) + "   1 IOPBs (1 shown)\n";
    EXPECT_EQ(run("iopb", "-t"), header() + walk);
    // The HighPriority pool counts 1 before its failing entry, and the Free pool is still counted
    // after that.
    EXPECT_EQ(run("iopb", "-t -a"), header() + walk + readFailed("IOPB", at(11)) +
                                        "   1 HighPriority Free IOPBs\n   2 Free IOPBs\n");
    std::string fields = run("iopb");
    EXPECT_EQ(fields.find("IOPB 0x86000000\n"), 0u);
    // The full view of the first IOPB ends with its sfe_next_iopb line, then the error and the
    // count.
    const std::string end = "    sfe_next_iopb       0x0\n\n" + readFailed("IOPB", at(1)) + "   1 IOPBs (1 shown)\n";
    ASSERT_GE(fields.size(), end.size());
    EXPECT_EQ(fields.substr(fields.size() - end.size()), end);
    // A failed pool head ends the command, with no Free IOPBs line.
    host.memory.failReads(FrontEndTarget::kHighPriFree, 4);
    EXPECT_EQ(run("iopb", "-t -a"), header() + walk + readFailed("HighPri Free IOPBs Pool", FrontEndTarget::kHighPriFree));
    host.memory.failReads(FrontEndTarget::kAllIopbs, 4);
    // A failed head of the all-IOPBs list prints only the error, with no count line.
    EXPECT_EQ(run("iopb"), readFailed("All IOPBs Pool", FrontEndTarget::kAllIopbs));
}

TEST_F(IopbTest, BreakAndCycleStopTheWalk) {
    chain(FrontEndTarget::kAllIopbs, D.iopb.allLink, {iopb(1, kIrp, 13, 990, 0), iopb(2, kIrp, 13, 990, 0)});
    host.breakAfterPolls(1);
    // After a break, no count line is printed.
    EXPECT_EQ(run("iopb", "-t"), header() + terse(0, 1, kIrp, "Read", 10));
    EXPECT_EQ(brendl::stickyAbort, 1u);
    // The second links back to the first.
    host.memory.put32(at(1) + D.iopb.allLink.offset, at(0));
    // Revisiting the first IOPB stops the walk with a message, and the count line still follows.
    EXPECT_EQ(run("iopb", "-t"), header() + terse(0, 1, kIrp, "Read", 10) + terse(1, 2, kIrp, "Read", 10) +
                                     f("List walk stopped: 0x%08X was already visited.\n", at(0)) +
                                     "   2 IOPBs (2 shown)\n");
}

TEST_F(IopbTest, BreakAndCycleInAFreePool) {
    chain(FrontEndTarget::kHighPriFree, D.iopb.freeLink, {iopb(0, 0, 0, 0, 0), iopb(0, 0, 0, 0, 0)}, 10);
    host.breakAfterPolls(1);
    // With no in-use IOPBs, the break in the pool walk leaves only the zero count and no pool
    // lines.
    EXPECT_EQ(run("iopb", "-a"), "   0 IOPBs (0 shown)\n");
    EXPECT_EQ(brendl::stickyAbort, 1u);
    host.memory.put32(at(11) + D.iopb.freeLink.offset, at(10));
    // A cycle in the pool is reported, and both pools are still counted.
    EXPECT_EQ(run("iopb", "-a"), "   0 IOPBs (0 shown)\n" + f("List walk stopped: 0x%08X was already visited.\n", at(10)) +
                                     "   2 HighPriority Free IOPBs\n   0 Free IOPBs\n");
}

}  // namespace
}  // namespace irp_iopb_test
