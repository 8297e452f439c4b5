// !getprominfo: the range checks, the slots of a disk enclosure's and of the processor enclosure's
// resume-PROM record by their status, and a PROM image with full-width text fields.
#include "cmdb_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace cmdbtest {
namespace {

// The table of eight enclosure record pointers, four bytes each, that cm_vdx_rp_global resolves
// to; pointer e lies at kEnclosureTable + 4 * e.
constexpr std::uint32_t kEnclosureTable = 0x80900000;
constexpr std::uint32_t kPeRecord = 0x80A00000;
// Every enclosure that is placed points at this same record address, so only the pointer chosen in
// a test selects which enclosure number exists.
constexpr std::uint32_t kEnclosureRecord = 0x88000000;

class PromTest : public CmdbTest {
public:
    RecordImage enclosure = testkit::enclosurePromImage();
    RecordImage pe = testkit::pePromImage();

    void SetUp() override {
        CmdbTest::SetUp();
        host.resolve("VERIDADOR!cm_vdx_rp_global", kEnclosureTable);
        host.resolve("VERIDADOR!cm_pe_smb_global.cm_pe_resume", kPeRecord);
        // Zeroing all eight pointers makes every enclosure absent until placeEnclosure writes one;
        // enclosure 6 stays zero, which gives "Encl: 6, is not present".
        for (std::uint32_t e = 0; e < 8; ++e)
            host.memory.put32(kEnclosureTable + 4 * e, 0);
    }
    // The slot is taken by value; the tests expect its write to show up when the enclosing image
    // is placed, so a slot writes through to its parent image.
    void setStatus(RecordImage slot, std::uint32_t status) { slot.set(L.prom.status, status); }
    void placeEnclosure(std::uint32_t encl) {
        // For example, encl 7 writes kEnclosureRecord at 0x8090001c; the image is then copied to
        // memory, so any status set before this call is included.
        host.memory.put32(kEnclosureTable + 4 * encl, kEnclosureRecord);
        enclosure.place(host.memory, kEnclosureRecord);
    }
};

// Every text field filled to its width (and one byte beyond), every number set.
void fillImage(RecordImage image) {
    // Each text is one byte longer than its field, ending in '!'; kImageLines shows every value
    // without that '!', so each field prints at most its width. The two-letter revision fields sit
    // back to back (16, 19), so a wider read would run into the neighbouring field.
    const struct {
        std::uint32_t offset;
        const char* text;
    } texts[] = {
        {0, "TLA-PART-0123456!"}, {16, "A01"}, {19, "B02"}, {32, "TLASERIAL0000001!"},
        {128, "VENDOR-PART-NUMBER-0123456789ABC!"}, {160, "C03"}, {163, "D04"},
        {176, "VENDOR-SERIAL-0123456789ABCDEFGH!"}, {256, "VENDOR NAME FILLS ALL 32 BYTES..!"},
        {288, "MANUFACTURE LOCATION 32 BYTES...!"}, {320, "2025"}, {324, "11"}, {326, "30"},
        {336, "ASSEMBLY NAME OF 32 CHARACTERS..!"}, {528, "PROGNAM0"}, {536, "R000"}, {544, "PROGNAM1"},
        {552, "R001"}, {560, "PROGNAM2"}, {568, "R002"}, {1909, "PCBA-PART-012345!"}, {1925, "E05"},
        {1928, "PCBA-SERIAL-0001!"}, {1950, "ALT-MB-PART-0001!"}, {1992, "PART-NUMBER-0001!"}, {2008, "F06"},
        {2011, "G07"}, {2014, "SERIAL-NUMBER-01!"},
    };
    for (const auto& t : texts)
        image.bytes(t.offset, t.text, std::string(t.text).size());
    // Byte 512 holds the programmables count, printed in decimal ("7"); the u32 at 1884 prints as
    // the WWN seed in hex and the byte at 1946 as the blade family type.
    image.set(brendl::u8(512), 7).set(brendl::u32(1884), 0x5006048a).set(brendl::u8(1946), 0x2b);
    // These bytes print as two-digit hex ("0x04", "0x01"), unlike the wider hex fields above.
    image.set(brendl::u8(1970), 0x04).set(brendl::u8(1972), 0x01);
}

// The labels are compared exactly as the command spells them, including their uneven padding.
const char* const kImageLines =
    "Zentha TLA Part Number      : TLA-PART-0123456\n"
    "Zentha TLA Artwork Revision : A01\n"
    "Zentha TLA Assembly Revision: B02\n"
    "Zentha TLA Serial Number    : TLASERIAL0000001\n"
    "Vendor Part Number        : VENDOR-PART-NUMBER-0123456789ABC\n"
    "Vendor Artwork Revision   : C03\n"
    "Vendor Assembly Revision  : D04\n"
    "Vendor Serial Number      : VENDOR-SERIAL-0123456789ABCDEFGH\n"
    "Vendor Name               : VENDOR NAME FILLS ALL 32 BYTES..\n"
    "Manfacture Location       : MANUFACTURE LOCATION 32 BYTES...\n"
    "Year of Manufacture       : 2025\n"
    "Month of Manufacture      : 11\n"
    "Day of Manufacture        : 30\n"
    "Assembly Name             : ASSEMBLY NAME OF 32 CHARACTERS..\n"
    "Num. of Progammables      : 7\n"
    "\tProg. Name           : PROGNAM0\n"
    "\tProg. Revision       : R000\n"
    "\tProg. Name           : PROGNAM1\n"
    "\tProg. Revision       : R001\n"
    "\tProg. Name           : PROGNAM2\n"
    "\tProg. Revision       : R002\n"
    "WWN Seed                 : 0x5006048a\n"
    "PCBA Part Number         : PCBA-PART-012345\n"
    "PCBA Assembly Revision   : E05\n"
    "PCBA Serial Number       : PCBA-SERIAL-0001\n"
    "Blade Family Type        : 0x2b\n"
    "Zentha Alternate MB Part #  : ALT-MB-PART-0001\n"
    "Channel Speed            : 0x04\n"
    "SAN vs NAS               : 0x01\n"
    "Zentha Part Number           : PART-NUMBER-0001\n"
    "Zentha Artwork Revision      : F06\n"
    "Zentha Assembly Revision     : G07\n"
    "Zentha Serial Number         : SERIAL-NUMBER-01\n";

// Each bound is tested one step past its edge: encl_addr accepts -1 to 7, fru_prom_id accepts 1 to
// 5 for an enclosure, and encl -1 (the processor enclosure) caps the id at 4.
TEST_F(PromTest, ArgumentsOutOfRange) {
    const struct {
        const char* args;
        const char* text;
    } cases[] = {
        {"-2 1", "Enter a value for encl_addr between -1 and 7\n"},
        {"8 1", "Enter a value for encl_addr between -1 and 7\n"},
        {"3 0", "Enter a value for fru_prom_id between 1 and 5\n"},
        {"3 6", "Enter a value for fru_prom_id between 1 and 5\n"},
        {"-1 5", "For xPE, enter a value for fru_prom_id between 1 and 4\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(run("getprominfo", c.args), c.text) << c.args;
    // A refused argument makes no memory read at all, so the range checks come before any lookup.
    EXPECT_TRUE(host.reads.empty()) << "nothing is read for a refused argument";
}

// Enclosure 6's table pointer is still 0 from SetUp, so the command reports it as absent instead
// of reading a record.
TEST_F(PromTest, AbsentEnclosure) { EXPECT_EQ(run("getprominfo", "6 2"), "Encl: 6, is not present\n"); }

// Only status 3 counts as a readable image. Any other status prints a one-line report for the
// slot: 5 is a checksum error, 13 "Device Not Present", 8 falls back to "Unknown Error", and 0
// still reports unaccessible with "Success". Slot ids 1, 4 and 5 name LCC A, Power Supply B and
// Midplane.
TEST_F(PromTest, EnclosureSlotByStatus) {
    const struct {
        std::uint32_t status;
        const char* encl;
        const char* id;
        const char* text;
    } cases[] = {
        {0, "2", "1", "LCC A Resume PROM is unaccessible. Error: Success\n"},
        {5, "2", "4", "Power Supply B Resume PROM has Checksum error \n"},
        {13, "2", "1", "LCC A Resume PROM is unaccessible. Error: Device Not Present\n"},
        {8, "2", "5", "Midplane Resume PROM is unaccessible. Error: Unknown Error\n"},
    };
    for (const auto& c : cases) {
        // The enclosure is placed again after each status change so that memory holds the updated
        // image before the run.
        setStatus(testkit::enclosurePromSlot(enclosure, std::stoul(c.id)), c.status);
        placeEnclosure(2);
        EXPECT_EQ(run("getprominfo", (std::string(c.encl) + " " + c.id).c_str()), c.text) << c.status;
    }
}

TEST_F(PromTest, ValidEnclosureImage) {
    RecordImage slot = testkit::enclosurePromSlot(enclosure, 3);
    // Status 3 makes slot 3 readable, so the command prints a heading naming Power Supply A and
    // the enclosure number, followed by the full image.
    setStatus(slot, 3);
    fillImage(testkit::promImage(slot));
    placeEnclosure(7);
    EXPECT_EQ(run("getprominfo", "7 3"), std::string("Resume PROM information for Power Supply A on Encl: 7\n") + kImageLines);
}

// The processor enclosure uses its own record and slot numbering: slot 4 is Midplane, 1 is SP and
// 2 is Power Supply A. Status 4 reads "Device Dead", and its heading spells "Information" with a
// capital and prints nothing after "PE: ".
TEST_F(PromTest, ProcessorEnclosureSlots) {
    RecordImage slot = testkit::pePromSlot(pe, 4);
    setStatus(slot, 3);
    fillImage(testkit::promImage(slot));
    setStatus(testkit::pePromSlot(pe, 1), 4);
    setStatus(testkit::pePromSlot(pe, 2), 5);
    pe.place(host.memory, kPeRecord);
    EXPECT_EQ(run("getprominfo", "-1 4"), std::string("Resume PROM Information for Midplane on PE: \n") + kImageLines);
    EXPECT_EQ(run("getprominfo", "-1 1"), "SP resume PROM unaccessible. Error: Device Dead\n");
    EXPECT_EQ(run("getprominfo", "-1 2"), "Power Supply A Resume PROM has Checksum error \n");
}

TEST_F(PromTest, UnreadableRecords) {
    // Failing the four bytes at kEnclosureTable + 12 makes enclosure 3's pointer read fail; that
    // pointer read is reported as "CM_VDX_RESUME_PROM *".
    host.memory.failReads(kEnclosureTable + 12, 4);
    EXPECT_EQ(run("getprominfo", "3 1"), "Read CM_VDX_RESUME_PROM * @ 0x8090000c failed.\n");
    // Enclosure 1's pointer now names a record that was never placed, so the pointer read succeeds
    // and the record read fails.
    host.memory.put32(kEnclosureTable + 4, kEnclosureRecord);
    EXPECT_EQ(run("getprominfo", "1 1"), "Read CM_VDX_RESUME_PROM @ 0x88000000 failed.\n");
    // The PE record is never placed in this test, so reading it at kPeRecord fails.
    EXPECT_EQ(run("getprominfo", "-1 1"), "Read CM_PE_RESUME_PROM @ 0x80a00000 failed.\n");
}

TEST_F(PromTest, BreakEndsTheRecordReadSilently) {
    placeEnclosure(1);
    // A break after three polls ends the read of the record, and the command prints nothing.
    host.breakAfterPolls(3);
    EXPECT_EQ(run("getprominfo", "1 1"), "");
}

}  // namespace
}  // namespace cmdbtest
