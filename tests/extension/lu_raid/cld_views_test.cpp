// The clean/dirty table views: a unit block by number and by address, the table summary with its
// memory free list, and the tracking structures left off the free list; bounds, breaks and reads
// that fail.
#include "disk_service_records.h"
#include "extension_kit.h"
#include "framework/walk.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace cld_views_test {
namespace {

using testkit::RecordImage;

constexpr std::uint32_t kCldt = 0xB0000000;
constexpr std::uint32_t kMemory = 0xB1000000;  // memory TS i at kMemory + 0x40 i
constexpr std::uint32_t kUb = 0xB2000000;
constexpr std::uint32_t kLooseUb = 0xB3000000;
constexpr std::uint32_t kFru0 = 0xB4000000;
constexpr std::uint32_t kFru3 = 0xB4001000;
constexpr std::uint32_t kStateFn = 0x80b00000;

class CldTest : public testkit::ExtensionTest {
public:
    // Field offsets and array layouts of the clean/dirty table records; every image edit and every
    // address computed by tsAddress goes through these.
    const brendl::CldLayouts& L = testkit::diskServiceLayouts().cld;
    // The table image built in SetUp; tests edit it and place it again with placeCldt so that a
    // view reads the changed copy.
    RecordImage cldt = testkit::cldtImage();

    void SetUp() override {
        testkit::ExtensionTest::SetUp();
        // Gives the state function address a symbol, so the view prints it next to the raw State
        // value.
        host.symbolAt(kStateFn, "VERIDADOR!cld_state_clean");
        // The free count of 6 matches the six memory tracking structures chained below; the tail
        // is the sixth record, kMemory + 0x40 * 5 = 0xb1000140.
        cldt.set(L.cmVid, 0x11).set(L.memWaitCount, 2).set(L.freeCount, 6).set(L.freeHead, kMemory);
        cldt.set(L.freeTail, kMemory + 0x40 * 5);
        // Slot 9 of the unit block array points at kUb, so that block is reported as LU 0x9, and a
        // block at any other address is not in the table.
        cldt.element(L.cldubs, 9).set(brendl::u32(0), kUb);
        // Each memory record i links to record i + 1, and record 5 ends the chain with 0, which
        // gives a six-element list for the -v listing.
        for (std::uint32_t i = 0; i < 6; ++i)
            testkit::cldMemoryTsImage(i < 5 ? kMemory + 0x40 * (i + 1) : 0).place(host.memory, kMemory + 0x40 * i);
        // Every CLDTS but 2 and 7 is free, linked in array order.
        std::uint32_t previous = 0;
        // Walking from the last index down lets each free entry point at the next higher free
        // entry; after the loop, previous holds entry 0, the lowest free one.
        for (std::uint32_t i = L.cldts.count; i-- > 0;) {
            if (i == 2 || i == 7)
                continue;
            cldt.element(L.cldts, i).set(L.tsNext, previous);
            previous = tsAddress(i);
        }
        // The available list starts at entry 0, so the walk covers every free entry before the
        // view reports the two that are not on it.
        cldt.set(L.availableHead, previous);
        // Flags 0x8201 are expected to decode into the three IORB flag names shown in the
        // TrackingStructuresOffTheFreeList output.
        cldt.element(L.cldts, 7).set(L.tsVid, 0x12).set(L.tsFlags, 0x8201).set(L.tsRequest, 0x34);
        cldt.element(L.cldts, 7).set(L.tsBusyRequest, 0x56);
        testkit::placeCldt(host, kCldt, cldt);

        RecordImage ub = testkit::cldubImage();
        // Both active pointers name CLDTS 7, whose expected address 0xb0002118 is printed under
        // CLDTS Pointers.
        ub.set(L.vid, 0x21).set(L.openCount, 1).set(L.lu, 9).set(L.firstActive, tsAddress(7));
        ub.set(L.lastActive, tsAddress(7)).set(L.state, kStateFn).set(L.cleanTimeout, 3).set(L.memoryTs, kMemory);
        // A FRU count of 0xFFFF is expected to print as 0xffffffff.
        ub.set(L.fruCount, 0xFFFF).set(L.waitCount, 2).set(L.lastAck, 7).set(L.kludgeTimeout, 8);
        ub.set(L.kludgeCount, 9).set(L.stopVid, 0xa).set(L.stopRequest, 0xb).set(L.stopFlags, 0xc);
        ub.element(L.frus, 0).set(brendl::u32(0), kFru0);
        // Nothing is placed at kFru3, so the view prints a read failure for FRU[3] and goes on
        // with the rest of the block.
        ub.element(L.frus, 3).set(brendl::u32(0), kFru3);  // cannot be read
        ub.place(host.memory, kUb);
        // The same image is reused for a block the table does not point at, with one FRU, LU field
        // 0x20 and no FRU pointers, so no FRU entries are printed.
        ub.set(L.fruCount, 1).set(L.lu, 0x20);
        ub.element(L.frus, 0).set(brendl::u32(0), 0);
        ub.element(L.frus, 3).set(brendl::u32(0), 0);
        ub.place(host.memory, kLooseUb);
        RecordImage fru = testkit::cldFruImage();
        // Only FRU[0] gets a readable record; its fields fill the FRU[0] lines of the
        // UnitBlockByNumber output.
        fru.set(L.fru, 0x1c).set(L.hstart, 2).set(L.vdAck, 3).set(L.dhCode, 0x4455).set(L.odbRequest, 0xdead0000);
        fru.place(host.memory, kFru0);
    }

    void TearDown() override {
        // Every view must only read target memory, so any write recorded by the host fails the
        // test.
        EXPECT_TRUE(host.writes.empty()) << "a view wrote target memory";
        testkit::ExtensionTest::TearDown();
    }

    // Worked example: the expected addresses 0xb00020c8 for entry 2 and 0xb0002118 for entry 7
    // differ by 0x50 over five entries, which implies a 0x10 stride.
    std::uint32_t tsAddress(std::uint32_t i) const { return kCldt + L.cldts.offset + L.cldts.stride * i; }
    std::string run(const char* command, const char* args = "") { return testkit::run(command, args); }

    // Trailer shared by both unit block outputs, from Last VD_ACK status onward; it ends with a
    // blank line.
    static std::string ubTail() {
        return "    Last VD_ACK status:           0x7\n"
               "    Wendra kludge:\n"
               "        Timeout ID:               0x8\n"
               "        Trans Count:              0x9\n"
               "    Stop Requestor:\n"
               "        VID:                      0xa\n"
               "        Request ID:               0xb\n"
               "        Flags:                    0x0000000c\n"
               "\n";
    }
};

TEST_F(CldTest, UnitBlockByNumber) {
    const std::string block = "CLDUB 0xb2000000 (LU 0x9)\n"
                              "    VID:                          0x21\n"
                              "    Open Count:                   0x1\n"
                              "    LU:                           0x9\n"
                              "    CLDTS Pointers:\n"
                              "        First Active:             0xb0002118\n"
                              "        Last Active:              0xb0002118\n"
                              "    State:                        0x80b00000 (VERIDADOR!cld_state_clean)\n"
                              "    Clean Timeout ID:             0x3\n"
                              "    memory_ts_p:                  0xb1000000\n"
                              "    Number FRUs to talk to:       0xffffffff\n"
                              "    FRU/Event wait count:         0x2\n"
                              "    CLD FRU Information:\n"
                              "        FRU[0]:\n"
                              "            FRU:                  0x1c\n"
                              "            Last HSTART status:   0x2\n"
                              "            Last VD_ACK status:   0x3\n"
                              "            Last DH_CODE:         0x4455\n"
                              "            OBDS request pointer  0xdead0000\n"
                              "Read CLD_FRU @ 0xb4001000 failed.\n" +
                              ubTail();
    // The number 9, no argument, and the address alone all select the same populated slot; an
    // empty slot such as 5 gives no output at all.
    EXPECT_EQ(run("cldub", "9"), block);
    EXPECT_EQ(run("cldub"), block);
    EXPECT_EQ(run("cldub", "5"), "");
}

TEST_F(CldTest, UnitBlockByAddressOutsideTheTable) {
    // Given an address outside the table, the header prints LU 0xffffffff, while the LU field
    // still prints the stored 0x20.
    EXPECT_EQ(run("cldub", "0xb3000000"), "CLDUB 0xb3000000 (LU 0xffffffff)\n"
                                          "    VID:                          0x21\n"
                                          "    Open Count:                   0x1\n"
                                          "    LU:                           0x20\n"
                                          "    CLDTS Pointers:\n"
                                          "        First Active:             0xb0002118\n"
                                          "        Last Active:              0xb0002118\n"
                                          "    State:                        0x80b00000 (VERIDADOR!cld_state_clean)\n"
                                          "    Clean Timeout ID:             0x3\n"
                                          "    memory_ts_p:                  0xb1000000\n"
                                          "    Number FRUs to talk to:       0x1\n"
                                          "    FRU/Event wait count:         0x2\n"
                                          "    CLD FRU Information:\n" +
                                              ubTail());
    // The address of a block the table holds names its LU.
    EXPECT_EQ(run("cldub", "0xb2000000").substr(0, 26), "CLDUB 0xb2000000 (LU 0x9)\n");
}

TEST_F(CldTest, TableSummaryWithTheMemoryFreeList) {
    const std::string summary = "CLD Table 0xb0000000\n"
                                "    CM VID:                      0x11\n"
                                "    CldMemoryTsFreeMemListCnt:   0x6\n"
                                "    CldUbMemWaitCnt:             0x2\n"
                                "    CldMemoryTsFreeMemList.head:             0xb1000000\n"
                                "    CldMemoryTsFreeMemList.tail:             0xb1000140\n";
    // Without -v the summary ends with a blank line and the list is not walked.
    EXPECT_EQ(run("cldtable"), summary + "\n");
    // The verbose listing numbers each memory record, five per line, 0x40 apart.
    EXPECT_EQ(run("cldtable", "-v"), summary +
                                         " 0) 0xb1000000 1) 0xb1000040 2) 0xb1000080 3) 0xb10000c0 4) 0xb1000100\n"
                                         " 5) 0xb1000140\n");
}

TEST_F(CldTest, CyclicMemoryFreeListStopsAtTheWalkBound) {
    // Record 5 now points back to record 0, and a count of 1000 keeps the free count from ending
    // the walk first.
    testkit::cldMemoryTsImage(kMemory).place(host.memory, kMemory + 0x40 * 5);
    cldt.set(L.freeCount, 1000);
    testkit::placeCldt(host, kCldt, cldt);
    // The stop line starts a line of its own; the list's closing line follows as where it ends.
    std::string text = run("cldtable", "-v");
    EXPECT_TRUE(text.ends_with(" 4) 0xb1000100\n 5) 0xb1000140\nList walk stopped: 0xB1000000 was already visited.\n\n"))
        << text;
    // The spent budget ends the command right after its line.
    brendl::walkStepLimit = 3;
    text = run("cldtable", "-v");
    EXPECT_TRUE(text.ends_with(" 0) 0xb1000000 1) 0xb1000040 2) 0xb1000080\nList walk stopped after 3 elements.\n"))
        << text;
    // The copy polls before each of its 1024-byte pieces but the last (68 polls); the break comes
    // at the walk's second element.
    host.breakAfterPolls(69);
    text = run("cldtable", "-v");
    EXPECT_TRUE(text.ends_with("0xb1000140\n 0) 0xb1000000\n")) << text;
    // A break during the copy leaves nothing to show.
    host.breakAfterPolls(1);
    // A break on the first poll stops the table copy, so not even the summary is printed.
    EXPECT_EQ(run("cldtable", "-v"), "");
}

TEST_F(CldTest, TrackingStructuresOffTheFreeList) {
    const std::string ts2 = "CLDTS 0xb00020c8\n"
                            "    Flags (from IORB):                    0x0000\n"
                            "    VID to respond to:                    0x0\n"
                            "    Sender's Request ID (from IORB):      0x0\n"
                            "    Request ID of first BUSY (from IORB): 0x0\n"
                            "\n";
    const std::string ts7 = "CLDTS 0xb0002118\n"
                            "    Flags (from IORB):                    0x8201\n"
                            "        IORB_IS_EMBEDDED_STRUCT\n"
                            "        IORB_INTERNAL_HOST_XFER or IORB_TRASKE_DOWNLOAD\n"
                            "        IORB_HOST_XFER\n"
                            "    VID to respond to:                    0x12\n"
                            "    Sender's Request ID (from IORB):      0x34\n"
                            "    Request ID of first BUSY (from IORB): 0x56\n"
                            "\n";
    // With no argument, only the entries missing from the free list (2 and 7) are printed, in
    // index order.
    EXPECT_EQ(run("cldts"), ts2 + ts7);
    EXPECT_EQ(run("cldts", "7"), ts7);
    // An entry can also be chosen by its index or by its address, and both give the same block.
    EXPECT_EQ(run("cldts", "0xb0002118"), ts7);
    // A break in the free-list walk (after the copy's 68 polls, at its second element) ends the
    // command: the entries it did not reach are not shown as in use.
    host.breakAfterPolls(69);
    // The break ends the command with no output, and the next run shows that the break does not
    // carry over.
    EXPECT_EQ(run("cldts"), "");
    EXPECT_EQ(run("cldts"), ts2 + ts7);
    // A free list that loops back on itself stops where it comes back; the entries in use follow.
    cldt.element(L.cldts, L.cldts.count - 1).set(L.tsNext, tsAddress(0));
    testkit::placeCldt(host, kCldt, cldt);
    char stop[64];
    // The stop message prints the address as eight upper-case hex digits, unlike the lower-case
    // addresses in the views.
    std::snprintf(stop, sizeof stop, "List walk stopped: 0x%08X was already visited.\n",
                  static_cast<unsigned>(tsAddress(0)));
    EXPECT_EQ(run("cldts"), stop + ts2 + ts7);
}

TEST_F(CldTest, TableThatCannotBeRead) {
    // A failure in 16 bytes at offset 2048 makes the whole table read fail, so only the error line
    // is printed.
    host.memory.failReads(kCldt + 2048, 16);
    EXPECT_EQ(run("cldtable"), "Read CLDT @ 0xb0000000 failed.\n");
    // With the table pointer cleared, cldub prints nothing.
    host.memory.put32(testkit::kCldtPointer, 0);
    EXPECT_EQ(run("cldub"), "");
}

TEST_F(CldTest, HelpRecords) {
    // The help text for cldtable is the same for every 32-bit target flavour.
    testkit::forEachTarget32Flavour([&](const brendl::Profile&) {
        EXPECT_EQ(testkit::run("help", "cldtable"),
                  "!cldtable [-v]\n  Display information on the CLEAN/DIRTY table\n  -v - display verbose information "
                  "including entire mem ts list\n\n");
    });
}

}  // namespace
}  // namespace cld_views_test
