// The host command database view (!hostcmds).
#include "frontend_fixture.h"
#include "framework/abort.h"
#include "framework/walk.h"

#include <gtest/gtest.h>

namespace host_commands_test {
namespace {

using namespace frontendtest;
using testkit::run;

// Checks the !hostcmds view of one initiator and LUN entry of the ITLQ table: limits on the
// arguments, a CMDQ and an EXECQ block each with count and maximum, a cap of five printed
// elements, opcode and flag texts, and how read failures, breaks and cycles end the output.
// queue() sets an entry's head, length and maximum and places a chain of HIQEs linked through
// sfeNextHiqe. shown() and block() rebuild the expected text. Each test places an entry with
// target().itlq and compares the whole output, or searches it for single lines.
constexpr std::uint32_t kHiqe = 0x87000000;

class HostCmdsTest : public FrontEndTest {
protected:
    // Same 0x100-byte spacing as the HIQE views, so the HIQE with index 10 is at 0x87000a00.
    static std::uint32_t hiqeAt(std::uint32_t i) { return kHiqe + 0x100 * i; }
    // A queue of n HIQEs from hiqeAt(first), with length and most in the entry of lun.
    void queue(RecordImage& entry, bool execq, std::uint32_t first, std::uint32_t n, std::uint32_t length) {
        const brendl::SfeItlqLayout& Q = D.itlq;
        // With n of 0 the head is 0. The maximum is always length+3, so a length of 5 shows "Max:
        // 0x8".
        entry.set(execq ? Q.execqHead : Q.cmdqHead, n ? hiqeAt(first) : 0);
        entry.set(execq ? Q.execqLength : Q.cmdqLength, length).set(execq ? Q.execqMax : Q.cmdqMax, length + 3);
        for (std::uint32_t i = first; i < first + n; ++i) {
            RecordImage h = testkit::hiqeImage();
            h.set(H.iopbPtr, 0x86000000 + i).set(H.initiator, 0).set(H.luNum, 0x20).set(H.scsiErrorInfo, 1);
            h.set(H.autoStatusSent, 2).set(H.sfeOpcode, 0xB0000002).set(H.sfeFlags, 0x1400);
            h.set(H.sfeStartingLda, 0x100000000ull + i).set(H.sfeTransferCount, 8);
            // The last HIQE links to 0, ending the chain. The starting LDA 0x100000000+i is later
            // shown as the low 32 bits, i.
            h.set(H.sfeNextHiqe, i + 1 < first + n ? hiqeAt(i + 1) : 0).place(host.memory, hiqeAt(i));
        }
    }
    static std::string shown(std::uint32_t i) {
        return f("\nHIQE at 0x%x:\n", hiqeAt(i)) + f("\tIOPB: 0x%x\n", 0x86000000 + i) + "\tInit: 0x0 Lun: 0x20\n" +
               "\tError: 0x1\t Status Sent: 0x2\n" + "\tOpcode: 0xb0000002\tWRITE FE-Xfer BE-Xfer WriteOp " +
               "\n\tFlags: 0x1400\t0x400 AEP_CMD " + f("\n\tLDA: 0x%x\tXferCt: 0x8\n", i);
    }
    static std::string block(const char* name, std::uint32_t ct, std::uint32_t max) {
        return f("\n%s:\n\tCt:  0x%x\n\tMax: 0x%x\n", name, ct, max);
    }
};

TEST_F(HostCmdsTest, RefusedInitiatorAndLun) {
    // Only initiator 0 is accepted, and LUNs up to 0x825; the error follows the title line.
    EXPECT_EQ(run("hostcmds", "1 0"), "I-T-L Database for Init 0x1, Target 0x0:\nError: Initiator Number greater then 0x0 \n");
    EXPECT_EQ(run("hostcmds", "0 0x826"),
              "I-T-L Database for Init 0x0, Target 0x826:\nError: Luns Number greater then 0x825 \n");
    // Refused before any read.
    EXPECT_TRUE(host.reads.empty());
}

TEST_F(HostCmdsTest, QueuesOfFiveAndNine) {
    RecordImage entry = testkit::sfeItlqImage();
    queue(entry, false, 0, 5, 5);
    queue(entry, true, 10, 9, 9);
    target().itlq(0x20, entry);
    std::string cmdq, execq;
    for (std::uint32_t i = 0; i < 5; ++i) {
        cmdq += shown(i);
        execq += shown(10 + i);
    }
    // The cmdq length of 5 prints all five HIQEs with no notice. The execq length of 9 adds
    // "Limiting output to 5 elements", and only HIQEs 10-14 of its nine are printed.
    EXPECT_EQ(run("hostcmds", "0 0x20"), "I-T-L Database for Init 0x0, Target 0x20:\n" + block("CMDQ", 5, 8) + cmdq +
                                             block("EXECQ", 9, 12) + "Limiting output to 5 elements\n" + execq);
}

TEST_F(HostCmdsTest, EmptyQueuesAndUnitsBeyondTheDriversTable) {
    EXPECT_EQ(run("hostcmds", "0 7"),
              "I-T-L Database for Init 0x0, Target 0x7:\n" + block("CMDQ", 0, 0) + block("EXECQ", 0, 0));
    // The target's bytes after the driver's 2052 entries are not copied: LUN 2060 reads as empty.
    host.memory.map(target().itlqEntry(D.units), 32 * 40);
    RecordImage entry = testkit::sfeItlqImage();
    queue(entry, false, 0, 1, 1);
    target().itlq(2060, entry);
    EXPECT_EQ(run("hostcmds", "0 2060"),
              "I-T-L Database for Init 0x0, Target 0x80c:\n" + block("CMDQ", 0, 0) + block("EXECQ", 0, 0));
}

TEST_F(HostCmdsTest, OpcodeAndFlagTexts) {
    RecordImage entry = testkit::sfeItlqImage();
    queue(entry, false, 0, 1, 1);
    target().itlq(3, entry);
    host.memory.put32(hiqeAt(0) + H.sfeOpcode.offset, 0x7F000011);
    host.memory.put32(hiqeAt(0) + H.sfeFlags.offset, 0xC0048004);
    std::string out = run("hostcmds", "0 3");
    // Opcode and flag bits with names are listed in order after the hex value; flag bits without a
    // name appear as hex values.
    EXPECT_NE(out.find("\tOpcode: 0x7f000011\tREAD FE-Xfer BE-Xfer SJACK DIAG RNAL PanicOp \n"), std::string::npos);
    EXPECT_NE(out.find("\n\tFlags: 0xc0048004\tOREDERED_TAG 0x8000 REQUEST_LOGGGED 0x40000000 HIQE_INVALID \n"),
              std::string::npos);
    host.memory.put32(hiqeAt(0) + H.sfeOpcode.offset, 0x08FFFF09);
    host.memory.put32(hiqeAt(0) + H.sfeFlags.offset, 0);
    out = run("hostcmds", "0 3");
    // With no named bits in the opcode and flags of 0, nothing follows the tab on either line.
    EXPECT_NE(out.find("\tOpcode: 0x8ffff09\t\n\tFlags: 0x0\t\n"), std::string::npos);
}

TEST_F(HostCmdsTest, FailedReadsEndTheCommand) {
    RecordImage entry = testkit::sfeItlqImage();
    queue(entry, false, 0, 2, 2);
    queue(entry, true, 10, 2, 2);
    target().itlq(3, entry);
    // An element of either queue is named HI_QUEUE_ELEMENT.
    host.memory.failReads(hiqeAt(11), 4);
    EXPECT_EQ(run("hostcmds", "0 3"), "I-T-L Database for Init 0x0, Target 0x3:\n" + block("CMDQ", 2, 5) + shown(0) +
                                          shown(1) + block("EXECQ", 2, 5) + shown(10) +
                                          readFailed("HI_QUEUE_ELEMENT", hiqeAt(11)));
    // A failed cmdq element ends everything, so no EXECQ block is printed.
    host.memory.failReads(hiqeAt(1), 4);
    EXPECT_EQ(run("hostcmds", "0 3"), "I-T-L Database for Init 0x0, Target 0x3:\n" + block("CMDQ", 2, 5) + shown(0) +
                                          readFailed("HI_QUEUE_ELEMENT", hiqeAt(1)));
    // A failure anywhere in the table's copy is reported once, as GLUT ARRAY at the table base.
    host.memory.failReads(FrontEndTarget::kItlqBase + 0x4000, 4);
    EXPECT_EQ(run("hostcmds", "0 3"),
              "I-T-L Database for Init 0x0, Target 0x3:\n" + readFailed("GLUT ARRAY", FrontEndTarget::kItlqBase));
    host.memory.failReads(FrontEndTarget::kItlqSymbol, 4);
    EXPECT_EQ(run("hostcmds", "0 3"),
              "I-T-L Database for Init 0x0, Target 0x3:\n" + readFailed("VERIDADOR!sfe_itlq_db", FrontEndTarget::kItlqSymbol));
    host.resolve("VERIDADOR!sfe_itlq_db", 0);
    EXPECT_EQ(run("hostcmds", "0 3"),
              "I-T-L Database for Init 0x0, Target 0x3:\nGetExpression(VERIDADOR!sfe_itlq_db) failed.\n");
}

TEST_F(HostCmdsTest, BreakDuringTheCopyLeavesTheFlagSet) {
    // A break during the table copy leaves only the title and sets the sticky flag.
    host.breakAfterPolls(3);
    EXPECT_EQ(run("hostcmds", "0 3"), "I-T-L Database for Init 0x0, Target 0x3:\n");
    EXPECT_EQ(brendl::stickyAbort, 1u);
}

TEST_F(HostCmdsTest, BreakAndCycleInAQueue) {
    RecordImage entry = testkit::sfeItlqImage();
    // A length of 9 with only two HIQEs still prints the limit notice, so the notice depends on
    // the length field, not on the chain.
    queue(entry, false, 0, 2, 9);
    queue(entry, true, 10, 1, 1);
    target().itlq(3, entry);
    // The cycle ends only the command queue; the EXECQ block still follows.
    host.memory.put32(hiqeAt(1) + H.sfeNextHiqe.offset, hiqeAt(0));
    EXPECT_EQ(run("hostcmds", "0 3"), "I-T-L Database for Init 0x0, Target 0x3:\n" + block("CMDQ", 9, 12) +
                                          "Limiting output to 5 elements\n" + shown(0) + shown(1) +
                                          f("List walk stopped: 0x%08X was already visited.\n", hiqeAt(0)) +
                                          block("EXECQ", 1, 4) + shown(10))
        << "a cycle ends only its own queue";
    brendl::walkStepLimit = 100000;
    // The copy of 65,664 bytes polls before each of its 64 full pieces; the walk before each HIQE.
    host.breakAfterPolls(64 + 1);
    EXPECT_EQ(run("hostcmds", "0 3"), "I-T-L Database for Init 0x0, Target 0x3:\n" + block("CMDQ", 9, 12) +
                                          "Limiting output to 5 elements\n" + shown(0));
    EXPECT_EQ(brendl::stickyAbort, 1u);
}

}  // namespace
}  // namespace host_commands_test
