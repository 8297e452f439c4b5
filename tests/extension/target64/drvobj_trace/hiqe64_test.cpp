// !hiqe, !freehiqe, !aep and !aepaa of the 64-bit-target flavour over the frontend_io fixture: the
// element printout, the in-use and free walks with their filters, the auto-assign chain and tables,
// and the ends of every walk (a cycle, a break, an unreadable element).
#include "frontend_io64_target.h"

#include "framework/abort.h"
#include "framework/walk.h"

#include <gmock/gmock.h>

#include <vector>

namespace hiqe64_test {
namespace {

using namespace frontend64;

// HIQE records start at the fixture's shared record base.
constexpr std::uint64_t kHiqes = kRecords;
// Elements sit 0x400 bytes apart, so indexes up to 4133, as used by the auto-assign test, stay
// distinct addresses.
constexpr std::uint64_t hiqeAt(std::uint32_t k) { return kHiqes + 0x400ULL * k; }

// Adds element placement, the expected printout and list-building helpers to the shared front-end
// views for the tests below.
class Hiqe64 : public FrontEndViews64 {
protected:
    // Returns the record builder so that callers can chain a link field onto the placed element.
    testkit::RecordBuilder place(std::uint64_t at, const Hiqe& h) { return placeHiqe(at, h); }
    // Gives the exact printout expected for element h at address at, and is used to build whole
    // expected outputs.
    static std::string text(std::uint64_t at, const Hiqe& h) { return hiqeText(at, h); }

    // A chain of count elements through link (the last 0, or back to the first when cyclic).
    void chain(const char* link, std::uint32_t count, const Hiqe& h, bool cyclic = false)
    {
        for (std::uint32_t k = 0; k < count; ++k) {
            // The last element links to 0, or back to element 0 when cyclic, so that walks can be
            // tested at both kinds of end.
            std::uint64_t next = k + 1 < count ? hiqeAt(k + 1) : (cyclic ? hiqeAt(0) : 0);
            place(hiqeAt(k), h).set(link, next);
        }
    }

    void listHead(const char* symbol, std::uint64_t first)
    {
        // Every list symbol used here has the FreeListOfHI_QUEUE_ELEMENT layout, and only its
        // LIFOhead is set.
        target->global(symbol, "FreeListOfHI_QUEUE_ELEMENT").set("LIFOhead", first);
    }
};

TEST_F(Hiqe64, OneElementIsShownWholeEvenWhenNotInUse)
{
    // sfe_flags carries the 0x80000000 bit shown as SFE_HIQE_INVALID, which the list walk skips,
    // yet when asked for by address the element still prints whole.
    rec("HI_QUEUE_ELEMENT", hiqeAt(0))
        .set("iopb_ptr", 0xFFFFF80012345678ULL)
        .set("sfe_opcode", 0x70000001)
        .set("lu_num", 12)
        .set("scsi_error_info", 0x70)
        .set("auto_status_sent", 1)
        .set("sfe_flags", 0x80000082)
        .set("sfe_starting_lda", 0x100000010ULL)
        .set("sfe_current_lda", 0x18)
        .set("sfe_transfer_count", 0x80)
        .set("sfe_blocks_remaining", 0x40)
        .set("sfe_min_lda", 0x8)
        .set("sfe_max_lda", 0x200)
        .set("aep_state", 2)
        .set("aep_addl_cc_info", 0x29)
        .set("aep_cc_byte_offset", 3)
        .set("aep_flags", 0x440)
        .set("statusIopbPtr", 0xFFFFF80012340000ULL);
    // The starting LDA of 0x100000010 prints as 0x10, since only its low 32 bits are shown.
    const std::string want = printfText("HIQE 0x%llx\n", ull(hiqeAt(0))) +
                             "    IOPB Ptr:    0xfffff80012345678\n"
                             "    LUN:                   12\n"
                             "    SCSI Error Info:       0x70\n"
                             "    Auto Status Sent:      TRUE\n"
                             "    SFE Specific Information:\n"
                             "        Opcode:            SFE_READ_OPCODE\n"
                             "        Flags:             0x80000082\n"
                             "            SFE_HIQE_INVALID\n"
                             "            SFE_FORCE_UNIT_ACCESS\n"
                             "            SFE_SIMPLE_TAG\n"
                             "        Starting LDA:      0x10\n"
                             "        Current LDA:       0x18\n"
                             "        Transfer Count:    0x80\n"
                             "        Block Remaining:   0x40\n"
                             "        MIN LDA:           0x8\n"
                             "        MAX LDA:           0x200\n"
                             "    AEP Specific Information:\n"
                             "        State:             0x2 (AEP_ST_AUTO_ASSIGN_STARTED)\n"
                             "        Add'l CC Info:     0x29\n"
                             "        CC Byte offset:    0x3\n"
                             "        Flags:             0x00000440\n"
                             "            AEP_FL_ALLOCED_HIQE\n"
                             "            AEP_FL_AUTO_ASSIGN_STARTED\n"
                             "    Status IOPB Ptr:       0xfffff80012340000\n"
                             "\n";
    // The address is passed as bare hex, without a 0x prefix.
    EXPECT_EQ(testkit::run("hiqe", printfText("%llx", ull(hiqeAt(0)))), want);
}

TEST_F(Hiqe64, ADataMoveElementShowsItsSourceAndDestinationUnits)
{
    // The data-move opcode adds source and destination unit lines to the printout, here for units
    // 7 and 9.
    Hiqe move{.opcode = 0xD0000080, .opcodeName = "SFE_DATAMOVE_OPCODE", .lu = 7, .dstLu = 9};
    place(hiqeAt(0), move);
    EXPECT_EQ(testkit::run("hiqe", printfText("%llx", ull(hiqeAt(0)))), text(hiqeAt(0), move));
}

TEST_F(Hiqe64, TheWalkPrintsTheElementsInUseAndCountsEvery)
{
    Hiqe used{.lu = 1};
    // The invalid flag makes the walk skip this element while still counting it, which gives 3
    // checked and 2 printed.
    Hiqe unused{.sfeFlags = 0x80000000, .sfeFlagLines = "            SFE_HIQE_INVALID\n"};
    place(hiqeAt(0), used).set("sfeAllHiqesLink", hiqeAt(1));
    place(hiqeAt(1), unused).set("sfeAllHiqesLink", hiqeAt(2));
    place(hiqeAt(2), used);
    listHead("VERIDADOR!sfeAllHiqes", hiqeAt(0));
    EXPECT_EQ(testkit::run("hiqe"), text(hiqeAt(0), used) + text(hiqeAt(2), used) +
                                        "**** Searched for all ACTIVE HIQES 3 checked, 2 printed\n");
}

TEST_F(Hiqe64, AnUnreadableListHeadIsNamed)
{
    const std::uint64_t list = symbol("VERIDADOR!sfeAllHiqes");
    // When the whole list header fails to read, the command prints only the named field and its
    // address.
    host.memory.failReads(list, typeSize("FreeListOfHI_QUEUE_ELEMENT"));
    EXPECT_EQ(testkit::run("hiqe"),
              printfText("Err reading FreeListOfHI_QUEUE_ELEMENT field:LIFOhead at %llx\n", ull(list)));
}

TEST_F(Hiqe64, TheFreeListFilterAndItsProgressLines)
{
    // 61 free elements: unit 5 on 3, 33 and 60, the one at 33 without a status IOPB.
    Hiqe other{.lu = 4, .statusIopb = 0x1000};
    // Unit 5 together with a status IOPB is what the unit filter selects; element 33 has unit 5
    // but no status IOPB, so it is not printed.
    Hiqe mine{.lu = 5, .statusIopb = 0x2000};
    for (std::uint32_t k = 0; k < 61; ++k) {
        Hiqe h = k == 3 || k == 60 ? mine : other;
        if (k == 33)
            h = Hiqe{.lu = 5};
        // The 61 elements link through sfe_next_hiqe, and the last links to 0.
        place(hiqeAt(k), h).set("sfe_next_hiqe", k + 1 < 61 ? hiqeAt(k + 1) : 0);
    }
    listHead("VERIDADOR!sfeFreeHiqes", hiqeAt(0));
    // A progress line follows every 30th record whether or not that record was printed: #30 comes
    // after element 29, and #60 after element 59, before element 60 prints.
    EXPECT_EQ(testkit::run("freehiqe", "5"), "Iterate over all the FREELIST Hiqes for Target: 5 \n" +
                                                 text(hiqeAt(3), mine) + "@record: #30\n" + "@record: #60\n" +
                                                 text(hiqeAt(60), mine) +
                                                 "**** Searched ALL HIQES ON FREELIST: 61 found, 2 printed\n");
    // With no argument the target is -1, which prints all 61, and an explicit -1 gives the same
    // output.
    const std::string all = testkit::run("freehiqe");
    EXPECT_THAT(all, testing::StartsWith("Iterate over all the FREELIST Hiqes for Target: -1 \n"));
    EXPECT_THAT(all, testing::EndsWith("**** Searched ALL HIQES ON FREELIST: 61 found, 61 printed\n"));
    EXPECT_EQ(testkit::run("freehiqe", "-1"), all);
}

TEST_F(Hiqe64, TheAutoAssignChainWithItsStates)
{
    rec("HI_QUEUE_ELEMENT", hiqeAt(0)).set("aep_state", 25).set("aep_next", hiqeAt(1));
    rec("HI_QUEUE_ELEMENT", hiqeAt(1)).set("aep_state", 30);
    // While target_q_ptr is still 0, only the title prints.
    EXPECT_EQ(testkit::run("aep"), "AEP-Target:\n");
    target->global("VERIDADOR!AEP_DB", "AEP_DB_TYPE").set("target_q_ptr", hiqeAt(0));
    // State 25 (0x19) has a name, while 30 (0x1e) falls back to the unknown text; the walk ends
    // after element 1.
    EXPECT_EQ(testkit::run("aep"), printfText("AEP-Target:\n\tAEP-HIQE: 0x%llx state 0x19 (AEP_ST_TRESPASS_STARTED)\n"
                                              "\tAEP-HIQE: 0x%llx state 0x1e (Unknown AEP state)\n",
                                              ull(hiqeAt(0)), ull(hiqeAt(1))));
    // A state that cannot be read ends the walk at its text.
    const std::uint64_t state = hiqeAt(1) + offsetOf("HI_QUEUE_ELEMENT", "aep_state");
    // Only the four bytes of element 1's state fail, so the failure text names that field's
    // address rather than the element's.
    host.memory.failReads(state, 4);
    EXPECT_EQ(testkit::run("aep"), printfText("AEP-Target:\n\tAEP-HIQE: 0x%llx state 0x19 (AEP_ST_TRESPASS_STARTED)\n"
                                              "Read HI_QUEUE_ELEMENT @ 0x%llx failed.\n",
                                              ull(hiqeAt(0)), ull(state)));
}

TEST_F(Hiqe64, OutstandingAutoAssignmentsUpToUnit4133)
{
    const std::uint64_t active = symbol("VERIDADOR!AEP_auto_active");
    const std::uint64_t complete = symbol("VERIDADOR!AEP_auto_assign_complete");
    // Both arrays are indexed by unit, with strides taken from the target's type sizes.
    const std::uint32_t pointer = typeSize("HI_QUEUE_ELEMENT*");
    const std::uint32_t boolSize = typeSize("BOOL");
    // Unit 0 holds element 1's address; the units listed are those whose entry is nonzero and
    // readable, each shown with its complete flag.
    host.memory.put64(active, hiqeAt(1));
    host.memory.put64(active + 7ULL * pointer, hiqeAt(7));
    host.memory.put64(active + 100ULL * pointer, hiqeAt(100));
    host.memory.put64(active + 4133ULL * pointer, hiqeAt(4133));
    // Only unit 4133 is marked complete, so it alone shows YES.
    host.memory.put32(complete + 4133ULL * boolSize, 1);
    // Unit 100's entry cannot be read: it is left out.
    host.memory.failReads(active + 100ULL * pointer, pointer);
    EXPECT_EQ(testkit::run("aepaa"),
              printfText("AEP Outstanding Auto-Assignments:\nLU: 0, HIQE: 0x%llx, Complete: NO\n"
                         "LU: 7, HIQE: 0x%llx, Complete: NO\nLU: 4133, HIQE: 0x%llx, Complete: YES\n",
                         ull(hiqeAt(1)), ull(hiqeAt(7)), ull(hiqeAt(4133))));
}

TEST_F(Hiqe64, EveryCyclicWalkStopsWhereItComesBackOrAtTheBudget)
{
    // The budget is global walk state; 5 is above every cycle length here, so the first two walks
    // stop on the revisit.
    brendl::walkStepLimit = 5;
    Hiqe h{};
    chain("sfeAllHiqesLink", 2, h, true);
    listHead("VERIDADOR!sfeAllHiqes", hiqeAt(0));
    std::string out = testkit::run("hiqe");
    // A two-element cycle prints both elements, then the stop line naming element 0, and still
    // prints the summary.
    EXPECT_THAT(out, testing::EndsWith(text(hiqeAt(1), h) + printfText("List walk stopped: 0x%llx was already visited.\n", ull(hiqeAt(0))) +
                                       "**** Searched for all ACTIVE HIQES 2 checked, 2 printed\n"));

    chain("sfe_next_hiqe", 3, h, true);
    listHead("VERIDADOR!sfeFreeHiqes", hiqeAt(0));
    out = testkit::run("freehiqe");
    EXPECT_THAT(out, testing::EndsWith(text(hiqeAt(2), h) + printfText("List walk stopped: 0x%llx was already visited.\n", ull(hiqeAt(0))) +
                                       "**** Searched ALL HIQES ON FREELIST: 3 found, 3 printed\n"));
    // With a budget of 2 the three-element free cycle stops on the budget instead, and that walk
    // prints no summary.
    brendl::walkStepLimit = 2;
    out = testkit::run("freehiqe");
    EXPECT_THAT(out, testing::EndsWith(text(hiqeAt(1), h) + "List walk stopped after 2 elements.\n"));
    // The budget goes back to 5 for the auto-assign walk below.
    brendl::walkStepLimit = 5;

    // Element 0 links to itself, so the auto-assign walk stops on the first revisit after one
    // line.
    rec("HI_QUEUE_ELEMENT", hiqeAt(0)).set("aep_next", hiqeAt(0));
    target->global("VERIDADOR!AEP_DB", "AEP_DB_TYPE").set("target_q_ptr", hiqeAt(0));
    std::string line = printfText("\tAEP-HIQE: 0x%llx state 0x0 (Unknown AEP state)\n", ull(hiqeAt(0)));
    EXPECT_EQ(testkit::run("aep"), "AEP-Target:\n" + line + printfText("List walk stopped: 0x%llx was already visited.\n", ull(hiqeAt(0))));
}

TEST_F(Hiqe64, ABreakEndsEachWalkWithoutItsSummary)
{
    Hiqe h{};
    chain("sfeAllHiqesLink", 3, h);
    listHead("VERIDADOR!sfeAllHiqes", hiqeAt(0));
    // The break is armed before each command, and with one poll allowed each walk prints its first
    // element and nothing after it.
    host.breakAfterPolls(1);
    EXPECT_EQ(testkit::run("hiqe"), text(hiqeAt(0), h));
    EXPECT_EQ(brendl::stickyAbort, 1u);

    chain("sfe_next_hiqe", 3, h);
    listHead("VERIDADOR!sfeFreeHiqes", hiqeAt(0));
    host.breakAfterPolls(1);
    EXPECT_EQ(testkit::run("freehiqe"), "Iterate over all the FREELIST Hiqes for Target: -1 \n" + text(hiqeAt(0), h));

    rec("HI_QUEUE_ELEMENT", hiqeAt(0)).set("aep_next", hiqeAt(1));
    target->global("VERIDADOR!AEP_DB", "AEP_DB_TYPE").set("target_q_ptr", hiqeAt(0));
    host.breakAfterPolls(1);
    EXPECT_EQ(testkit::run("aep"),
              printfText("AEP-Target:\n\tAEP-HIQE: 0x%llx state 0x0 (Unknown AEP state)\n", ull(hiqeAt(0))));

    // Unit 2 gets an entry so that the break has something to cut, and only the title is printed.
    host.memory.put64(symbol("VERIDADOR!AEP_auto_active") + 2ULL * typeSize("HI_QUEUE_ELEMENT*"), hiqeAt(2));
    host.breakAfterPolls(1);
    EXPECT_EQ(testkit::run("aepaa"), "AEP Outstanding Auto-Assignments:\n");
}

// An element that cannot be read is counted and, where the walk selects it, shown with zeros after
// its failure text; its link is 0, so the walk ends there and the summary follows.
TEST_F(Hiqe64, AnElementThatCannotBeReadIsShownWithZerosAndEndsTheWalk)
{
    // Unit 5 and a status IOPB make this element one that the unit-5 free-list filter below
    // selects.
    const Hiqe sound{.iopb = 0xFFFFF80012345678ULL, .opcode = 0x70000001, .opcodeName = "SFE_READ_OPCODE", .lu = 5,
                     .statusIopb = 0xFFFFF80012340000ULL};
    const std::uint32_t size = typeSize("HI_QUEUE_ELEMENT");
    chain("sfeAllHiqesLink", 3, sound);
    listHead("VERIDADOR!sfeAllHiqes", hiqeAt(0));
    // Element 1 fails to read: its failure text comes first and then a zero printout, and its zero
    // link ends the walk before element 2, so 2 are checked.
    host.memory.failReads(hiqeAt(1), size);
    const std::string failed = printfText("Read HI_QUEUE_ELEMENT @ 0x%llx failed.\n", ull(hiqeAt(1)));
    EXPECT_EQ(testkit::run("hiqe"), text(hiqeAt(0), sound) + failed + text(hiqeAt(1), Hiqe{}) +
                                        "**** Searched for all ACTIVE HIQES 2 checked, 2 printed\n");
    // By address the element's read is not reported: only its zeros show.
    EXPECT_EQ(testkit::run("hiqe", printfText("%llx", ull(hiqeAt(1)))), text(hiqeAt(1), Hiqe{}));

    // The free list: the 30th element cannot be read. A unit filter does not select it; its
    // progress line follows it.
    load("x64");
    // 31 elements are placed, so a full walk would reach the 30-record progress line before the
    // end.
    chain("sfe_next_hiqe", 31, sound);
    listHead("VERIDADOR!sfeFreeHiqes", hiqeAt(0));
    // Element 29 is the 30th record; its zero link ends the walk there, so 30 are found and
    // element 30 is never reached.
    host.memory.failReads(hiqeAt(29), size);
    const std::string failed30 = printfText("Read HI_QUEUE_ELEMENT @ 0x%llx failed.\n", ull(hiqeAt(29)));
    std::string unit5 = "Iterate over all the FREELIST Hiqes for Target: 5 \n";
    for (std::uint32_t k = 0; k < 29; ++k)
        unit5 += text(hiqeAt(k), sound);
    // Under the unit-5 filter the zero element, with unit 0, is not printed, but the progress line
    // still follows it.
    unit5 += failed30 + "@record: #30\n" + "**** Searched ALL HIQES ON FREELIST: 30 found, 29 printed\n";
    EXPECT_EQ(testkit::run("freehiqe", "5"), unit5);
    std::string every = "Iterate over all the FREELIST Hiqes for Target: -1 \n";
    for (std::uint32_t k = 0; k < 29; ++k)
        every += text(hiqeAt(k), sound);
    // Without a filter the zero element prints as well, giving 30 printed.
    every += failed30 + text(hiqeAt(29), Hiqe{}) + "@record: #30\n" +
             "**** Searched ALL HIQES ON FREELIST: 30 found, 30 printed\n";
    EXPECT_EQ(testkit::run("freehiqe"), every);
}

// The chain's head is not tested: one that cannot be read is an empty chain after its text.
TEST_F(Hiqe64, AnUnreadableAutoAssignHeadIsAnEmptyChain)
{
    // With the head readable, the single element prints under the title.
    rec("HI_QUEUE_ELEMENT", hiqeAt(0)).set("aep_state", 25);
    target->global("VERIDADOR!AEP_DB", "AEP_DB_TYPE").set("target_q_ptr", hiqeAt(0));
    EXPECT_EQ(testkit::run("aep"),
              printfText("AEP-Target:\n\tAEP-HIQE: 0x%llx state 0x19 (AEP_ST_TRESPASS_STARTED)\n", ull(hiqeAt(0))));
    // The chain head is the target_q_ptr field inside AEP_DB.
    const std::uint64_t head = symbol("VERIDADOR!AEP_DB") + offsetOf("AEP_DB_TYPE", "target_q_ptr");
    host.memory.failReads(head, 8);
    // The failure text comes before the title, and no element follows.
    EXPECT_EQ(testkit::run("aep"), printfText("Read AEP_DB_TYPE @ 0x%llx failed.\n", ull(head)) + "AEP-Target:\n");
}

}  // namespace
}  // namespace hiqe64_test
