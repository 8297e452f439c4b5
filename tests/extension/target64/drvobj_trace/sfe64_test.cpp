// !sfecmdq, !sfeexecq, !sfeluninfo and !brendl_b264 of the 64-bit-target flavour over the
// frontend_io fixture: the queue lines with their ages, the scans over the host units and the
// driver's own with their progress dots, the LU information and the search for an IRP's HIQE.
#include "frontend_io64_target.h"

#include "framework/abort.h"
#include "framework/walk.h"

#include <gmock/gmock.h>

namespace sfe64_test {
namespace {

using namespace frontend64;

// HIQEs, IOPBs and IRPs live 2, 3 and 4 MB past kRecords, each record k in its own 0x400-byte
// slot: hiqeAt(2) is kHiqes + 0x800.
constexpr std::uint64_t kHiqes = kRecords + 0x200000;
constexpr std::uint64_t kIopbs = kRecords + 0x300000;
constexpr std::uint64_t kIrps = kRecords + 0x400000;
constexpr std::uint64_t hiqeAt(std::uint32_t k) { return kHiqes + 0x400ULL * k; }
constexpr std::uint64_t iopbAt(std::uint32_t k) { return kIopbs + 0x400ULL * k; }
constexpr std::uint64_t irpAt(std::uint32_t k) { return kIrps + 0x400ULL * k; }

// Each test starts with 4096 host units, the clock at 1000 and a queue table of kSfeUnits zeroed
// entries reached through the sfe_itlq_db pointer.
class Sfe64 : public FrontEndViews64 {
protected:
    void SetUp() override
    {
        FrontEndViews64::SetUp();
        entrySize = typeSize("SFE_ITLQ_DB");
        // Maps the whole table so units past the host count, up to 4099, can be read and set.
        host.memory.map(kQueueTable, std::uint64_t{kSfeUnits} * entrySize);
        host.memory.put64(symbol("VERIDADOR!sfe_itlq_db"), kQueueTable);
        setHostUnits(4096);
        setClock(1000);
    }

    std::uint64_t entry(std::uint32_t unit) const { return kQueueTable + std::uint64_t{unit} * entrySize; }

    // HIQE k on a queue: its IOPB k (allocated at allocTime, carrying IRP irp) and its link.
    void queued(std::uint32_t k, std::uint64_t next, std::uint64_t irp = 0, std::uint32_t allocTime = 1000)
    {
        // Opcode 0x70000001 is what line() shows as SFE_READ_OPCODE; the starting LDA has a bit
        // above 32, yet line() expects only 0x10 * k in its Lba field.
        rec("HI_QUEUE_ELEMENT", hiqeAt(k))
            .set("iopb_ptr", iopbAt(k))
            .set("sfe_opcode", 0x70000001)
            .set("sfe_starting_lda", 0x100000000ULL + 0x10 * k)
            .set("sfe_transfer_count", 8)
            .set("sfe_next_hiqe", next);
        // The IOPB holds the allocation time the age is measured from and the IRP the line shows.
        rec("FED_IOPB", iopbAt(k)).set("irp_p", irp).set("allocTime", allocTime);
    }
    void setQueue(std::uint32_t unit, const char* queue, std::uint64_t first)
    {
        // Writes only the head of the named queue header in the unit's entry, so cmdq and execq of
        // one unit are set apart.
        rec("SFE_ITLQ_DB", entry(unit)).set(std::string(queue) + ".head", first);
    }

    // The line of HIQE k as queued placed it, with its age and the IRP's text.
    static std::string line(std::uint32_t k, std::uint32_t age, std::uint64_t irp, bool cancelled = false)
    {
        // The age prints in tenths: 12 gives "1.2", 100 gives "10.0".
        return printfText("    0x%llx (SFE_READ_OPCODE, %d.%d) Lba: 0x%x Blks: 0x8 Irp: 0x%llx%s\n", ull(hiqeAt(k)),
                          age / 10, age % 10, 0x10 * k, ull(irp), cancelled ? " Irp is Canceled" : "");
    }
    static std::string commandTitle(std::uint32_t unit)
    {
        return printfText("HIQEs on SFE command queue for initiator 0 and LU %d:\n", unit);
    }

    std::uint32_t entrySize = 0;
};

// With the clock at 1000, allocTimes 995 and 988 give ages 5 and 12; the cancelled IRP adds its
// suffix; the execute queue form adds one more empty line.
TEST_F(Sfe64, OneUnitsQueueLineByLine)
{
    rec("IRP", irpAt(0)).set("Cancel", 1);
    rec("IRP", irpAt(1));
    queued(0, hiqeAt(1), irpAt(0), 995);
    queued(1, hiqeAt(2), irpAt(1), 988);
    queued(2, 0, 0, 1000);
    setQueue(3, "cmdq", hiqeAt(0));
    const std::string lines = line(0, 5, irpAt(0), true) + line(1, 12, irpAt(1)) + line(2, 0, 0) + "\n";
    EXPECT_EQ(testkit::run("sfecmdq", "0 3"), lines);
    setQueue(3, "execq", hiqeAt(0));
    EXPECT_EQ(testkit::run("sfeexecq", "0 3"), lines + "\n");
}

TEST_F(Sfe64, ASingleTokenIsTheInitiatorAndAnEmptyQueueShowsOnlyTheExecuteQueuesBreak)
{
    queued(0, 0);
    setQueue(0, "execq", hiqeAt(0));
    setQueue(0, "cmdq", hiqeAt(0));
    // A single token is the initiator, so LU 0's execute queue is shown.
    EXPECT_EQ(testkit::run("sfeexecq", "3"), line(0, 0, 0) + "\n\n");
    // LU 1's queues are empty: the command form prints nothing, the execute form only its empty
    // line.
    EXPECT_EQ(testkit::run("sfecmdq", "7 1"), "");
    EXPECT_EQ(testkit::run("sfeexecq", "7 1"), "\n");
}

TEST_F(Sfe64, AgesAreMeasuredAgainstEachCommandsOwnClockReading)
{
    queued(0, 0, 0, 900);
    setQueue(3, "cmdq", hiqeAt(0));
    // Each run reads the clock anew: 1000 - 900 = 100 shows as 10.0, and after the clock moves to
    // 1234 the age is 334, or 33.4.
    EXPECT_EQ(testkit::run("sfecmdq", "0 3"), line(0, 100, 0) + "\n");
    setClock(1234);
    EXPECT_EQ(testkit::run("sfecmdq", "0 3"), line(0, 334, 0) + "\n");
}

TEST_F(Sfe64, TheScanVisitsTheHostUnitsThenTheDriversOwn)
{
    setHostUnits(128);
    for (std::uint32_t k = 0; k < 5; ++k)
        queued(k, 0);
    setQueue(0, "cmdq", hiqeAt(0));
    setQueue(127, "cmdq", hiqeAt(1));
    setQueue(128, "cmdq", hiqeAt(2));  // past the host units: not visited
    // Units from 4096 are the driver's own and are scanned after the host units whatever the host
    // count.
    setQueue(4096, "cmdq", hiqeAt(3));
    setQueue(4099, "cmdq", hiqeAt(4));
    // 126 empty queues between units 0 and 127: the search line at the 12th, dots at 20 to 120.
    EXPECT_EQ(testkit::run("sfecmdq"), commandTitle(0) + line(0, 0, 0) + "\n" +
                                           "Searching for non-empty SFE command queue.\n" + "..........." + "\n" +
                                           commandTitle(127) + line(1, 0, 0) + "\n" + commandTitle(4096) +
                                           line(3, 0, 0) + "\n" + commandTitle(4099) + line(4, 0, 0) + "\n" + "\n");
}

TEST_F(Sfe64, ALongEmptyRunBreaksItsDotsAt600)
{
    setHostUnits(651);
    queued(0, 0);
    queued(1, 0);
    setQueue(0, "execq", hiqeAt(0));
    setQueue(650, "execq", hiqeAt(1));
    // 649 empty queues: dots at 20 to 640, a line break after the one at 600.
    const std::string dots = std::string(58, '.') + ".\n" + "....";
    // The execute queue title has two spaces before "and" and a trailing space, unlike the command
    // queue's.
    EXPECT_EQ(testkit::run("sfeexecq"), "HIQEs on SFE execute queue for initiator 0  and LU 0 \n" + line(0, 0, 0) + "\n" +
                                            "Searching for non-empty SFE execute queue.\n" + dots + "\n" +
                                            "HIQEs on SFE execute queue for initiator 0  and LU 650 \n" +
                                            line(1, 0, 0) + "\n" + "\n");
}

TEST_F(Sfe64, AHostCountAbove4096StopsAtTheTablesEnd)
{
    // A host count far past the table still ends the scan at unit 4099, the last one listed.
    setHostUnits(0x7FFFFFFF);
    queued(0, 0);
    setQueue(4099, "cmdq", hiqeAt(0));
    EXPECT_THAT(testkit::run("sfecmdq"), testing::EndsWith(commandTitle(4099) + line(0, 0, 0) + "\n\n"));
}

TEST_F(Sfe64, ACyclicQueueStopsAtTheBudgetAndABreakEndsTheScan)
{
    // Elements 0 and 1 link to each other: the walk prints both and stops when it comes back to 0,
    // then the queue's closing line follows.
    queued(0, hiqeAt(1));
    queued(1, hiqeAt(0));
    setQueue(2, "cmdq", hiqeAt(0));
    EXPECT_EQ(testkit::run("sfecmdq", "0 2"), line(0, 0, 0) + line(1, 0, 0) +
                                                  printfText("List walk stopped: 0x%llx was already visited.\n", ull(hiqeAt(0))) + "\n");
    brendl::walkStepLimit = 1;
    // A budget of one step prints element 0 and the stop line, without the closing empty line.
    EXPECT_EQ(testkit::run("sfecmdq", "0 2"), line(0, 0, 0) + "List walk stopped after 1 elements.\n");

    brendl::walkStepLimit = 100000;
    // Ends the cycle at element 1; unit 5's queue is never reached before the break.
    queued(1, 0);
    setQueue(2, "cmdq", hiqeAt(0));
    setQueue(5, "cmdq", hiqeAt(0));
    // Polls: the scan's start, units 0 to 2, the two elements of unit 2; unit 3's breaks and the
    // scan ends without its closing line.
    host.breakAfterPolls(6);
    EXPECT_EQ(testkit::run("sfecmdq"), commandTitle(2) + line(0, 0, 0) + line(1, 0, 0) + "\n");
    EXPECT_EQ(brendl::stickyAbort, 1u);
}

// A queue head that cannot be read is an empty queue after its failure text: the scan goes on to
// its closing line, and the one-LU forms end as for an empty queue. The table's address still ends
// the command.
TEST_F(Sfe64, AnUnreadableQueueHeadIsAnEmptyQueue)
{
    setHostUnits(3);
    rec("IRP", irpAt(0)).set("Cancel", 1);
    queued(0, 0, irpAt(0), 995);
    queued(1, 0, 0, 990);
    setQueue(0, "cmdq", hiqeAt(0));
    setQueue(1, "cmdq", hiqeAt(1));
    setQueue(2, "cmdq", hiqeAt(1));
    setQueue(1, "execq", hiqeAt(1));
    // The head sits at the unit's entry, plus the queue header's offset in SFE_ITLQ_DB, plus
    // head's offset in HI_QUEUE_HEADER.
    const std::uint64_t head = entry(1) + offsetOf("SFE_ITLQ_DB", "cmdq") + offsetOf("HI_QUEUE_HEADER", "head");
    const std::uint64_t execHead = entry(1) + offsetOf("SFE_ITLQ_DB", "execq") + offsetOf("HI_QUEUE_HEADER", "head");
    host.memory.failReads(head, 8);
    host.memory.failReads(execHead, 8);
    // Unit 1 shows only the failure, with no title and no closing line; unit 2 then shares HIQE 1,
    // whose age is 1000 - 990 = 10.
    EXPECT_EQ(testkit::run("sfecmdq"), commandTitle(0) + line(0, 5, irpAt(0), true) + "\n" +
                                           printfText("Read SFE_ITLQ_DB @ 0x%llx failed.\n", ull(head)) +
                                           commandTitle(2) + line(1, 10, 0) + "\n" + "\n");
    EXPECT_EQ(testkit::run("sfecmdq", "0 1"), printfText("Read SFE_ITLQ_DB @ 0x%llx failed.\n", ull(head)));
    // The one-LU execute form keeps its extra empty line after the failure.
    EXPECT_EQ(testkit::run("sfeexecq", "0 1"), printfText("Read SFE_ITLQ_DB @ 0x%llx failed.\n", ull(execHead)) + "\n");

    const std::uint64_t table = symbol("VERIDADOR!sfe_itlq_db");
    // With the table pointer itself unreadable, the command prints only that failure.
    host.memory.failReads(table, 8);
    EXPECT_EQ(testkit::run("sfecmdq"), printfText("Read VERIDADOR!sfe_itlq_db @ 0x%llx failed.\n", ull(table)));
}

// A HIQE that cannot be read shows its line from zero fields after its failure text: no IOPB, so
// the age is the clock itself and no IRP. Its link is 0: its queue ends with its closing line, and
// the scan goes on.
TEST_F(Sfe64, AnUnreadableHiqeShowsItsLineWithZerosAndEndsItsQueue)
{
    setHostUnits(8);
    rec("IRP", irpAt(0)).set("Cancel", 1);
    queued(0, hiqeAt(1), irpAt(0), 995);
    queued(1, hiqeAt(2), irpAt(0), 990);
    queued(2, 0, 0, 1000);
    queued(3, 0, 0, 980);
    // Fails the whole element at hiqeAt(1), so none of its fields, its link included, can be read.
    host.memory.failReads(hiqeAt(1), typeSize("HI_QUEUE_ELEMENT"));
    setQueue(3, "execq", hiqeAt(0));
    setQueue(5, "execq", hiqeAt(3));
    // The zero-field line shows the clock 1000 as age 100.0; hiqeAt(2) is never reached since the
    // link reads as 0.
    const std::string queue3 = line(0, 5, irpAt(0), true) +
                               printfText("Read HIQE_TAG @ 0x%llx failed.\n", ull(hiqeAt(1))) +
                               printfText("    0x%llx (SFE_NULL_OPCODE, 100.0) Lba: 0x0 Blks: 0x0 Irp: 0x0\n",
                                          ull(hiqeAt(1))) +
                               "\n";
    EXPECT_EQ(testkit::run("sfeexecq", "0 3"), queue3 + "\n");
    EXPECT_EQ(testkit::run("sfeexecq"), "HIQEs on SFE execute queue for initiator 0  and LU 3 \n" + queue3 +
                                            "HIQEs on SFE execute queue for initiator 0  and LU 5 \n" +
                                            line(3, 20, 0) + "\n" + "\n");
}

TEST_F(Sfe64, LuInformationWithAndWithoutDebugCounts)
{
    const std::uint64_t table = symbol("VERIDADOR!sfe_lun_info");
    const std::uint32_t size = typeSize("SFE_LUN_INFO");
    // 4099 is taken as an LU index into the table, not as an address.
    rec("SFE_LUN_INFO", table + 4099ULL * size)
        .set("shutdown_state", 5)
        .set("shutdown_req_id", 0x123456789ABULL)
        .set("req_count", 4)
        .set("max_req_count", 9)
        .set("arrivals", 100)
        .set("departures", 96)
        .set("hijacked_cnt", 2)
        .set("black_box", 0x44);
    // The debug block appears for this record, whose counts are set, and not for the ones below
    // whose counts are zero.
    EXPECT_EQ(testkit::run("sfeluninfo", "4099"),
              printfText("SFE_LUN_INFO 0x%llx\n", ull(table + 4099ULL * size)) +
                  "    Shutdown State:                   0x00000005\n"
                  "        SFE_SD_DRIVERS_DONE\n"
                  "        SFE_SD_STARTED\n"
                  "    Shutdown Request ID (from CM):    0x123456789ab\n"
                  "    Host Request Count:               0x4\n"
                  "    Debug Info (only valid if debug):\n"
                  "        Max Request Count:            0x9\n"
                  "        Arrivals:                     0x64\n"
                  "        Departures:                   0x60\n"
                  "        Departures w/error:           0x2\n"
                  "        LastError:                    0x44\n"
                  "\n");
    const std::string plain = "    Shutdown State:                   0x00000000\n"
                              "    Shutdown Request ID (from CM):    0x0\n"
                              "    Host Request Count:               0x3\n"
                              "\n";
    rec("SFE_LUN_INFO", kRecords).set("req_count", 3);
    // 4100 and above, and any 64-bit number, are the record's address.
    EXPECT_EQ(testkit::run("sfeluninfo", printfText("%llx", ull(kRecords))),
              printfText("SFE_LUN_INFO 0x%llx\n", ull(kRecords)) + plain);
    rec("SFE_LUN_INFO", 4100).set("req_count", 3);
    // 4100 is taken as an address, 0x1004, with the record built there.
    EXPECT_EQ(testkit::run("sfeluninfo", "4100"), "SFE_LUN_INFO 0x1004\n" + plain);
}

TEST_F(Sfe64, TheLuInformationScanAndItsBreak)
{
    setHostUnits(2);
    const std::uint64_t table = symbol("VERIDADOR!sfe_lun_info");
    const std::uint32_t size = typeSize("SFE_LUN_INFO");
    std::string want;
    // Two host units, then the driver's own 4096 to 4099, each at table + unit * size.
    for (std::uint32_t unit : {0u, 1u, 4096u, 4097u, 4098u, 4099u})
        want += printfText("LU %5d, SFE_LUN_INFO 0x%llx\n", unit, ull(table + unit * size)) +
                "    Shutdown State:                   0x00000000\n"
                "    Shutdown Request ID (from CM):    0x0\n"
                "    Host Request Count:               0x0\n"
                "\n";
    EXPECT_EQ(testkit::run("sfeluninfo"), want);
    host.breakAfterPolls(2);
    // Breaking at the second poll cuts the output before the first of the driver's units; %5d
    // makes the text "LU  4096".
    EXPECT_EQ(testkit::run("sfeluninfo"), want.substr(0, want.find("LU  4096")));
}

class B264 : public Sfe64 {
protected:
    static std::string looking(std::uint64_t irp) { return printfText("  Looking for IRP 0x%llx in Dravel.\n", ull(irp)); }
    // The fields of HIQE k as queued placed them.
    static Hiqe queuedText(std::uint32_t k)
    {
        // Only the IOPB and the opcode are set; every other field is left at its default, which
        // fullText then patches.
        return Hiqe{.iopb = iopbAt(k), .opcode = 0x70000001, .opcodeName = "SFE_READ_OPCODE"};
    }
    static std::string fullText(std::uint32_t k)
    {
        std::string text = hiqeText(hiqeAt(k), queuedText(k));
        // queued gives each element a starting LDA and a transfer count.
        auto replace = [&](const std::string& from, const std::string& to) { text.replace(text.find(from), from.size(), to); };
        replace("Starting LDA:      0x0\n", printfText("Starting LDA:      0x%x\n", 0x10 * k));
        replace("Transfer Count:    0x0\n", "Transfer Count:    0x8\n");
        return text;
    }
    static std::string found(std::uint64_t irp, std::uint32_t k)
    {
        return printfText("    Irp 0x%llx is associated with the HIQE at 0x%llx:\n\n", ull(irp), ull(hiqeAt(k))) +
               fullText(k) + "\n";
    }
};

TEST_F(B264, WithoutArgumentsEveryExecuteQueueIsListed)
{
    // With all queues empty only the begin and end lines print, with no count line.
    EXPECT_EQ(testkit::run("brendl_b264"), "Begin brendl_b264 command.\nEnd brendl_b264 command.\n");
    setHostUnits(16);
    queued(0, hiqeAt(1));
    queued(1, 0);
    queued(2, 0);
    setQueue(2, "execq", hiqeAt(0));
    // Unit 4000 is read although the host count is 16.
    setQueue(4000, "execq", hiqeAt(2));  // beyond the host units: searched too
    setQueue(3, "cmdq", hiqeAt(2));      // command queues are not
    EXPECT_EQ(testkit::run("brendl_b264"), "Begin brendl_b264 command.\n" + fullText(0) + fullText(1) + fullText(2) +
                                               "  3 HI_QUEUE_ELEMENT active (execq) entries were found.\n" +
                                               "End brendl_b264 command.\n");
}

// IRP a is on unit 2's second element and unit 5's first; the search reports unit 2's and the 0
// ends the arguments, so b on unit 9 is not looked for.
TEST_F(B264, TheFirstHiqeInUnitOrderIsReportedAndAZeroEndsTheList)
{
    const std::uint64_t a = irpAt(1), b = irpAt(2);
    queued(0, hiqeAt(1), 0);
    queued(1, 0, a);
    queued(2, 0, a);
    queued(3, 0, b);
    setQueue(2, "execq", hiqeAt(0));
    setQueue(5, "execq", hiqeAt(2));
    setQueue(9, "execq", hiqeAt(3));
    EXPECT_EQ(testkit::run("brendl_b264", printfText("%llx 0 %llx", ull(a), ull(b))),
              "Begin brendl_b264 command.\n" + looking(a) + found(a, 1) + "End brendl_b264 command.\n");
}

TEST_F(B264, AnIrpOnNoQueueAndAMissingTable)
{
    const std::uint64_t irp = 0xFFFFF80123456780ULL;
    EXPECT_EQ(testkit::run("brendl_b264", printfText("%llx", ull(irp))),
              "Begin brendl_b264 command.\n" + looking(irp) +
                  printfText("  Irp 0x%llx not found in Dravel.\n", ull(irp)) + "End brendl_b264 command.\n");
    host.memory.put64(symbol("VERIDADOR!sfe_itlq_db"), 0);
    // A zero table pointer prints a read failure for entry [0][0] and the IRP is then reported not
    // found.
    EXPECT_EQ(testkit::run("brendl_b264", printfText("%llx", ull(irp))),
              "Begin brendl_b264 command.\n" + looking(irp) + "    failed to read sfe_itlq_db [0][0]\n" +
                  printfText("  Irp 0x%llx not found in Dravel.\n", ull(irp)) + "End brendl_b264 command.\n");
}

// The cycle on unit 2 is walked once per IRP, each walk ending at the revisit of element 0.
TEST_F(B264, ACyclicQueueEndsItsUnitAndABreakStopsTheSearch)
{
    const std::uint64_t irp = irpAt(7), other = irpAt(8);
    queued(0, hiqeAt(1));
    queued(1, hiqeAt(0));
    setQueue(2, "execq", hiqeAt(0));
    // Every reachable element was visited: each IRP is not found.
    const std::string cycle = printfText("List walk stopped: 0x%llx was already visited.\n", ull(hiqeAt(0)));
    EXPECT_EQ(testkit::run("brendl_b264", printfText("%llx %llx", ull(irp), ull(other))),
              "Begin brendl_b264 command.\n" + looking(irp) + cycle +
                  printfText("  Irp 0x%llx not found in Dravel.\n", ull(irp)) + looking(other) + cycle +
                  printfText("  Irp 0x%llx not found in Dravel.\n", ull(other)) + "End brendl_b264 command.\n");

    brendl::walkStepLimit = 100000;
    queued(1, 0);
    // The third poll breaks during the first IRP's search: the command prints its stop line, skips
    // the second IRP and still ends with its end line.
    host.breakAfterPolls(3);
    EXPECT_EQ(testkit::run("brendl_b264", printfText("%llx %llx", ull(irp), ull(other))),
              "Begin brendl_b264 command.\n" + looking(irp) + "  command stopped.\n" + "End brendl_b264 command.\n");
}

}  // namespace
}  // namespace sfe64_test
