// !iopb of the 64-bit-target flavour over the frontend_io fixture: one IOPB field by field with its
// CDB option bits, the terse rows, the filters and their orders, the free pools and the ends of
// every walk.
#include "frontend_io64_target.h"

#include "framework/abort.h"
#include "framework/walk.h"

#include <gmock/gmock.h>

namespace iopb64_test {
namespace {

using namespace frontend64;

// IOPBs sit 0x100000 above the shared record base, each 0x400 apart.
constexpr std::uint64_t kIopbs = kRecords + 0x100000;
constexpr std::uint64_t iopbAt(std::uint32_t k) { return kIopbs + 0x400ULL * k; }
// This is the clock set in SetUp: the terse Age is kClock minus allocTime, and the verbose 100ms
// Intervals line uses the same difference, so allocTime 990 gives 10.
constexpr std::uint32_t kClock = 1000;

// The defaults give opcode 13, shown in terse form as Read, and allocTime and flags of 0; the walk
// leaves such an IOPB out unless -a is given, whereas allocTime 900 or flags 0x20 makes it show.
struct Iopb {
    std::uint32_t lun = 0;
    std::uint64_t irp = 0;
    std::uint32_t op = 13;
    std::uint32_t allocTime = 0;
    std::uint32_t flags = 0;
};

// The terse column header, with which every terse listing starts.
const std::string kTerseHeader = printfText("%18s  %18s  %18s  %4s %4s  %16s  %8s  %4s\n", "IOPB", "HIQE", "Irp", "Cmd",
                                           "LUN", "Lda", "Count", "Age");

// Fixture for !iopb that places IOPBs, links them into the all-IOPBs list and builds the terse
// rows they should produce.
class Iopb64 : public FrontEndViews64 {
protected:
    void SetUp() override
    {
        FrontEndViews64::SetUp();
        // Fixes the clock so that the ages in the expected rows are known in advance.
        setClock(kClock);
    }

    // hiqe_ptr, starting_lda and transfer_count are derived from k so that each row shows which
    // IOPB it came from; for example, k = 2 gives the HIQE base plus 2, Lda 0x200 and count 10.
    testkit::RecordBuilder place(std::uint32_t k, const Iopb& p)
    {
        auto r = rec("FED_IOPB", iopbAt(k));
        r.set("lun", p.lun).set("irp_p", p.irp).set("scsi_operation", p.op).set("allocTime", p.allocTime);
        r.set("iopb_flags", p.flags).set("hiqe_ptr", 0xFFFFF80060000000ULL + k).set("starting_lda", 0x100 * k);
        r.set("transfer_count", 8 + k);
        return r;
    }

    // The IOPBs in list order, linked through allIOPBsLink from the list head.
    void list(const std::vector<Iopb>& iopbs, bool cyclic = false)
    {
        // Each IOPB k links to k+1, and the last links to 0, or to IOPB 0 when cyclic.
        for (std::uint32_t k = 0; k < iopbs.size(); ++k)
            place(k, iopbs[k]).set("allIOPBsLink", k + 1 < iopbs.size() ? iopbAt(k + 1) : (cyclic ? iopbAt(0) : 0));
        // The list head always points at IOPB 0, so the IOPBs are walked in vector order.
        target->global("VERIDADOR!fedAllIOPBsList", "LIFOListOfFED_IOPB").set("LIFOhead", iopbAt(0));
    }

    // The terse row of IOPB k as list placed it.
    static std::string row(std::uint32_t k, const Iopb& p, const char* shortName)
    {
        // The age is kClock - allocTime, so 900 gives 100 and 0 gives 1000.
        return printfText("0x%llx, 0x%llx, 0x%llx, %s %4d, %16llx, %8x, %4d\n", ull(iopbAt(k)),
                          ull(0xFFFFF80060000000ULL + k), ull(p.irp), shortName, p.lun, ull(0x100 * k), 8 + k,
                          kClock - p.allocTime);
    }
};

TEST_F(Iopb64, OneIopbFieldByFieldWithItsCdbOptions)
{
    // Flags 0x21 give two flag names and CDB byte 1 of 0x19 gives the three option lines;
    // starting_lda shows all of its 64 bits, but msgb_ptr shows only its low 32.
    place(0, Iopb{.lun = 6, .irp = 0xFFFFF80077770000ULL, .op = 18, .allocTime = 990, .flags = 0x21})
        .set("phase_flags", 0x80000004)
        .set("scsi_cc_msg", 0x3)
        .set("scsi_cdb[0]", 0x2A)
        .set("scsi_cdb[1]", 0x19)
        .set("scsi_cdb[15]", 0xFF)
        .set("scsi_status", 0x2)
        .set("ErrorCode", 0x44)
        .set("starting_lda", 0x123456789ULL)
        .set("msgb_ptr", 0xFFFFF80011112222ULL)
        .set("state", 5)
        .set("CrcFlag", 1)
        .set("Direction", 1)
        .set("ErrorFlag", 0)
        .set("sfe_next_iopb", iopbAt(1));
    // The CDB line prints all 16 bytes, each followed by a space, so the line ends in a space.
    const std::string want = printfText("IOPB 0x%llx\n", ull(iopbAt(0))) +
                             "    100ms Intervals:    10\n"
                             "    Phase Flags:        0x80000004\n"
                             "        FED_SHUT_DWN\n"
                             "        FED_DATA_PHASE\n"
                             "    IOPB Flags:         0x00000021\n"
                             "        FED_ACTIVE_IOPB\n"
                             "        FED_ORDERED_IO\n"
                             "    HIQE Ptr:           0xfffff80060000000\n"
                             "    SCSI CC Msg:        0x3\n"
                             "    SCSI CDB:           0x2a 0x19 0x00 0x00 0x00 0x00 0x00 0x00 0x00 0x00 0x00 0x00 "
                             "0x00 0x00 0x00 0xff \n"
                             "        Relative Address:     TRUE\n"
                             "        Force Unit Access:    TRUE\n"
                             "        Disable Page Out:     TRUE\n"
                             "    LUN:                6\n"
                             "    SCSI Operation:     SCSI_WRITE_OP\n"
                             "    SCSI Status:        0x2\n"
                             "    Error Code:         0x44\n"
                             "    Starting LDA:       0x123456789\n"
                             "    Transfer Count:     0x8\n"
                             "    SFE CC Message Ptr: 0x11112222\n"
                             "    State:              0x5\n"
                             "    CRC:                TRUE\n"
                             "    Direction:          0x1\n"
                             "    Error Flag:         0x0\n"
                             "    IRP Ptr:            0xfffff80077770000\n" +
                             printfText("    sfe_next_iopb       0x%llx\n\n", ull(iopbAt(1)));
    EXPECT_EQ(testkit::run("iopb", printfText("%llx", ull(iopbAt(0)))), want);
}

TEST_F(Iopb64, OperationNamesVerboseAndTerse)
{
    struct Case {
        std::uint32_t op;
        const char* name;
        const char* shortName;
    };
    // Opcode 9 has no verbose name but does have a terse one, while 30 and 26 are unknown in both
    // forms.
    const Case cases[] = {
        {9, "Unknown SCSI OP", "POST"},  {30, "Unknown SCSI OP", "UNKN"},    {14, "SCSI_TEST_UNIT_READY_OP", "TUR "},
        {21, "SCSI_CHANGE_DEFINITION_OP", "ChDe"}, {24, "SCSI_EAST_UPDATE_OP", "EAST"},
        {25, "SCSI_DATA_MOVE_OP", "DaMv"}, {26, "Unknown SCSI OP", "UNKN"},
    };
    for (const Case& c : cases) {
        // allocTime 1 puts the IOPB in use, so the terse walk shows it.
        Iopb p{.op = c.op, .allocTime = 1};
        // Rewrites IOPB 0 as a one-element list for each case.
        list({p});
        EXPECT_THAT(testkit::run("iopb", printfText("%llx", ull(iopbAt(0)))),
                    testing::HasSubstr(printfText("    SCSI Operation:     %s\n", c.name)))
            << c.op;
        EXPECT_EQ(testkit::run("iopb", "-t"), kTerseHeader + row(0, p, c.shortName) + "   1 IOPBs (1 shown)\n") << c.op;
    }
}

TEST_F(Iopb64, TheWalkShowsIopbsInUseOnly)
{
    // IOPB 1 has neither an allocTime nor flags, so it is counted but not shown: 3 IOPBs, 2 shown.
    const std::vector<Iopb> iopbs = {{.lun = 1, .allocTime = 900}, {.lun = 2}, {.lun = 3, .flags = 0x20}};
    list(iopbs);
    EXPECT_EQ(testkit::run("iopb", "-t"),
              kTerseHeader + row(0, iopbs[0], "Read") + row(2, iopbs[2], "Read") + "   3 IOPBs (2 shown)\n");
}

TEST_F(Iopb64, UnitAndIrpFiltersInEitherOrder)
{
    constexpr std::uint64_t kX = 0xFFFFFFFF80001000ULL;  // typed as 80001000, sign-extended
    // IOPB 3 has unit 5 and the IRP but is not in use; IOPB 4's IRP lacks the sign extension and
    // never matches the typed value.
    const std::vector<Iopb> iopbs = {
        {.lun = 5, .irp = kX, .allocTime = 1},          {.lun = 6, .irp = kX, .allocTime = 1},
        {.lun = 5, .irp = 0x2000, .allocTime = 1},      {.lun = 5, .irp = kX},
        {.lun = 7, .irp = 0x80001000ULL, .allocTime = 1},
    };
    list(iopbs);
    const std::string unit5 = row(0, iopbs[0], "Read") + row(2, iopbs[2], "Read");
    // The unit filter on its own selects IOPBs 0 and 2.
    EXPECT_EQ(testkit::run("iopb", "-t -u 5"), kTerseHeader + unit5 + "   5 IOPBs (2 shown)\n");
    // With -i before -u only the unit filter selects: IOPB 2, whose IRP is 0x2000, is still shown,
    // and IOPB 1 is not.
    EXPECT_EQ(testkit::run("iopb", "-t -i 80001000 -u 5"), kTerseHeader + unit5 + "   5 IOPBs (2 shown)\n");
    // With -u before -i, an IOPB that matches either the unit or the IRP is shown, which adds IOPB
    // 1.
    EXPECT_EQ(testkit::run("iopb", "-t -u 5 -i 80001000"),
              kTerseHeader + row(0, iopbs[0], "Read") + row(1, iopbs[1], "Read") + row(2, iopbs[2], "Read") +
                  "   5 IOPBs (3 shown)\n");
    // The IRP filter on its own selects IOPBs 0 and 1.
    EXPECT_EQ(testkit::run("iopb", "-t -i 80001000"),
              kTerseHeader + row(0, iopbs[0], "Read") + row(1, iopbs[1], "Read") + "   5 IOPBs (2 shown)\n");
}

TEST_F(Iopb64, OnlyTheFirstTokenIsAnAddress)
{
    const std::vector<Iopb> iopbs = {{.lun = 1, .allocTime = 900}};
    list(iopbs);
    const std::string address = printfText("%llx", ull(iopbAt(0)));
    // A leading address gives the verbose block of that IOPB.
    const std::string verbose = testkit::run("iopb", address);
    EXPECT_THAT(verbose, testing::StartsWith(printfText("IOPB 0x%llx\n", ull(iopbAt(0)))));
    // Anything after the address, -t included, is ignored.
    EXPECT_EQ(testkit::run("iopb", address + " -t"), verbose);
    // An address placed after a switch is not taken as an address, so the terse walk of the whole
    // list runs.
    EXPECT_EQ(testkit::run("iopb", "-t " + address), kTerseHeader + row(0, iopbs[0], "Read") + "   1 IOPBs (1 shown)\n");
}

// An unknown switch, a lone "-" among them, is passed over and the scan goes on.
TEST_F(Iopb64, AnUnknownSwitchIsPassedOver)
{
    const std::vector<Iopb> iopbs = {{.lun = 1, .allocTime = 900}, {.lun = 2}};
    list(iopbs);
    const std::string terse = kTerseHeader + row(0, iopbs[0], "Read") + "   2 IOPBs (1 shown)\n";
    // With no arguments the walk is shown field by field, and it is still closed by the count
    // line.
    const std::string fieldForm = testkit::run("iopb", "");
    EXPECT_THAT(fieldForm, testing::EndsWith("   2 IOPBs (1 shown)\n"));
    // A lone dash after -t changes nothing.
    EXPECT_EQ(testkit::run("iopb", "-t -"), terse);
    // An unknown -x does not stop the -u 2 after it from taking effect.
    EXPECT_EQ(testkit::run("iopb", "-t -x -u 2"), testkit::run("iopb", "-t -u 2"));
    // Backs up the check above by showing that -u 2 does change the output.
    EXPECT_NE(testkit::run("iopb", "-t -u 2"), terse);
    EXPECT_EQ(testkit::run("iopb", "-"), fieldForm);
    // -t still takes effect after a lone dash or an unknown switch.
    EXPECT_EQ(testkit::run("iopb", "- -t"), terse);
    EXPECT_EQ(testkit::run("iopb", "-x -t"), terse);
}

TEST_F(Iopb64, AllIopbsWithTheFreePoolCounts)
{
    const std::vector<Iopb> iopbs = {{.lun = 1, .allocTime = 900}, {.lun = 2}};
    list(iopbs);
    // Two high-priority free IOPBs linked through p_ptr; the other pool is empty.
    rec("FED_IOPB", iopbAt(10)).set("p_ptr", iopbAt(11));
    rec("FED_IOPB", iopbAt(11));
    target->global("VERIDADOR!fedHighPriFreeIopbPool", "LIFOListOfFED_IOPB").set("LIFOhead", iopbAt(10));
    // -a shows IOPB 1 although it is not in use and adds both pool counts; the other pool's head
    // stays 0, so it counts 0.
    EXPECT_EQ(testkit::run("iopb", "-a -t"), kTerseHeader + row(0, iopbs[0], "Read") + row(1, iopbs[1], "Read") +
                                                 "   2 IOPBs (2 shown)\n   2 HighPriority Free IOPBs\n   0 Free IOPBs\n");
}

TEST_F(Iopb64, EveryCyclicWalkStopsWhereItComesBackOrAtTheBudget)
{
    // A budget of 4 exceeds both cycles, so both stop on the revisit.
    brendl::walkStepLimit = 4;
    const std::vector<Iopb> iopbs = {{.lun = 1, .allocTime = 900}, {.lun = 2, .allocTime = 900}};
    list(iopbs, true);
    // A cycle ends only its walk: the count line and the pools follow.
    EXPECT_EQ(testkit::run("iopb", "-t"), kTerseHeader + row(0, iopbs[0], "Read") + row(1, iopbs[1], "Read") +
                                              printfText("List walk stopped: 0x%llx was already visited.\n", ull(iopbAt(0))) +
                                              "   2 IOPBs (2 shown)\n");

    // A one-element list whose zero link ends it; -a below shows this IOPB although it is not in
    // use.
    list({{.lun = 1}});
    // IOPB 10 links to itself, so the high-priority pool count stops at 1, with its stop line
    // printed first.
    rec("FED_IOPB", iopbAt(10)).set("p_ptr", iopbAt(10));
    target->global("VERIDADOR!fedHighPriFreeIopbPool", "LIFOListOfFED_IOPB").set("LIFOhead", iopbAt(10));
    EXPECT_EQ(testkit::run("iopb", "-a -t"), kTerseHeader + row(0, {.lun = 1}, "Read") + "   1 IOPBs (1 shown)\n" +
                                                 printfText("List walk stopped: 0x%llx was already visited.\n", ull(iopbAt(10))) +
                                                 "   1 HighPriority Free IOPBs\n   0 Free IOPBs\n");
    // With a budget of 1, a two-element list stops after its first row and prints no count line.
    brendl::walkStepLimit = 1;
    list(iopbs);
    EXPECT_EQ(testkit::run("iopb", "-t"), kTerseHeader + row(0, iopbs[0], "Read") + "List walk stopped after 1 elements.\n");
}

TEST_F(Iopb64, ABreakEndsTheWalkWithoutCounts)
{
    const std::vector<Iopb> iopbs = {{.lun = 1, .allocTime = 900}, {.lun = 2, .allocTime = 900}};
    list(iopbs);
    // The break comes after one poll: the first row prints and no count line follows.
    host.breakAfterPolls(1);
    EXPECT_EQ(testkit::run("iopb", "-t"), kTerseHeader + row(0, iopbs[0], "Read"));
    EXPECT_EQ(brendl::stickyAbort, 1u);
}

// An IOPB that cannot be read is a zero IOPB after its failure text: counted, shown only where the
// filters select it, and its link of 0 ends the list; the count lines follow.
TEST_F(Iopb64, AnUnreadableIopbIsCountedAsAZeroIopbAndEndsTheWalk)
{
    const std::vector<Iopb> iopbs = {{.lun = 1, .irp = 0xFFFFF80077770000ULL, .allocTime = 900, .flags = 0x21},
                                     {.lun = 2, .allocTime = 900},
                                     {.lun = 3, .allocTime = 900}};
    list(iopbs);
    const std::uint32_t size = typeSize("FED_IOPB");
    // IOPB 1 fails to read: its failure text replaces its row, and its zero link ends the walk
    // before IOPB 2, so 2 are counted.
    host.memory.failReads(iopbAt(1), size);
    const std::string failed = printfText("Read FED_IOPB @ 0x%llx failed.\n", ull(iopbAt(1)));
    EXPECT_EQ(testkit::run("iopb", "-t"), kTerseHeader + row(0, iopbs[0], "Read") + failed + "   2 IOPBs (1 shown)\n");
    // A unit filter of 0 selects it, but it is not in use.
    EXPECT_EQ(testkit::run("iopb", "-t -u 0"), kTerseHeader + failed + "   2 IOPBs (0 shown)\n");

    // Shown by -a: its age is the clock itself. A pool's unreadable IOPB is counted and ends that
    // count only.
    rec("FED_IOPB", iopbAt(10)).set("p_ptr", iopbAt(11)).set("allocTime", 7);
    // IOPB 11 fails, so the high-priority count stops at 2 with 10 and 11, while IOPB 12 starts
    // the other pool and counts 1.
    rec("FED_IOPB", iopbAt(11)).set("p_ptr", iopbAt(12));
    rec("FED_IOPB", iopbAt(12));
    host.memory.failReads(iopbAt(11), size);
    target->global("VERIDADOR!fedHighPriFreeIopbPool", "LIFOListOfFED_IOPB").set("LIFOhead", iopbAt(10));
    target->global("VERIDADOR!fedFreeIopbPool", "LIFOListOfFED_IOPB").set("LIFOhead", iopbAt(12));
    // The zero IOPB's terse row, where opcode 0 is NoOp and the age is the whole clock.
    const std::string zeroRow =
        printfText("0x%llx, 0x0, 0x0, NoOp    0, %16llx, %8x, %4d\n", ull(iopbAt(1)), 0ULL, 0u, kClock);
    // -a shows the zero IOPB after its failure text, and the pool's failure text comes before the
    // pool counts.
    EXPECT_EQ(testkit::run("iopb", "-a -t"),
              kTerseHeader + row(0, iopbs[0], "Read") + failed + zeroRow + "   2 IOPBs (2 shown)\n" +
                  printfText("Read FED_IOPB @ 0x%llx failed.\n", ull(iopbAt(11))) +
                  "   2 HighPriority Free IOPBs\n   1 Free IOPBs\n");
}

// By address, an IOPB that cannot be read prints its whole verbose block with 0; an unreadable CDB
// byte shows 0x00 on an unbroken line.
TEST_F(Iopb64, AnUnreadableIopbOrCdbByteByAddressPrintsTheWholeBlock)
{
    place(0, Iopb{.lun = 6, .irp = 0xFFFFF80077770000ULL, .op = 18, .allocTime = 990})
        .set("scsi_cdb[0]", 0x2A)
        .set("scsi_cdb[1]", 0x19)
        .set("scsi_cdb[2]", 0x77)
        .set("scsi_cdb[15]", 0xFF);
    // Only the third CDB byte fails, so the other fields keep their values.
    const std::uint64_t cdb = iopbAt(0) + offsetOf("FED_IOPB", "scsi_cdb");
    host.memory.failReads(cdb + 2, 1);
    // The lines after the CDB of an IOPB whose other fields are 0.
    auto tail = [](std::uint32_t lun, const char* op, std::uint32_t count, std::uint64_t irp) {
        return printfText("    LUN:                %d\n    SCSI Operation:     %s\n", lun, op) +
               "    SCSI Status:        0x0\n"
               "    Error Code:         0x0\n"
               "    Starting LDA:       0x0\n" +
               printfText("    Transfer Count:     0x%x\n", count) +
               "    SFE CC Message Ptr: 0x0\n"
               "    State:              0x0\n"
               "    CRC:                FALSE\n"
               "    Direction:          0x0\n"
               "    Error Flag:         0x0\n" +
               printfText("    IRP Ptr:            0x%llx\n", ull(irp)) + "    sfe_next_iopb       0x0\n\n";
    };
    // The lines up to the CDB's bytes, flags and message 0.
    auto head = [](std::uint64_t at, const std::string& age, std::uint64_t hiqe) {
        return printfText("IOPB 0x%llx\n", ull(at)) + age +
               "    Phase Flags:        0x00000000\n"
               "    IOPB Flags:         0x00000000\n" +
               printfText("    HIQE Ptr:           0x%llx\n", ull(hiqe)) + "    SCSI CC Msg:        0x0\n"
               "    SCSI CDB:           ";
    };
    // Byte 2 was set to 0x77 but shows 0x00, on the same line as the other bytes, and the option
    // lines still follow byte 1.
    EXPECT_EQ(testkit::run("iopb", printfText("%llx", ull(iopbAt(0)))),
              head(iopbAt(0), "    100ms Intervals:    10\n", 0xFFFFF80060000000ULL) +
                  "0x2a 0x19 0x00 0x00 0x00 0x00 0x00 0x00 0x00 0x00 0x00 0x00 0x00 0x00 0x00 0xff \n"
                  "        Relative Address:     TRUE\n"
                  "        Force Unit Access:    TRUE\n"
                  "        Disable Page Out:     TRUE\n" +
                  tail(6, "SCSI_WRITE_OP", 8, 0xFFFFF80077770000ULL));

    // IOPB 1 was never placed and now fails entirely: every field is 0, opcode 0 names SCSI_NO_OP,
    // and no option line or intervals line appears.
    host.memory.failReads(iopbAt(1), typeSize("FED_IOPB"));
    EXPECT_EQ(testkit::run("iopb", printfText("%llx", ull(iopbAt(1)))),
              head(iopbAt(1), "", 0) +
                  "0x00 0x00 0x00 0x00 0x00 0x00 0x00 0x00 0x00 0x00 0x00 0x00 0x00 0x00 0x00 0x00 \n" +
                  tail(0, "SCSI_NO_OP", 0, 0));
}

TEST_F(Iopb64, AnUnreadableListHeadIsNamed)
{
    const std::uint64_t list = symbol("VERIDADOR!fedAllIOPBsList");
    // When the list header fails to read, only the named field and its address are printed, with
    // no header and no counts.
    host.memory.failReads(list, typeSize("LIFOListOfFED_IOPB"));
    EXPECT_EQ(testkit::run("iopb"), printfText("Err reading LIFOListOfFED_IOPB field:LIFOhead at %llx\n", ull(list)));
}

}  // namespace
}  // namespace iopb64_test
