// !getprominfo of the second-platform and older second-platform flavours: disk enclosures up to 31,
// the processor enclosure's five PROMs in the record at cm_pe_rp_global, and the image with its
// MAC-address count; the older first-platform flavour keeps the first platform's four.
#include "cmdb_fixture.h"

#include "framework/profile.h"

#include <gtest/gtest.h>

#include <string>

namespace cmdbtest {
namespace {

namespace flavours = brendl::flavours;
using testkit::runUnder;

// The 32 enclosure record pointers, all made 0 in SetUp.
constexpr std::uint32_t kEnclosureTable = 0x80900000;
constexpr std::uint32_t kPeRecord = 0x80A00000;
constexpr std::uint32_t kEnclosureRecord = 0x88000000;
// The processor enclosure's record and where the slot of PROM id n begins in it.
constexpr std::uint32_t kPeRecordSize = 12344;
// Each PROM slot is 2052 bytes after a 24-byte head; id 5, the highest, starts at 10284 and ends
// at 12336, inside the 12344-byte record.
constexpr std::uint32_t peSlot(std::uint32_t id) { return 24 + 2052 * id; }

// The two profiles that accept five processor-enclosure PROMs and enclosures up to 31.
const brendl::Profile* const kSecondPlatform[] = {&flavours::n2, &flavours::o2};

// An image with a few fields set, texts filling their width (the MAC-address count one byte
// past it), and a PCBA part number and blade type that the second platform does not show.
void fillImage(RecordImage image) {
    image.bytes(0, "TLA-PART-0123456", 16);
    image.bytes(1904, "04!", 3);
    image.bytes(1909, "PCBA-PART-012345", 16);
    image.bytes(1992, "PART-NUMBER-0001", 16);
    // The word at 1884 is the WWN seed printed as 0x5006048a.
    image.set(brendl::u32(1884), 0x5006048a).set(brendl::u8(1946), 0x2b);
}

const char* const kImageLines =
    "Zentha TLA Part Number      : TLA-PART-0123456\n"
    "Zentha TLA Artwork Revision : \n"
    "Zentha TLA Assembly Revision: \n"
    "Zentha TLA Serial Number    : \n"
    "Vendor Part Number        : \n"
    "Vendor Artwork Revision   : \n"
    "Vendor Assembly Revision  : \n"
    "Vendor Serial Number      : \n"
    "Vendor Name               : \n"
    "Manfacture Location       : \n"
    "Year of Manufacture       : \n"
    "Month of Manufacture      : \n"
    "Day of Manufacture        : \n"
    "Assembly Name             : \n"
    "Num. of Progammables      : 0\n"
    "\tProg. Name           : \n"
    "\tProg. Revision       : \n"
    "\tProg. Name           : \n"
    "\tProg. Revision       : \n"
    "\tProg. Name           : \n"
    "\tProg. Revision       : \n"
    "WWN Seed                 : 0x5006048a\n"
    "Num. of Mac Addresses    : 04\n"
    "Zentha Part Number           : PART-NUMBER-0001\n"
    "Zentha Artwork Revision      : \n"
    "Zentha Assembly Revision     : \n"
    "Zentha Serial Number         : \n";

class PromVariantTest : public CmdbTest {
public:
    // Zeroed at first; placePe keeps adding to it, so earlier slots stay set.
    RecordImage pe{kPeRecordSize};

    void SetUp() override {
        CmdbTest::SetUp();
        host.resolve("VERIDADOR!cm_vdx_rp_global", kEnclosureTable);
        host.resolve("VERIDADOR!cm_pe_rp_global", kPeRecord);
        // With every pointer 0, any enclosure other than the processor enclosure reads as not
        // present.
        for (std::uint32_t e = 0; e < 32; ++e)
            host.memory.put32(kEnclosureTable + 4 * e, 0);
    }
    void TearDown() override {
        // Clears any profile left in force so it cannot reach the next test.
        brendl::useProfile(nullptr);
        CmdbTest::TearDown();
    }
    // Writes the status word at the slot's start, the image 4 bytes after it, and places the whole
    // record.
    void placePe(std::uint32_t id, std::uint32_t status) {
        pe.set(brendl::u32(peSlot(id)), status);
        fillImage(pe.part(peSlot(id) + 4));
        pe.place(host.memory, kPeRecord);
    }
};

// A valid encl_addr of 31 with a 0 pointer reports "not present"; when both arguments are out of
// range, encl_addr is reported first, and an empty argument list reaches the fru_prom_id check.
TEST_F(PromVariantTest, ArgumentBounds) {
    const struct {
        const char* args;
        const char* text;
    } cases[] = {
        {"31 1", "Encl: 31, is not present\n"},
        {"32 1", "Enter a value for encl_addr between -1 and 31\n"},
        {"-2 1", "Enter a value for encl_addr between -1 and 31\n"},
        {"40 9", "Enter a value for encl_addr between -1 and 31\n"},
        {"0 0", "Enter a value for fru_prom_id between 1 and 5\n"},
        {"", "Enter a value for fru_prom_id between 1 and 5\n"},
        {"-1 6", "Enter a value for fru_prom_id between 1 and 5\n"},
    };
    for (const brendl::Profile* p : kSecondPlatform)
        for (const auto& c : cases)
            EXPECT_EQ(runUnder(*p, "getprominfo", c.args), c.text) << p->name << " " << c.args;
}

TEST_F(PromVariantTest, PersonalityCardPromOfTheProcessorEnclosure) {
    // Status 3 prints the image and status 4 reports "Device Dead"; id 5 is the Personality Card
    // and id 1 the SP.
    placePe(5, 3);
    for (const brendl::Profile* p : kSecondPlatform)
        EXPECT_EQ(runUnder(*p, "getprominfo", "-1 5"),
                  std::string("Resume PROM Information for Personality Card on PE: \n") + kImageLines)
            << p->name;
    placePe(5, 4);
    for (const brendl::Profile* p : kSecondPlatform)
        EXPECT_EQ(runUnder(*p, "getprominfo", "-1 5"), "Personality Card resume PROM unaccessible. Error: Device Dead\n")
            << p->name;
    placePe(1, 3);
    for (const brendl::Profile* p : kSecondPlatform)
        EXPECT_EQ(runUnder(*p, "getprominfo", "-1 1"), std::string("Resume PROM Information for SP on PE: \n") + kImageLines)
            << p->name;
    // The older first-platform flavour stops the processor enclosure at four PROMs.
    EXPECT_EQ(runUnder(flavours::o1, "getprominfo", "-1 5"), "For xPE, enter a value for fru_prom_id between 1 and 4\n");
}

TEST_F(PromVariantTest, ProcessorEnclosureRecordThatCannotBeRead) {
    pe.place(host.memory, kPeRecord);
    // Failing only the record's last byte makes the whole record's read fail, reported at its
    // base.
    host.memory.failReads(kPeRecord + kPeRecordSize - 1, 1);
    for (const brendl::Profile* p : kSecondPlatform)
        EXPECT_EQ(runUnder(*p, "getprominfo", "-1 2"), "Read CM_PE_RESUME_PROM @ 0x80a00000 failed.\n") << p->name;
}

// The disk enclosure's image shows the second platform's lines as well.
TEST_F(PromVariantTest, DiskEnclosurePromImage) {
    // An enclosure record's slots start at 2052 * id with no 24-byte head, so id 2, printed as LCC
    // B, is at 4104 and its image at 4108.
    RecordImage enclosure(12368);
    enclosure.set(brendl::u32(2052 * 2), 3);
    fillImage(enclosure.part(2052 * 2 + 4));
    enclosure.place(host.memory, kEnclosureRecord);
    host.memory.put32(kEnclosureTable + 4 * 31, kEnclosureRecord);
    for (const brendl::Profile* p : kSecondPlatform)
        EXPECT_EQ(runUnder(*p, "getprominfo", "31 2"),
                  std::string("Resume PROM information for LCC B on Encl: 31\n") + kImageLines)
            << p->name;
}

}  // namespace
}  // namespace cmdbtest
