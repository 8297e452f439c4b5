// !ntfe_dmrq, !ntfe_dmarg and !ntfe_dmirp of the 64-bit-target flavour over the storage driver's
// module: a request with its argument chains (first addresses, expanded, IRPs taken apart), the
// active list, the ready queue of argument blocks, the IRP wait queue, the switch forms, and every
// walk ended by its bound and by a break.
#include "extension_kit.h"
#include "typed_answers.h"
#include "typed_target.h"

#include "framework/walk.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace dm_views64_test {
namespace {

// Load address given to the module in the typed target; the module's globals resolve relative to
// it.
constexpr std::uint64_t kDmModuleBase = 0xFFFFF80001000000ull;
// Base of the area where each record is placed; every record below sits at its own offset from
// here, and the argument blocks are 0x100 apart.
constexpr std::uint64_t kDm = 0xFFFFF80020000000ull;
constexpr std::uint64_t kR1 = kDm + 0x1000, kR2 = kDm + 0x2000;
constexpr std::uint64_t kA1 = kDm + 0x3000, kA2 = kDm + 0x3100, kA3 = kDm + 0x3200;
constexpr std::uint64_t kI1 = kDm + 0x4000, kS1 = kDm + 0x4800, kI2 = kDm + 0x5000, kS2 = kDm + 0x5800;
constexpr std::uint64_t kE1 = kDm + 0x6000, kE2 = kDm + 0x6100;
constexpr std::uint64_t kIopb = kDm + 0x7000, kLibrary = kDm + 0x9000;
// Code addresses that SetUp names with symbols, so the handshake callback and the cancel routine
// print as symbol names and not as numbers.
constexpr std::uint64_t kCode = 0xFFFFF80050000000ull;
constexpr std::uint64_t kHandshake = kCode + 0x100, kCancel = kCode + 0x200;

const std::string kDmModule = FIXTURE_DIR "/dm/x64/veridador.sys";
const std::string kStars = "\n  *******************\n\n";
const std::string kWaitSearch = "Searching for DM IRPs in ntfe_lu_dm_irp_wait_Q\n";
const std::string kReadySearch = "\nSearching for active DRAVEL_DM_ARG in ntfe_lu_dm_arg_ready_Q\n";

// Lowercase hex with no prefix, the form the tests pass as command arguments; kR1 gives
// "fffff80020001000".
std::string dmHex(std::uint64_t value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
    return text;
}
// Hex with a "0x" prefix, as the views print addresses; at(0) gives "0x0", the text of a null
// pointer.
std::string at(std::uint64_t value) { return "0x" + dmHex(value); }

class DmViews64 : public testkit::ExtensionTest {
protected:
    // Builds the target and then the records. The active list holds kR1 and then kR2. kR1's source
    // chain is kA1 then kA2, and its destination chain is kA3. kA1's context is the IRP kI1 and
    // kA3's is kI2. The wait list runs kE1 then kE2.
    void SetUp() override
    {
        ExtensionTest::SetUp();
        target = std::make_unique<testkit::TypedTarget>(std::vector<testkit::FixtureModule>{{kDmModule, kDmModuleBase}},
                                                        host.memory);
        host.typedReads = testkit::makeTypedAnswers(std::vector<std::string>{kDmModule});
        target->answerExpressions(host);
        // The three globals' addresses are taken from the module's symbols, so the records below
        // are written where the views look for them.
        activeList = target->global("VERIDADOR!ntfe_lu_dmrq_active_list", "veridador!DLListOfDMRQ").address();
        readyQueue = target->global("VERIDADOR!ntfe_lu_dm_arg_ready_Q", "veridador!ListOfDM_ARG").address();
        waitQueue = target->global("VERIDADOR!ntfe_lu_dm_irp_wait_Q", "veridador!InterlockedListOfIRPs").address();
        host.symbolAt(kHandshake, "veridador!dmHandshake");
        host.symbolAt(kCancel, "veridador!dmCancel");
        host.symbolAt(kCancel + 0x100, "veridador!dmAfterCancel");

        record("DLListOfDMRQ", activeList).set("dHead", kR1);
        record("NTFE_LU_DM_REQUEST", kR1)
            .set("nextPtr", kR2)
            .set("prevPtr", 0)
            .set("srcBlocksRemaining", 0x40)
            .set("dstBlocksRemaining", 0x30)
            .set("blocksTransferred", 0x10)
            .set("iopbPtr", kIopb)
            .set("dmTag", 5)
            .set("dmType", 1)
            .set("srcDMArg", kA1)
            .set("dstDMArg", kA3);
        record("NTFE_LU_DM_REQUEST", kR2).set("nextPtr", 0).set("prevPtr", kR1).set("dmType", 3);
        record("DRAVEL_DM_ARG", kA1)
            .set("Tag", 7)
            .set("Driver", 2)
            .set("Flags", 3)
            .set("DMHCCallback", kHandshake)
            .set("DMContext1", kI1)
            .set("Link", kA2);
        // kA2 has no Link, which ends the source chain, and no context, so it has no IRP.
        record("DRAVEL_DM_ARG", kA2).set("Tag", 0xFFFFFFFFu).set("Flags", 4);
        record("DRAVEL_DM_ARG", kA3).set("Tag", 9).set("Driver", 1).set("Flags", 2).set("DMHCCallback", kHandshake).set(
            "DMContext1", kI2);
        record("IRP", kI1)
            .set("Tail.Overlay.CurrentStackLocation", kS1)
            .set("IoStatus.Information", 0x1000)
            .set("IoStatus.Status", 0x1C0000185ull)
            .set("Cancel", 1)
            .set("CancelRoutine", kCancel)
            .set("AssociatedIrp.SystemBuffer", kLibrary);
        record("IO_STACK_LOCATION", kS1)
            .set("MinorFunction", 21)
            .set("Parameters.Read.Length", 0x2000)
            .set("Parameters.Read.ByteOffset.QuadPart", 512);
        record("IRP", kI2).set("Tail.Overlay.CurrentStackLocation", kS2);
        record("IO_STACK_LOCATION", kS2).set("MinorFunction", 20);
        // kE1's Blink holds kI1, the IRP the wait-queue view prints; kE2's zero Blink makes an
        // entry with no IRP that is still counted.
        record("LIST_ENTRY", kE1).set("Flink", kE2).set("Blink", kI1);
        record("LIST_ENTRY", kE2).set("Flink", 0).set("Blink", 0);
        // Clears the logs so the writes made while building the records are not counted against
        // the commands.
        host.clearLogs();
    }
    void TearDown() override
    {
        // Each command under test only reads, so any logged write fails the test.
        EXPECT_TRUE(host.writes.empty()) << "these views never write the target";
        // Drops the hooks SetUp installed on the host before the base teardown runs.
        host.typedReads = nullptr;
        host.moreExpressions = nullptr;
        ExtensionTest::TearDown();
    }

    // Prefixes the module name so the type resolves from the module's type information.
    testkit::RecordBuilder record(const std::string& type, std::uint64_t address)
    {
        return target->record("veridador!" + type, address);
    }
    // The consumer head is where ntfe_dmirp starts its walk; 0 makes the queue empty.
    void waitHead(std::uint64_t entry)
    {
        record("InterlockedListOfIRPs", waitQueue).set("list.consumer.head", entry);
    }
    // Clears the logs first so the returned text holds only this command's output.
    std::string run(const char* command, const std::string& args)
    {
        host.clearLogs();
        testkit::run(command, args);
        return host.output;
    }

    // The IRP at kI1 taken apart: minor 21, 0x2000 bytes at byte offset 512, 0x1000 moved.
    static std::string fullIrp()
    {
        // The numbers fit 512-byte blocks: 0x2000 / 512 = 0x10 blocks, byte offset 512 / 512 = LBA
        // 1, and 0x1000 / 512 = 8 blocks transferred. The status prints all 64 bits of the value
        // that was set.
        return "ioStackPtr: " + at(kS1) + "\n" + "DM Request IRP " + at(kI1) + ":\n" +
               "\tMinor Function:\t\t\tDRAVEL_DM_SOURCE\n"
               "\tRequest size (blocks): \t0x10\n"
               "\tLBA Offset:\t\t\t\t0x000000001\n"
               "\tCancelled:\t\t\t\tTRUE\n"
               "\tCancel Routine:\t\t\tveridador!dmCancel\n"
               "\tDM Request (library):\t" + at(kLibrary) + "\n" +
               "\tStatus:\t\t\t\t\t1c0000185\n\n"
               "\tBlocks Transferred:\t\t0x8\n";
    }
    // The IRP at kI2, whose minor code 20 is no data movement.
    static std::string otherIrp()
    {
        // Minor 20 stops the view after the minor function, so no size, offset or status lines are
        // printed.
        return "ioStackPtr: " + at(kS2) + "\n" + "IRP " + at(kI2) + ":\n" +
               "    \tMinor Function:\tDRAVEL_FIRMWARE_UPDATE\n"
               "NOT A DATA MOVEMENT IRP REQUEST!\n";
    }
    // Flags 3 gives both lines, and kA3's Flags 2 gives only Bad Block Handling, so bit 0 is
    // prefetching and bit 1 is bad blocks. With deconstruct the whole IRP sits between START/END
    // markers; without it only the stack pointer, the IRP and its minor are shown.
    static std::string argA1(bool deconstruct, std::uint64_t link = kA2)
    {
        std::string text = "DM Request DRAVEL_DM_ARG " + at(kA1) + ":\n" +
                           "\tDM Tag: 7\n\tDriver: 2\n\tDM Flags: \n"
                           "\t\tDM Cache Prefetching ENABLED\n\t\tDM Bad Block Handling ENABLED\n"
                           "\tHandshake Callback: veridador!dmHandshake\n";
        if (deconstruct)
            text += "*** START IRP " + at(kI1) + " DECONSTRUCT ***\n" + fullIrp() + "*** END IRP " + at(kI1) +
                    " DECONSTRUCT ***\n";
        else
            text += "ioStackPtr: " + at(kS1) + "\nDM IRP: " + at(kI1) + "\n\tMinor Function: DRAVEL_DM_SOURCE\n";
        return text + "Next DRAVEL_DM_ARG: " + at(link) + "\n";
    }
    // Tag 0xFFFFFFFF prints as -1, and a zero context prints "none assigned". The Next line
    // appears only when Link is nonzero.
    static std::string argA2(std::uint64_t link = 0)
    {
        std::string text = "DM Request DRAVEL_DM_ARG " + at(kA2) + ":\n" +
                           "\tDM Tag: -1\n\tDriver: 0\n\tDM Flags: \n\tHandshake Callback: \nDM IRP: none assigned\n";
        return link ? text + "Next DRAVEL_DM_ARG: " + at(link) + "\n" : text;
    }
    // kA3 has no Link, so its text never ends with a Next line.
    static std::string argA3(bool deconstruct)
    {
        std::string text = "DM Request DRAVEL_DM_ARG " + at(kA3) + ":\n" +
                           "\tDM Tag: 9\n\tDriver: 1\n\tDM Flags: \n\t\tDM Bad Block Handling ENABLED\n"
                           "\tHandshake Callback: veridador!dmHandshake\n";
        if (deconstruct)
            return text + "*** START IRP " + at(kI2) + " DECONSTRUCT ***\n" + otherIrp() + "*** END IRP " + at(kI2) +
                   " DECONSTRUCT ***\n";
        return text + "ioStackPtr: " + at(kS2) + "\nDM IRP: " + at(kI2) + "\n\tMinor Function: DRAVEL_FIRMWARE_UPDATE\n";
    }
    // dmType 1 gives the MULTI-PART SOURCE line; kR2's dmType 3 prints no such line.
    static std::string requestHead()
    {
        return "NTFE_LU_DM_REQUEST " + at(kR1) + ":\n" + "  Next DMRQ: " + at(kR2) + "\n" +
               "  Prev DMRQ: 0x0\n"
               "  SRC Blocks Remaining: 0x40\n"
               "  DST Blocks Remaining: 0x30\n"
               "  Blocks Transferred: 0x10\n"
               "  FED_IOPB address: " + at(kIopb) + "\n" +
               "  DM Request Tag: 0x5\n"
               "  *** MULTI-PART SOURCE *** \n\n";
    }
    // Without expansion each side shows only its first argument's address. With expansion each
    // chain is walked, its arguments are numbered from 1, and each is followed by kStars.
    static std::string requestR1(bool expand, bool deconstruct)
    {
        if (!expand)
            return requestHead() + "  SRC DRAVEL_DM_ARG (1): " + at(kA1) + "\n" + "  DST DRAVEL_DM_ARG (1): " + at(kA3) +
                   "\n";
        return requestHead() + "  SRC DRAVEL_DM_ARG (1):\n" + argA1(deconstruct) + kStars + "  SRC DRAVEL_DM_ARG (2):\n" +
               argA2() + kStars + "  DST DRAVEL_DM_ARG (1):\n" + argA3(deconstruct) + kStars;
    }
    // next is kR2 in the cycle case, where kR2 links to itself.
    static std::string requestR2(std::uint64_t next = 0)
    {
        return "NTFE_LU_DM_REQUEST " + at(kR2) + ":\n" + "  Next DMRQ: " + at(next) + "\n" + "  Prev DMRQ: " + at(kR1) +
               "\n" + "  SRC Blocks Remaining: 0x0\n  DST Blocks Remaining: 0x0\n  Blocks Transferred: 0x0\n"
               "  FED_IOPB address: 0x0\n  DM Request Tag: 0x0\n";
    }

    std::unique_ptr<testkit::TypedTarget> target;
    // Addresses of the three module globals, set in SetUp.
    std::uint64_t activeList = 0, readyQueue = 0, waitQueue = 0;
};

// Both argument strings are expected to give the same single-request output.
TEST_F(DmViews64, OneRequestShowsTheFirstArgOfEachSideAndStaysThere)
{
    // The switch after the address is never reached: the parser stops at the address.
    for (const std::string& args : {dmHex(kR1), dmHex(kR1) + " -a"})
        EXPECT_EQ(run("ntfe_dmrq", args), requestR1(false, false)) << args;
}

TEST_F(DmViews64, TheActiveListWithAndWithoutItsSwitches)
{
    // With no arguments the view walks from dHead: kR1, then kR2, whose zero nextPtr ends the
    // walk.
    EXPECT_EQ(run("ntfe_dmrq", ""), requestR1(false, false) + requestR2());
    // "-a" is no switch here. The request read at 0xfffffffffffffff6 is -0xa in 64 bits. The Next
    // and Prev reads land 8 and 0x10 past it, the second wrapping to 0x6, and the first failed
    // field read ends the output.
    EXPECT_EQ(run("ntfe_dmrq", "-a"), "NTFE_LU_DM_REQUEST 0xfffffffffffffff6:\n"
                                      "Error:Failed to Read address from 0xfffffffffffffffe for NTFE_LU_DM_REQUEST\n"
                                      "  Next DMRQ: 0x0\n"
                                      "Error:Failed to Read address from 0x6 for NTFE_LU_DM_REQUEST\n"
                                      "  Prev DMRQ: 0x0\n"
                                      "Err reading NTFE_LU_DM_REQUEST field:srcBlocksRemaining at fffffffffffffff6\n");
    // "-i" expands both argument chains and takes each IRP apart.
    EXPECT_EQ(run("ntfe_dmrq", "-i"), requestR1(true, true) + requestR2());
    // The address after "-i" does not pick a single request: the whole list is shown from kR1.
    EXPECT_EQ(run("ntfe_dmrq", "-i " + dmHex(kR2)), requestR1(true, true) + requestR2());
}

TEST_F(DmViews64, ALoneDashEndsTheSwitches)
{
    // A lone "-" after the switches gives the same output as "-i" alone.
    EXPECT_EQ(run("ntfe_dmrq", "-i -"), requestR1(true, true) + requestR2());
    record("ListOfDM_ARG", readyQueue).set("head", kA1);
    EXPECT_EQ(run("ntfe_dmarg", "-i -"), kReadySearch + argA1(true));
}

TEST_F(DmViews64, TheReadyQueueShowsOnlyArgsWithAnIrp)
{
    record("ListOfDM_ARG", readyQueue).set("head", kA1);
    // The walk from the head prints only kA1; kA2, which has no IRP, is named only by kA1's Next
    // line.
    EXPECT_EQ(run("ntfe_dmarg", ""), kReadySearch + argA1(false));
    EXPECT_EQ(run("ntfe_dmarg", "-i"), kReadySearch + argA1(true));
    // Given directly, kA2 is printed even though it has no IRP.
    EXPECT_EQ(run("ntfe_dmarg", dmHex(kA2)), argA2());
    record("ListOfDM_ARG", readyQueue).set("head", 0);
    // An empty queue prints only the search line.
    EXPECT_EQ(run("ntfe_dmarg", ""), kReadySearch);
}

TEST_F(DmViews64, AnIrpTakenApartAtByteOffset512)
{
    EXPECT_EQ(run("ntfe_dmirp", dmHex(kI1)), fullIrp());
}

TEST_F(DmViews64, AnIrpWithMinor20IsNoDataMovement)
{
    EXPECT_EQ(run("ntfe_dmirp", dmHex(kI2)), otherIrp());
}

TEST_F(DmViews64, TheWaitQueueCountsEntriesWithoutAnIrp)
{
    waitHead(0);
    // A zero head prints a count of 0.
    EXPECT_EQ(run("ntfe_dmirp", ""), kWaitSearch + "\nTotal DM IRP(s) found: 0\n");
    waitHead(kE1);
    // Only kE1 has an IRP to print, but both entries are counted.
    EXPECT_EQ(run("ntfe_dmirp", ""), kWaitSearch + fullIrp() + "\nTotal DM IRP(s) found: 2\n");
}

// Each walk over a cycle, ended by a bound of three elements or by a break.
struct DmWalkCase {
    const char* name;
    const char* command;
    const char* args;
    // Expected output when no break is pending.
    std::string bounded;
    // Number of break polls answered before one reports a break.
    unsigned pollsBeforeBreak;
    // Expected output of the run that ends at that break.
    std::string broken;
};

TEST_F(DmViews64, CyclesEndWhereTheyComeBackAndABreakEndsEachWalk)
{
    // The line printed when a walk reaches an element it has already shown.
    auto cameBack = [](std::uint64_t element) { return "List walk stopped: " + at(element) + " was already visited.\n"; };
    const std::string expanded = requestHead() + "  SRC DRAVEL_DM_ARG (1):\n" + argA1(true) + kStars;
    // "-i" is one break test before the list walk; the list's first request is the third element.
    const DmWalkCase cases[] = {
        {"active list", "ntfe_dmrq", "", requestR2(kR2) + cameBack(kR2), 1, requestR2(kR2)},
        // The source chain ends where it comes back; the destination chain and the next request
        // follow.
        {"arg chain", "ntfe_dmrq", "-i",
         expanded + "  SRC DRAVEL_DM_ARG (2):\n" + argA2(kA1) + kStars + cameBack(kA1) + "  DST DRAVEL_DM_ARG (1):\n" +
             argA3(true) + kStars + requestR2(kR2) + cameBack(kR2),
         3,
         expanded},
        {"ready queue", "ntfe_dmarg", "", kReadySearch + argA1(false) + cameBack(kA1), 2, kReadySearch + argA1(false)},
        // The total of the entries visited follows.
        {"wait queue", "ntfe_dmirp", "", kWaitSearch + fullIrp() + cameBack(kE1) + "\nTotal DM IRP(s) found: 2\n", 1,
         kWaitSearch + fullIrp()},
    };
    // The cycles: kR2 links to itself, kA2 back to kA1, and kE2 back to kE1.
    record("NTFE_LU_DM_REQUEST", kR2).set("nextPtr", kR2);
    record("DRAVEL_DM_ARG", kA2).set("Link", kA1);
    record("ListOfDM_ARG", readyQueue).set("head", kA1);
    record("LIST_ENTRY", kE2).set("Flink", kE1);
    waitHead(kE1);
    for (const DmWalkCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The active-list case starts at the self-linked kR2; the other cases start at kR1.
        record("DLListOfDMRQ", activeList).set("dHead", std::string(c.name) == "active list" ? kR2 : kR1);
        EXPECT_EQ(run(c.command, c.args), c.bounded);
        // testkit::run is called directly here, so the logs are cleared by hand before the break
        // is armed and the compared output holds only the broken run.
        host.clearLogs();
        host.breakAfterPolls(c.pollsBeforeBreak);
        testkit::run(c.command, c.args);
        EXPECT_EQ(host.output, c.broken);
    }
}

}  // namespace
}  // namespace dm_views64_test
