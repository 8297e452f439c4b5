// !ntbescb, !ntbeactivescbs, !ntbedonescbs and !ntbeports of the 64-bit-target flavour over the
// back-end fixture module: SCBs in both forms, the pending, all-contexts and done lists, the port
// map, and every walk stopped by its bound and by a break.
#include "drvobj64_target.h"

#include "framework/abort.h"
#include "framework/walk.h"

#include <gmock/gmock.h>

#include <vector>

namespace {

using namespace drvobj64;
using testing::HasSubstr;

// SCBs sit 0x200 apart from here, as scb() lays them out.
constexpr std::uint64_t kScbs = 0xFFFFE00000100000ULL;
// I/O contexts sit 0x100 apart from here.
constexpr std::uint64_t kContexts = 0xFFFFE00000200000ULL;
// The port map entries written by allPortsUnmapped, 8 bytes each; port 26 (0x1a) is the last one.
constexpr std::uint32_t kPorts = 27;

// One SCB as the fixture places it.
struct ScbValues {
    // The defaults print as SCB_DIR_READ, SCB_RESET_DEVICE, SCB_VERIFY_XFER_CT and SCSI_CC_NOERR,
    // and the driver flags as SCB_DONE, ANOTHER_CDB and READ_HIT.
    std::uint32_t bus = 2;
    std::uint32_t target = 9;
    std::uint32_t cmi = 1;
    std::uint32_t tagType = 0x21;
    std::uint32_t tagNumber = 0x7F;
    std::int32_t direction = 1;
    std::uint32_t devReset = 1;
    std::uint32_t driverFlags = 0x90000001;
    std::uint32_t xferCt = 0x10000;
    std::int32_t xferFlag = -1;
    std::uint32_t xferTimeout = 30;
    std::uint32_t errorFlag = 1;
    std::int32_t errorCode = 257;
    // Bytes 2..5 give the disk address 0x81020304 and bytes 7..8 give the block count 0x180; the
    // verbose CDB block shows only the first eight bytes.
    std::vector<std::uint8_t> cdb = {0x28, 0x00, 0x81, 0x02, 0x03, 0x04, 0x00, 0x01, 0x80, 0x00};
    std::uint32_t badLba = 0x1234;
    std::uint64_t arg1 = 0xFFFFE00012345678ULL;
    // The one-line form shows only the low 32 bits, here 6.
    std::uint64_t arg2 = 0x0000000500000006ULL;
    std::uint64_t tcb = 0xFFFFE000ABCDEF00ULL;
};

// Places SCBs, I/O contexts, pending lists and the port map by type and field name, and builds the
// text each command is expected to print from the same values.
class NtbeViews64 : public DrvObjViews64 {
protected:
    static std::uint64_t scb(std::uint32_t i) { return kScbs + 0x200 * i; }
    static std::uint64_t context(std::uint32_t i) { return kContexts + 0x100 * i; }

    // Signed fields are stored as their unsigned 32-bit form; link is NtbeLink, and 0 ends the
    // done list.
    void placeScb(std::uint64_t at, const ScbValues& v = {}, std::uint64_t link = 0)
    {
        rec("SCB", at)
            .set("magic", 0x5C85C85C)
            .set("TargetBus", v.bus)
            .set("TargetID", v.target)
            .set("CMIFlag", v.cmi)
            .set("tag_type", v.tagType)
            .set("tag_number", v.tagNumber)
            .set("Direction", static_cast<std::uint32_t>(v.direction))
            .set("DevResetFlag", v.devReset)
            .set("DriverFlags", v.driverFlags)
            .set("XferCt", v.xferCt)
            .set("XferFlag", static_cast<std::uint32_t>(v.xferFlag))
            .set("XferTimeout", v.xferTimeout)
            .set("ErrorFlag", v.errorFlag)
            .set("ErrorCode", static_cast<std::uint32_t>(v.errorCode))
            .bytes("CDB", v.cdb)
            .set("bad_lba", v.badLba)
            .set("Notify_Arg1", v.arg1)
            .set("Notify_Arg2", v.arg2)
            .set("tcb_ptr", v.tcb)
            .set("NtbeLink", link);
    }
    // A PScb of 0 is a context without an SCB; Link chains the pending lists and AllItemsLink
    // chains the all-contexts list. The tests show state 0 as idle and 1 or 2 as active.
    void placeContext(std::uint64_t at, std::uint64_t pscb, std::uint64_t link, std::uint32_t state = 0,
                      std::uint64_t allLink = 0)
    {
        rec("NTBE_IO_CONTEXT", at).set("PScb", pscb).set("Link", link).set("State", state).set("AllItemsLink", allLink);
    }
    // The field's offset as the fixture module's layout gives it, so the tests follow that layout
    // rather than fixed numbers.
    std::uint64_t offsetOf(const char* type, const char* field) const
    {
        return target->module("veridador").place(type, field).offset;
    }
    std::uint64_t cdbAddress(std::uint64_t at) const { return at + offsetOf("SCB", "CDB"); }

    // The SCB's one-line form, written from the values placed.
    static std::string brief(std::uint64_t at, const ScbValues& v = {}, const char* letter = "R")
    {
        // The disk address is read big-endian from CDB bytes 2..5; with the defaults that is 0x81
        // 0x02 0x03 0x04, giving 0x81020304.
        std::uint32_t lba = v.cdb[2] << 24 | v.cdb[3] << 16 | v.cdb[4] << 8 | v.cdb[5];
        // The block count comes from bytes 7..8: 0x01 0x80 gives 0x180.
        std::uint32_t blocks = v.cdb[7] << 8 | v.cdb[8];
        // The last column is the low half of Notify_Arg2, and letter is the direction's letter (R,
        // W, N or ?).
        return printfText("%llx %d %2d %s %8x %6x  %8x\n", ull(at), v.bus, v.target, letter, lba, blocks,
                          static_cast<std::uint32_t>(v.arg2));
    }
    // The verbose form's lines up to the CDB heading.
    static std::string verboseHead(std::uint64_t at, const ScbValues& v, const char* direction, const char* devReset,
                                   const std::string& flagLines, const char* xferName, const char* errorName)
    {
        // Signed fields are printed as their unsigned hex with the name the command gives them;
        // flagLines goes right after the driver flags and is empty when those are 0.
        return printfText("SCB_TAG 0x%llx:\n", ull(at)) + printfText("    Target Bus:       0x%x\n", v.bus) +
               printfText("    Target ID:        0x%x\n", v.target) + printfText("    CMI Flag:         0x%x\n", v.cmi) +
               printfText("    Tag Type:         0x%x\n", v.tagType) +
               printfText("    Tag Number:       0x%x\n", v.tagNumber) +
               printfText("    Direction:        0x%x (%s)\n", static_cast<std::uint32_t>(v.direction), direction) +
               printfText("    Dev Reset Flag:   0x%x (%s)\n", v.devReset, devReset) +
               printfText("    Driver Flags:     0x%08x\n", v.driverFlags) + flagLines +
               printfText("    Transfer Count:   0x%x\n", v.xferCt) +
               printfText("    Transfer Flag:    0x%x (%s)\n", static_cast<std::uint32_t>(v.xferFlag), xferName) +
               printfText("    Transfer Timeout: 0x%x\n", v.xferTimeout) +
               printfText("    Error Flag:       0x%x\n", v.errorFlag) +
               printfText("    Error Code:       0x%x (%s)\n", static_cast<std::uint32_t>(v.errorCode), errorName) +
               "    CDB:\n";
    }
    // The eight CDB entries, each byte zero-extended to 64 bits.
    static std::string cdbBlock(const std::vector<std::uint8_t>& bytes)
    {
        // Eight entries in two lines of four, each numbered 0000..0007.
        std::string text;
        // A missing byte prints as 0, so an empty vector gives the all-zero block shown when the
        // CDB cannot be read.
        for (int i = 0; i < 8; ++i)
            text += printfText("%s%04d: 0x%llx%s", i % 4 == 0 ? "        " : "", i,
                               ull(i < static_cast<int>(bytes.size()) ? bytes[i] : 0),
                               i == 7 ? "\n" : i == 3 ? ", \n" : ", ");
        return text;
    }
    static std::string verboseTail(const ScbValues& v)
    {
        // A blank line closes each verbose SCB.
        return printfText("    Bad LBA:          0x%x\n", v.badLba) + printfText("        Argument 1:   0x%llx\n", ull(v.arg1)) +
               printfText("        Argument 2:   0x%llx\n", ull(v.arg2)) +
               printfText("    TCB Ptr:          0x%llx\n", ull(v.tcb)) + "\n";
    }
    // ~0 marks a port as unmapped, and the command prints no line for it.
    void allPortsUnmapped()
    {
        for (std::uint32_t port = 0; port < kPorts; ++port)
            host.memory.put64(symbol("VERIDADOR!ntbeScsiPortToDravelBus") + 8 * port, ~0ULL);
    }
    // The pending list of port with its consumer and shared heads.
    void pending(std::uint32_t port, std::uint64_t consumer, std::uint64_t shared)
    {
        // Each port has its own list, placed at the symbol plus port times the list type's size.
        std::uint64_t list = symbol("VERIDADOR!NTBEDualCpuPendingNTBE_IO_CONTEXT") +
                             std::uint64_t{port} * typeSize("InterlockedListOfNTBE_IO_CONTEXT");
        // Both ends of one list: the consumer head is walked before the shared one.
        rec("InterlockedListOfNTBE_IO_CONTEXT", list).set("consumer.head", consumer).set("shared.head", shared);
    }
};

// The disk address and transfer count under the CDB come from its bytes: 0x81020304 and 0x180.
TEST_F(NtbeViews64, ScbInTheVerboseForm)
{
    ScbValues v;
    placeScb(scb(0), v);
    const std::string flags = "        SCB_DONE\n        ANOTHER_CDB\n        READ_HIT\n";
    const std::string want = verboseHead(scb(0), v, "SCB_DIR_READ", "SCB_RESET_DEVICE", flags, "SCB_VERIFY_XFER_CT",
                                         "SCSI_CC_NOERR") +
                             cdbBlock(v.cdb) + printfText("        Disk Address:     0x%llx\n", 0x81020304ULL) +
                             printfText("        Transfer Count:   0x%x\n", 0x180u) + verboseTail(v);
    EXPECT_EQ(testkit::run("ntbescb", printfText("%llx", ull(scb(0))).c_str()), want);
}

// One SCB is placed with each case's values and checked in the verbose form and on the done list's
// one-line form.
TEST_F(NtbeViews64, NamesOfTheScbFields)
{
    struct Case {
        std::int32_t direction;
        std::uint32_t devReset;
        std::int32_t xferFlag;
        std::int32_t errorCode;
        const char* directionName;
        const char* letter;
        const char* devResetName;
        const char* xferName;
        const char* errorName;
    };
    // Direction 0, -1 and 5 give N, W and ?; Dev Reset 7, Error Code 0x7FFF and -12 cover the
    // unknown and named codes; a positive transfer flag such as 5 gets its own wording.
    const Case cases[] = {
        {0, 0, 0, -12, "SCB_DIR_NO_XFER", "N", "SCB_NO_DEV_RESET", "SCB_NO_VERIFY_XFER_CT",
         "SCSI_DEVICE_NOT_PRESENT/SCSI_SELECTIONTIMEOUT"},
        {-1, 7, 5, 0x7FFF, "SCB_DIR_WRITE", "W", "Unknown SCB Dev Reset Flag", "Normal postive value",
         "Unknown SCB Error Code"},
        {5, 1, -1, 257, "Unknown SCB Direction", "?", "SCB_RESET_DEVICE", "SCB_VERIFY_XFER_CT", "SCSI_CC_NOERR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.directionName);
        ScbValues v;
        v.direction = c.direction;
        v.devReset = c.devReset;
        v.xferFlag = c.xferFlag;
        v.errorCode = c.errorCode;
        // With no driver flags set, no flag lines follow the flags value.
        v.driverFlags = 0;
        placeScb(scb(1), v);
        const std::string want =
            verboseHead(scb(1), v, c.directionName, c.devResetName, "", c.xferName, c.errorName) + cdbBlock(v.cdb) +
            printfText("        Disk Address:     0x%llx\n", 0x81020304ULL) +
            printfText("        Transfer Count:   0x%x\n", 0x180u) + verboseTail(v);
        EXPECT_EQ(testkit::run("ntbescb", printfText("%llx", ull(scb(1))).c_str()), want);
        // The done list shows the same SCB on one line with the direction's letter.
        rec("InterlockedListOfSCB", symbol("VERIDADOR!NTBEDoneScbs")).set("consumer.head", scb(1));
        // "-t" selects the one-line form.
        EXPECT_EQ(testkit::run("ntbedonescbs", "-t"),
                  printfText("pNTBEDoneScbs: %llx\n", ull(symbol("VERIDADOR!NTBEDoneScbs"))) +
                      "Pending Completion NTBE SCBs:\n" + brief(scb(1), v, c.letter) + "\n");
    }
}

// An empty argument means address 0: after an error with no newline, every field prints as 0,
// which names error code 0 as unknown.
TEST_F(NtbeViews64, ScbAtAddressZeroReadsAsZeros)
{
    ScbValues zero;
    zero.bus = zero.target = zero.cmi = zero.tagType = zero.tagNumber = 0;
    zero.direction = 0;
    zero.devReset = zero.driverFlags = zero.xferCt = zero.xferTimeout = zero.errorFlag = zero.badLba = 0;
    zero.xferFlag = zero.errorCode = 0;
    zero.arg1 = zero.arg2 = zero.tcb = 0;
    // The CDB's address here is just its offset in SCB.
    std::uint64_t cdbAt = cdbAddress(0);
    const std::string want = "Error in reading SCB_TAG at 0" +
                             verboseHead(0, zero, "SCB_DIR_NO_XFER", "SCB_NO_DEV_RESET", "", "SCB_NO_VERIFY_XFER_CT",
                                         "Unknown SCB Error Code") +
                             cdbBlock({}) + printfText("Read CDB @ 0x%llx failed.\n", ull(cdbAt)) +
                             "        Disk Address:     0x0\n        Transfer Count:   0x0\n" + verboseTail(zero);
    EXPECT_EQ(testkit::run("ntbescb", ""), want);
}

// The CDB is read before the SCB's lines are printed: its failure text comes first, and the lines
// follow whole with the CDB's address and length from the bytes read (0 here).
TEST_F(NtbeViews64, UnreadableCdbIsToldBeforeTheLinesThatShowItAsZero)
{
    ScbValues sound, v;
    sound.bus = 3;
    sound.cdb = {0x2A, 0, 0x11, 0x22, 0x33, 0x44, 0, 0x02, 0x10, 0};
    v.arg2 = 0x0000000700000009ULL;
    placeScb(scb(1), sound, scb(2));
    placeScb(scb(2), v);
    // Only byte 9 fails, yet the whole CDB is taken as unread and shown as zeros.
    host.memory.failReads(cdbAddress(scb(2)) + 9, 1);
    rec("InterlockedListOfSCB", symbol("VERIDADOR!NTBEDoneScbs")).set("shared.head", scb(1));
    const std::string failure = printfText("Read CDB @ 0x%llx failed.\n", ull(cdbAddress(scb(2))));
    const std::string done = printfText("pNTBEDoneScbs: %llx\n", ull(symbol("VERIDADOR!NTBEDoneScbs"))) +
                             "Pending Completion NTBE SCBs:\n";
    // What scb(2) prints: its values with a zero CDB, so its disk address and block count are 0.
    ScbValues unread = v;
    unread.cdb.assign(10, 0);
    // In the one-line form the failure line comes before the failing SCB's own line.
    EXPECT_EQ(testkit::run("ntbedonescbs", "-t"), done + brief(scb(1), sound) + failure + brief(scb(2), unread) + "\n");

    const std::string flags = "        SCB_DONE\n        ANOTHER_CDB\n        READ_HIT\n";
    // In the verbose form the failure line sits between the zero CDB block and the disk address
    // derived from it.
    auto verbose = [&](std::uint64_t at, const ScbValues& values, const std::string& cdbFailure) {
        std::uint32_t lba = values.cdb[2] << 24 | values.cdb[3] << 16 | values.cdb[4] << 8 | values.cdb[5];
        return verboseHead(at, values, "SCB_DIR_READ", "SCB_RESET_DEVICE", flags, "SCB_VERIFY_XFER_CT",
                           "SCSI_CC_NOERR") +
               cdbBlock(values.cdb) + cdbFailure + printfText("        Disk Address:     0x%llx\n", ull(lba)) +
               printfText("        Transfer Count:   0x%x\n", values.cdb[7] << 8 | values.cdb[8]) + verboseTail(values);
    };
    // Without "-t" the done list uses the verbose form.
    EXPECT_EQ(testkit::run("ntbedonescbs", ""), done + verbose(scb(1), sound, "") + verbose(scb(2), unread, failure) + "\n");
    // !ntbescb prints the same failure and zeros for the same SCB.
    EXPECT_EQ(testkit::run("ntbescb", printfText("%llx", ull(scb(2))).c_str()), verbose(scb(2), unread, failure));
}

// scb(0) links to scb(1) at the consumer end, and the shared end holds scb(2) alone.
TEST_F(NtbeViews64, DoneListConsumerEndFirst)
{
    ScbValues a, b, c;
    b.bus = 3;
    b.cdb = {0x2A, 0, 0, 0, 0x10, 0, 0, 0, 8, 0};
    c.target = 12;
    placeScb(scb(0), a, scb(1));
    placeScb(scb(1), b);
    placeScb(scb(2), c);
    rec("InterlockedListOfSCB", symbol("VERIDADOR!NTBEDoneScbs")).set("consumer.head", scb(0)).set("shared.head", scb(2));
    const std::string head = printfText("pNTBEDoneScbs: %llx\n", ull(symbol("VERIDADOR!NTBEDoneScbs"))) +
                             "Pending Completion NTBE SCBs:\n";
    EXPECT_EQ(testkit::run("ntbedonescbs", "-t"), head + brief(scb(0), a) + brief(scb(1), b) + brief(scb(2), c) + "\n");
    // An unreadable link ends the command without its closing line.
    host.memory.failReads(scb(1) + offsetOf("SCB", "NtbeLink"), 8);
    // The shared end is not walked after the failure.
    EXPECT_EQ(testkit::run("ntbedonescbs", "-t"),
              head + brief(scb(0), a) + brief(scb(1), b) + printfText("Err reading SCB field:NtbeLink at %llx\n", ull(scb(1))));
}

// The pending lists of every port come first, then the all-contexts list under its heading.
TEST_F(NtbeViews64, ActiveScbsOnlyForExactlyDashT)
{
    ScbValues v;
    placeScb(scb(0), v);
    placeScb(scb(1), v);
    placeScb(scb(3), v);
    placeScb(scb(4), v);
    // Port 3: consumer end A (SCB 0) -> B (no SCB); shared end C (SCB 1).
    placeContext(context(0), scb(0), context(1));
    // Context B has no SCB and prints nothing.
    placeContext(context(1), 0, 0);
    placeContext(context(2), scb(1), 0);
    pending(3, context(0), context(2));
    // All contexts: D active with SCB 3, E idle with SCB 4, F active without an SCB.
    placeContext(context(3), scb(3), 0, 1, context(4));
    placeContext(context(4), scb(4), 0, 0, context(5));
    placeContext(context(5), 0, 0, 2, 0);
    // Only D prints its "Going into" line and SCB: E is idle and F has no SCB.
    rec("ListOfAllNTBE_IO_CONTEXT", symbol("VERIDADOR!NTBEAllDmrbs")).set("head", context(3));

    const std::string all = "Active NTBE Context/SCBs:\n" + printfText("Going into ntbeDeconstructScb with %llx \n", ull(scb(3)));
    // Pending lists print with no heading of their own, before the "Active" heading.
    EXPECT_EQ(testkit::run("ntbeactivescbs", "-t"), brief(scb(0)) + brief(scb(1)) + all + brief(scb(3)) + "\n");
    const std::string flags = "        SCB_DONE\n        ANOTHER_CDB\n        READ_HIT\n";
    auto verbose = [&](std::uint64_t at) {
        return verboseHead(at, v, "SCB_DIR_READ", "SCB_RESET_DEVICE", flags, "SCB_VERIFY_XFER_CT", "SCSI_CC_NOERR") +
               cdbBlock(v.cdb) + printfText("        Disk Address:     0x%llx\n", 0x81020304ULL) +
               printfText("        Transfer Count:   0x%x\n", 0x180u) + verboseTail(v);
    };
    // Each of these argument texts differs from "-t" (a trailing or leading blank, a capital,
    // nothing) and gives the verbose form.
    for (const char* args : {"-t ", "-T", "", " -t"}) {
        SCOPED_TRACE(std::string("args '") + args + "'");
        EXPECT_EQ(testkit::run("ntbeactivescbs", args), verbose(scb(0)) + verbose(scb(1)) + all + verbose(scb(3)) + "\n");
    }
    // The mode stays for the next list command; !ntbescb clears it.
    EXPECT_EQ(testkit::run("ntbeactivescbs", "-t"), brief(scb(0)) + brief(scb(1)) + all + brief(scb(3)) + "\n");
    EXPECT_EQ(testkit::run("ntbescb", printfText("%llx", ull(scb(0))).c_str()), verbose(scb(0)));
}

// With nothing placed, each list prints its headings and the closing blank line.
TEST_F(NtbeViews64, IdleListsPrintHeadingsOnly)
{
    EXPECT_EQ(testkit::run("ntbeactivescbs", ""), "Active NTBE Context/SCBs:\n\n");
    EXPECT_EQ(testkit::run("ntbedonescbs", ""), printfText("pNTBEDoneScbs: %llx\n", ull(symbol("VERIDADOR!NTBEDoneScbs"))) +
                                                    "Pending Completion NTBE SCBs:\n\n");
}

// The whole context is unreadable, and PScb is the first field read, so its error is the only
// output and no heading follows.
TEST_F(NtbeViews64, UnreadableContextEndsTheCommand)
{
    placeContext(context(0), scb(0), 0);
    pending(0, context(0), 0);
    host.memory.failReads(context(0), 0x100);
    EXPECT_EQ(testkit::run("ntbeactivescbs", "-t"),
              printfText("Err reading NTBE_IO_CONTEXT field:PScb at %llx\n", ull(context(0))));
}

// Unmapped entries print nothing; a mapped entry's line follows the heading on the same line, and
// a blank line closes the map.
TEST_F(NtbeViews64, PortMap)
{
    allPortsUnmapped();
    EXPECT_EQ(testkit::run("ntbeports", ""), "NTBE SCSI Port to Dravel Bus mapping:\n");
    const std::uint64_t map = symbol("VERIDADOR!ntbeScsiPortToDravelBus");
    host.memory.put64(map, 2);
    // Port 26 prints as 0x1a, and only the entry's low 32 bits, 5, show as the bus.
    host.memory.put64(map + 8 * 26, 0x0000000100000005ULL);
    EXPECT_EQ(testkit::run("ntbeports", ""), "NTBE SCSI Port to Dravel Bus mapping:"
                                             "    SCSI Port 0x0 maps to Dravel Bus 0x2\n"
                                             "    SCSI Port 0x1a maps to Dravel Bus 0x5\n\n");
    // The failed read of port 5 ends the command after port 0's line, without the closing blank
    // line.
    host.memory.failReads(map + 8 * 5, 8);
    EXPECT_EQ(testkit::run("ntbeports", ""),
              "NTBE SCSI Port to Dravel Bus mapping:    SCSI Port 0x0 maps to Dravel Bus 0x2\n" +
                  printfText("Read VERIDADOR!ntbeScsiPortToDravelBus @ 0x%llx failed.\n", ull(map + 8 * 5)));
}

// Every list in a circle: each walk ends where it comes back and the command goes on with its
// next list and its closing line; the spent budget ends the command.
TEST_F(NtbeViews64, CyclicListsStopWhereTheyComeBack)
{
    // The two SCBs link to each other, and the two contexts link to each other on both links.
    placeScb(scb(0), {}, scb(1));
    placeScb(scb(1), {}, scb(0));
    placeContext(context(0), scb(0), context(1), 1, context(1));
    placeContext(context(1), scb(1), context(0), 1, context(0));
    auto cameBack = [](std::uint64_t at) { return printfText("List walk stopped: 0x%llx was already visited.\n", ull(at)); };
    const std::string two = brief(scb(0)) + brief(scb(1));
    const std::string done = printfText("pNTBEDoneScbs: %llx\n", ull(symbol("VERIDADOR!NTBEDoneScbs"))) +
                             "Pending Completion NTBE SCBs:\n";
    rec("InterlockedListOfSCB", symbol("VERIDADOR!NTBEDoneScbs")).set("shared.head", scb(0));
    // The done walk stops when it comes back to scb(0), and the command still prints its closing
    // blank line.
    EXPECT_EQ(testkit::run("ntbedonescbs", "-t"), done + two + cameBack(scb(0)) + "\n");

    rec("ListOfAllNTBE_IO_CONTEXT", symbol("VERIDADOR!NTBEAllDmrbs")).set("head", context(0));
    auto going = [&](std::uint32_t i) {
        return printfText("Going into ntbeDeconstructScb with %llx \n", ull(scb(i))) + brief(scb(i));
    };
    // The all-contexts walk stops at context(0) after both contexts, each active with an SCB.
    const std::string active = "Active NTBE Context/SCBs:\n" + going(0) + going(1) + cameBack(context(0)) + "\n";
    EXPECT_EQ(testkit::run("ntbeactivescbs", "-t"), active);

    // Port 26's pending list starts at context(0): its two SCBs print without "Going into" lines,
    // the walk stops, and the all-contexts list follows.
    pending(26, 0, context(0));
    EXPECT_EQ(testkit::run("ntbeactivescbs", "-t"), two + cameBack(context(0)) + active);
    // A one-element budget ends the command inside the first pending list, before any heading.
    brendl::walkStepLimit = 1;
    EXPECT_EQ(testkit::run("ntbeactivescbs", "-t"), brief(scb(0)) + "List walk stopped after 1 elements.\n");
}

// A break before an element ends the command at once and leaves the abort flag set.
TEST_F(NtbeViews64, BreakEndsEachWalk)
{
    placeScb(scb(0), {}, scb(1));
    placeScb(scb(1), {});
    placeContext(context(0), scb(0), context(1), 1, context(1));
    placeContext(context(1), scb(1), 0, 1, 0);
    rec("InterlockedListOfSCB", symbol("VERIDADOR!NTBEDoneScbs")).set("consumer.head", scb(0));
    rec("ListOfAllNTBE_IO_CONTEXT", symbol("VERIDADOR!NTBEAllDmrbs")).set("head", context(0));
    allPortsUnmapped();
    // Only port 1 is mapped, to bus 4.
    host.memory.put64(symbol("VERIDADOR!ntbeScsiPortToDravelBus") + 8, 4);

    struct Case {
        const char* command;
        std::string expected;
    };
    const Case cases[] = {
        {"ntbedonescbs", printfText("pNTBEDoneScbs: %llx\n", ull(symbol("VERIDADOR!NTBEDoneScbs"))) +
                             "Pending Completion NTBE SCBs:\n" + brief(scb(0))},
        {"ntbeactivescbs", "Active NTBE Context/SCBs:\n" +
                               printfText("Going into ntbeDeconstructScb with %llx \n", ull(scb(0))) + brief(scb(0))},
        {"ntbeports", "NTBE SCSI Port to Dravel Bus mapping:    SCSI Port 0x1 maps to Dravel Bus 0x4\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Port 0 is polled though unmapped, so two polls are needed to reach port 1's line; each
        // list shows its first element, then breaks before the next.
        host.breakAfterPolls(c.command == std::string("ntbeports") ? 2 : 1);
        EXPECT_EQ(testkit::run(c.command, "-t"), c.expected);
        // The abort flag stays set after the command ends.
        EXPECT_NE(brendl::stickyAbort, 0u);
    }
}

}  // namespace
