// !ntfelu, !ntfestats, !crccorrupt and !fedtracking of the 64-bit-target flavour over the storage
// driver's module: the unit lines with and without notification IRPs, a cyclic or broken-off
// notification chain, the counters and queue states, and the switches' show and set forms with
// the write log.
#include "extension_kit.h"
#include "printf_text.h"
#include "typed_answers.h"
#include "typed_target.h"

#include "framework/walk.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using testkit::printfText;

// Load address of the module in the typed target.
constexpr std::uint64_t kBase = 0xFFFFF80001000000ull;
// Area where the notification list entries are placed, 0x100 apart.
constexpr std::uint64_t kRecords = 0xFFFFF80020000000ull;
constexpr std::uint64_t kIrpA = kRecords + 0x100, kIrpB = kRecords + 0x200, kIrpC = kRecords + 0x300;
// Nothing is written here, so reads from this address fail.
constexpr std::uint64_t kUnmapped = 0xFFFFF80030000000ull;
const std::string kModule = FIXTURE_DIR "/x64/veridador.sys";

// Widens a value to the type %llx expects in printfText.
unsigned long long ull(std::uint64_t value) { return value; }

class FrontendUnits : public testkit::ExtensionTest {
protected:
    void SetUp() override
    {
        ExtensionTest::SetUp();
        target = std::make_unique<testkit::TypedTarget>(std::vector<testkit::FixtureModule>{{kModule, kBase}},
                                                        host.memory);
        host.typedReads = testkit::makeTypedAnswers(std::vector<std::string>{kModule});
        target->answerExpressions(host);
        // Size of one unit record taken from the module's types; the units lie back to back in
        // ntfeLuns at this stride.
        unitSize = target->module("veridador").typeSize("NTFE_LU_DATA_TYPE");
        host.clearLogs();
    }
    void TearDown() override
    {
        // A test lowers brendl::walkStepLimit; resetting it here keeps the lower value from
        // carrying into later tests.
        brendl::walkStepLimit = 100000;
        host.typedReads = nullptr;
        host.moreExpressions = nullptr;
        ExtensionTest::TearDown();
    }

    std::string run(const char* command, const std::string& args)
    {
        host.clearLogs();
        testkit::run(command, args);
        return host.output;
    }

    // Unit n's address is the table symbol plus n units; no upper bound is applied, so unit 5000
    // lies at ntfeLuns + 5000 * unitSize.
    std::uint64_t unitAt(std::uint32_t n) const
    {
        return target->symbol("VERIDADOR!ntfeLuns") + std::uint64_t(n) * unitSize;
    }
    testkit::RecordBuilder unit(std::uint32_t n) { return target->record("NTFE_LU_DATA_TYPE", unitAt(n)); }
    // Sets only Flink, which is the link the notification walk follows.
    void link(std::uint64_t entry, std::uint64_t next) { target->record("LIST_ENTRY", entry).set("Flink", next); }

    std::unique_ptr<testkit::TypedTarget> target;
    std::uint32_t unitSize = 0;
};

// The fixed lines each unit prints; the caller appends either an empty line or the row of
// notification IRPs.
std::string unitLines(std::uint32_t n, std::uint64_t device, const char* ready, const char* allow,
                      const char* deleteOnLast, const char* pending)
{
    return printfText("NTFE Logical Unit %d:\n", n) +
           printfText("    Device Object:                0x%llx\n", ull(device)) + "    Data Flags:\n" +
           printfText("        Ready for I/O:            %s\n", ready) + "    Attach Data:\n" +
           printfText("        Allow Attaching:          %s\n", allow) +
           printfText("        Delete on Last Attach:    %s\n", deleteOnLast) +
           printfText("    Pending Capacity Notify:      %s\n", pending);
}

TEST_F(FrontendUnits, UnitWithoutNotificationsEndsWithAnEmptyLine)
{
    // flags 1 against 0xFE shows that Ready tests bit 0. attachData 0x102 leaves attaching off and
    // delete-on-last on, while 0x1 does the reverse. A pending value of 2 shows YES.
    unit(1).set("devicePtr", 0xFFFFE00012345678ull).set("flags", 1).set("attachData", 0x102);
    EXPECT_EQ(run("ntfelu", "1"), unitLines(1, 0xFFFFE00012345678ull, "YES", "NO", "YES", "NO") + "\n");
    unit(2).set("flags", 0xFE).set("attachData", 0x1).set("bPendingCapacityChange", 2);
    EXPECT_EQ(run("ntfelu", "2"), unitLines(2, 0, "NO", "YES", "NO", "YES") + "\n");
    EXPECT_TRUE(host.writes.empty());
}

TEST_F(FrontendUnits, UnitWithNotificationsListsTheirAddresses)
{
    unit(3).set("devicePtr", 0x10).set("NotificationIrpList.list.head", kIrpA);
    link(kIrpA, kIrpB);
    link(kIrpB, kIrpC);
    link(kIrpC, 0);
    // Each IRP address is followed by a space, and the row ends when a zero Flink is reached.
    EXPECT_EQ(run("ntfelu", "3"), unitLines(3, 0x10, "NO", "NO", "NO", "NO") + "    Notification Irps: " +
                                      printfText("0x%llx 0x%llx 0x%llx \n", ull(kIrpA), ull(kIrpB), ull(kIrpC)));
    // A link that cannot be read ends the list after the entry that holds it.
    link(kIrpB, kUnmapped);
    // The unreadable link is still printed as the third address before the walk ends.
    EXPECT_EQ(run("ntfelu", "3"), unitLines(3, 0x10, "NO", "NO", "NO", "NO") + "    Notification Irps: " +
                                      printfText("0x%llx 0x%llx 0x%llx \n", ull(kIrpA), ull(kIrpB), ull(kUnmapped)));
    EXPECT_TRUE(host.writes.empty());
}

TEST_F(FrontendUnits, CyclicNotificationChainStopsWhereItComesBackOrAtTheBound)
{
    unit(0).set("NotificationIrpList.list.head", kIrpA);
    link(kIrpA, kIrpB);
    link(kIrpB, kIrpA);
    EXPECT_EQ(run("ntfelu", "0"), unitLines(0, 0, "NO", "NO", "NO", "NO") + "    Notification Irps: " +
                                      printfText("0x%llx 0x%llx \n", ull(kIrpA), ull(kIrpB)) +
                                      printfText("List walk stopped: 0x%llx was already visited.\n", ull(kIrpA)))
        << "the stop line ends the row of IRPs, and the unit's closing line end is not printed again";
    // With a bound of 1 only kIrpA is printed, and then the bound line follows.
    brendl::walkStepLimit = 1;
    EXPECT_EQ(run("ntfelu", "0"), unitLines(0, 0, "NO", "NO", "NO", "NO") + "    Notification Irps: " +
                                      printfText("0x%llx \n", ull(kIrpA)) + "List walk stopped after 1 elements.\n");
}

TEST_F(FrontendUnits, BreakEndsTheNotificationWalkAndTheUnitWalk)
{
    unit(0).set("NotificationIrpList.list.head", kIrpA);
    link(kIrpA, kIrpB);
    link(kIrpB, kIrpA);
    host.breakAfterPolls(2);  // the unit's poll, then kIrpA's; kIrpB's breaks
    EXPECT_EQ(run("ntfelu", ""), unitLines(0, 0, "NO", "NO", "NO", "NO") + "    Notification Irps: " +
                                     printfText("0x%llx ", ull(kIrpA)));
    // A break between units ends the whole walk.
    unit(0).set("NotificationIrpList.list.head", 0);
    host.breakAfterPolls(2);
    EXPECT_EQ(run("ntfelu", ""), unitLines(0, 0, "NO", "NO", "NO", "NO") + "\n" +
                                     unitLines(1, 0, "NO", "NO", "NO", "NO") + "\n");
}

TEST_F(FrontendUnits, UnitNumberAboveTheTableIsTakenAsGiven)
{
    // "0n5000" is the decimal form; the unit far past the table is read as given.
    const std::uint64_t far = unitAt(5000);
    target->record("NTFE_LU_DATA_TYPE", far).set("devicePtr", 0x5000).set("bPendingCapacityChange", 1);
    EXPECT_EQ(run("ntfelu", "0n5000"), unitLines(5000, 0x5000, "NO", "NO", "NO", "YES") + "\n");
}

TEST_F(FrontendUnits, UnreadableUnitShowsZerosAndEndsAtItsFieldRead)
{
    // With the table moved to kUnmapped, unit 1's devicePtr read at 8 bytes into the record fails
    // and prints as zero. The flag lines show NO, and the failed read of bPendingCapacityChange
    // ends the unit without its closing empty line.
    host.resolve("VERIDADOR!ntfeLuns", kUnmapped);
    const std::string want =
        printfText("NTFE Logical Unit %d:\n", 1) +
        printfText("Error:Failed to Read address from 0x%llx for %s\n", ull(kUnmapped + unitSize + 8),
                   "\"PDEVICE_OBJECT\"") +
        printfText("    Device Object:                0x%llx\n", 0ull) + "    Data Flags:\n" +
        "        Ready for I/O:            NO\n    Attach Data:\n        Allow Attaching:          NO\n"
        "        Delete on Last Attach:    NO\n" +
        printfText("Err reading %s field:%s at %llx\n", "NTFE_LU_DATA_TYPE", "bPendingCapacityChange",
                   ull(kUnmapped + unitSize));
    EXPECT_EQ(run("ntfelu", "1"), want);
}

struct Counter {
    const char* name;
    std::int32_t value;
};
// The values are all distinct so each one can be found in its slot. -4 checks signed printing, and
// 123456 fills the count column.
const Counter kCounters[] = {
    {"ntfeSpPending", 1},       {"ntfeSpPendingHWM", 2},     {"ntfeSpTotalCount", 3},
    {"ntfeLuPending", -4},      {"ntfeLuPendingHWM", 5},     {"ntfeLuTotalCount", 6},
    {"ntfeLuDcaRequested", 7},  {"ntfeLuDcaIssued", 8},      {"ntfeLuDcaReturned", 9},
    {"ntfeLuDcaCompleted", 10}, {"ntfeLuDcaOutstanding", 11}, {"ntfeLuDcaError", 12},
    {"ntfeLuDcaSuccess", 13},   {"ntfeMaxIopbTime", 14},     {"ntfeAverageIopbTime", 15},
    {"ntfeAverageIopbCount", 16}, {"ntfePsmMaxIopbTime", 17}, {"ntfePsmAverageIopbTime", 18},
    {"ntfePsmAverageIopbCount", 123456},
};
// The SP and LU groups are printed before the DCA group, so a failure in a later group still
// leaves this text.
const std::string kSpLu = "SP: 1 pending, 2 HWM, 3 total\nLU: -4 pending, 5 HWM, 6 total\n";
const std::string kRest = "DCA: 7 req, 8 issued, 9 ret, 10 comp, 11 out, 12 err, 13 success\n"
                          "NTFE max, avg, in tenths, count\n"
                          "NTFE   14,   15,         16\n"
                          "PSM    17,   18,     123456\n";

class FrontendStats : public FrontendUnits {
protected:
    void SetUp() override
    {
        FrontendUnits::SetUp();
        // Each counter is written as 4 bytes at its own symbol.
        for (const Counter& c : kCounters)
            host.memory.write(target->symbol(std::string("VERIDADOR!") + c.name), &c.value, sizeof c.value);
        host.clearLogs();
    }
    // Queue i is the i-th InterlockedListOfIRPs of the ntfeRequestQueues array.
    testkit::RecordBuilder queue(std::uint32_t i)
    {
        const std::uint32_t size = target->module("veridador").typeSize("InterlockedListOfIRPs");
        return target->record("InterlockedListOfIRPs", target->symbol("VERIDADOR!ntfeRequestQueues") + i * size);
    }
};

TEST_F(FrontendStats, CountersAndQueueStates)
{
    // Queue 0 is left all zero and shows empty. A tail alone shows draining, and a tail with a
    // head shows queued.
    queue(1).set("list.shared.tail", kIrpA);
    queue(2).set("list.shared.tail", kIrpA).set("list.shared.head", kIrpB);
    EXPECT_EQ(run("ntfestats", ""), kSpLu + kRest + "Q[0] empty\nQ[1] draining\nQ[2] queued\n");
    EXPECT_TRUE(host.writes.empty());
}

TEST_F(FrontendStats, MissingCounterEndsAfterTheEarlierGroups)
{
    // A symbol that resolves to 0 reports the failed GetExpression, and nothing after that group
    // is printed.
    host.resolve("VERIDADOR!ntfeLuDcaRequested", 0);
    EXPECT_EQ(run("ntfestats", ""), kSpLu + "GetExpression(VERIDADOR!ntfeLuDcaRequested) failed.\n");
    // A symbol that resolves to unreadable memory reports the failed read.
    host.resolve("VERIDADOR!ntfeLuDcaRequested", kUnmapped);
    EXPECT_EQ(run("ntfestats", ""),
              kSpLu + printfText("Read VERIDADOR!ntfeLuDcaRequested @ 0x%llx failed.\n", ull(kUnmapped)));
    // kRest is fully printed before the queues' lookup fails.
    host.resolve("VERIDADOR!ntfeLuDcaRequested", target->symbol("VERIDADOR!ntfeLuDcaRequested"));
    host.resolve("VERIDADOR!ntfeRequestQueues", 0);
    EXPECT_EQ(run("ntfestats", ""), kSpLu + kRest + "GetExpression(VERIDADOR!ntfeRequestQueues) failed.\n");
}

// The switches: only a first token reading 0 or 1 is written, as one 4-byte write.
struct SwitchCase {
    const char* args;
    // Whether the arguments are expected to write, as against printing the help text.
    bool writes;
    std::uint32_t value;
};
const SwitchCase kSwitchCases[] = {
    {"1", true, 1}, {"0", true, 0}, {" 0x1 extra", true, 1}, {"5", false, 0}, {"on", false, 0}, {"-1", false, 0},
};
struct SwitchRow {
    const char* command;
    const char* symbol;
    // Text printed before ENABLED or DISABLED in the show form.
    const char* shown;
    const char* help;
};
const SwitchRow kSwitches[] = {
    {"crccorrupt", "VERIDADOR!ntfeLuInvalidateCRCSupported", "CRC Corruption Support is ",
     "!crccorrupt\n  Display state of CRC corruption support.\n!crccorrupt 1\n  Turn CRC corruption support ON.\n"
     "!crccorrupt 0\n  Turn CRC corruption support OFF.\n\n"
     "You must execute '.write_enable' for this command to work in 'set' mode.\n"},
    {"fedtracking", "VERIDADOR!fedTrackingEnabled", "FED Tracking is ",
     "!fedtracking\n  Display state of FED tracking.\n!fedtracking 1\n  Turn FED tracking ON.\n"
     "!fedtracking 0\n  Turn FED tracking OFF.\n\n"
     "You must execute '.write_enable' for this command to work in 'set' mode.\n"},
};

TEST_F(FrontendUnits, SwitchSetFormWritesOnlyZeroOrOne)
{
    for (const SwitchRow& s : kSwitches) {
        const std::uint64_t address = target->symbol(s.symbol);
        for (const SwitchCase& c : kSwitchCases) {
            // 2 is neither 0 nor 1, so the value written can only come from the command.
            const std::uint32_t before = 2;
            host.memory.write(address, &before, sizeof before);
            const std::string output = run(s.command, c.args);
            if (c.writes) {
                EXPECT_EQ(output, "") << s.command << " " << c.args;
                ASSERT_EQ(host.writes.size(), 1u) << s.command << " " << c.args;
                EXPECT_EQ(host.writes[0].address, address);
                // Starts from a value no case writes, so a short copy fails the comparison.
                std::uint32_t written = 0xFFFFFFFF;
                ASSERT_EQ(host.writes[0].bytes.size(), 4u);
                std::memcpy(&written, host.writes[0].bytes.data(), 4);
                EXPECT_EQ(written, c.value) << s.command << " " << c.args;
            } else {
                EXPECT_EQ(output, s.help) << s.command << " " << c.args;
                EXPECT_TRUE(host.writes.empty()) << s.command << " " << c.args;
            }
        }
    }
}

TEST_F(FrontendUnits, SwitchShowFormReadsWithoutWriting)
{
    for (const SwitchRow& s : kSwitches) {
        const std::uint64_t address = target->symbol(s.symbol);
        const std::uint32_t two = 2, zero = 0;
        host.memory.write(address, &two, sizeof two);
        // Any nonzero value, here 2, shows ENABLED, and arguments of only blanks and tabs still
        // take the show form.
        EXPECT_EQ(run(s.command, ""), std::string(s.shown) + "ENABLED\n");
        EXPECT_EQ(run(s.command, " \t "), std::string(s.shown) + "ENABLED\n");
        host.memory.write(address, &zero, sizeof zero);
        EXPECT_EQ(run(s.command, ""), std::string(s.shown) + "DISABLED\n");
        EXPECT_TRUE(host.writes.empty()) << s.command;
        // An unreadable switch shows the zeroed value after the short-read line.
        host.resolve(s.symbol, kUnmapped);
        EXPECT_EQ(run(s.command, ""),
                  printfText("Error:Failed to Read address from 0x%llx for \"BOOL\"\n", ull(kUnmapped)) + s.shown +
                      "DISABLED\n");
    }
}

TEST_F(FrontendUnits, SwitchWithoutSymbolOrWriteReportsIt)
{
    for (const SwitchRow& s : kSwitches) {
        const std::uint64_t address = target->symbol(s.symbol);
        // With writes refused, the set form reports the failed write at the switch's address.
        host.writeProtected = true;
        EXPECT_EQ(run(s.command, "1"), printfText("Write BOOL @ 0x%llx failed.\n", ull(address)));
        host.writeProtected = false;
        // An unresolved symbol is reported in both the set and the show form, and nothing is
        // written.
        host.resolve(s.symbol, 0);
        const std::string unresolved = printfText("GetExpression(%s) failed.\n", s.symbol);
        EXPECT_EQ(run(s.command, "1"), unresolved);
        EXPECT_TRUE(host.writes.empty()) << s.command;
        EXPECT_EQ(run(s.command, ""), unresolved);
    }
}

}  // namespace
