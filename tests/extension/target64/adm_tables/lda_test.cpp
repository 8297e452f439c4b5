// !lda of the 64-bit-target flavour over the module of the array database: the worked
// translations of each layout, the unit bounds, the divisors that are 0 and the reads that fail.
#include "adm_views_target.h"

#include <string>
#include <vector>

namespace {

using namespace admviews;

constexpr std::uint64_t kStart = 0x10000;  // every unit's address_offset
// The unit under test. SetUp gives it the layout of the Raid5 case: type 0x1000, 128 sectors an
// element and 5 disks.
constexpr std::uint32_t kUnit = 3;

class Lda : public AdmViewsTest {
protected:
    void SetUp() override
    {
        AdmViewsTest::SetUp();
        unit(kUnit, 0x1000, 128, 5);
    }
    // Disk position k holds FRU 10 + k.
    testkit::RecordBuilder unit(std::uint32_t n, std::uint32_t type, std::uint32_t spe, std::uint32_t disks)
    {
        // Each call rewrites the unit: its type, element size, disk count and start, and the FRU
        // number 10 + k at all 16 positions.
        testkit::RecordBuilder r = target->record("LOGICAL_UNIT", unitAddress(n));
        r.set("unit_type", type).set("sectors_per_element", spe).set("num_frus", disks).set("address_offset", kStart);
        for (std::uint32_t k = 0; k < 16; ++k)
            r.set("fru_info[" + std::to_string(k) + "].fru", 10 + k);
        return r;
    }
    std::uint64_t fruField(std::uint32_t n, std::uint32_t k)
    {
        // Address of the fru word at position k, the word the view reads for each disk it names.
        return unitAddress(n) + offsetOf("LOGICAL_UNIT", ("fru_info[" + std::to_string(k) + "].fru").c_str());
    }
};

struct Translation {
    const char* name;
    std::uint32_t type, spe, disks;
    const char* args;
    std::string expected;
};

class Translations : public Lda, public ::testing::WithParamInterface<Translation> {};

TEST_P(Translations, WorkedExample)
{
    const Translation& t = GetParam();
    // Each case rewrites unit 3 with its own layout, then compares the whole output.
    unit(kUnit, t.type, t.spe, t.disks);
    EXPECT_EQ(testkit::run("lda", t.args), t.expected);
}

// Raid5 worked through: LDA 0x3e8 is 1000, and a stripe holds 128 × 4 = 512 sectors, so full is 1
// and drv-off is 488. off is 488 mod 128 = 0x68, and data 488 / 128 = 3 passes parity 1 to disk 4.
// Blk is 0x10000 + 128 + 0x68 = 0x100E8. For Raid10 the stripe is 256 sectors, data pair 1 is
// mirrored at 3, and Blk is 0x10000 + 3 × 128 + 0x68. For Raid3 with 1001, full is 250, data is 1
// and Blk is 0x10000 + 250.
INSTANTIATE_TEST_SUITE_P(
    Layouts, Translations,
    ::testing::Values(
        // Stripe 512 sectors, one parity position per stripe; data position 3 passes parity 1.
        Translation{"Raid5", 0x1000, 128, 5, "0x3e8 3",
                    "LDA-D: full 1 off 0x68 sect/stripe 512 stripe/par 1 drv-off 488\n"
                    "R-5 UNIT 3 LDA 0x3E8 Data 4/14 Blk 0x100E8 Parity 1/11\n"},
        // 32 sectors an element: four stripes share a parity position; stripe 5 has parity 1.
        Translation{"Raid5Spe32", 0x1000, 32, 5, "0n640 3",
                    "LDA-D: full 5 off 0x0 sect/stripe 128 stripe/par 4 drv-off 0\n"
                    "R-5 UNIT 3 LDA 0x280 Data 0/10 Blk 0x100A0 Parity 1/11\n"},
        // 128 / 48 rounded up: three stripes a parity position; stripe 7 has parity 2.
        Translation{"Raid5Spe48", 0x1000, 48, 5, "0n1394 3",
                    "LDA-D: full 7 off 0x2 sect/stripe 192 stripe/par 3 drv-off 50\n"
                    "R-5 UNIT 3 LDA 0x572 Data 1/11 Blk 0x10152 Parity 2/12\n"},
        Translation{"Raid5Spe256", 0x1000, 256, 3, "0 3",
                    "LDA-D: full 0 off 0x0 sect/stripe 512 stripe/par 1 drv-off 0\n"
                    "R-5 UNIT 3 LDA 0x0 Data 1/11 Blk 0x10000 Parity 0/10\n"},
        Translation{"Disk", 0x2000, 128, 1, "0x3e8 3", "Id UNIT 3 LDA 0x3E8 Fru 10 Blk 0x103E8\n"},
        Translation{"Raid0", 0x8000, 128, 5, "0x3e8 3", "R-0 UNIT 3 LDA 0x3E8 Data 2/12 Blk 0x100E8\n"},
        Translation{"Raid1", 0x10000, 128, 2, "0x3e8 3",
                    "R-1 UNIT 3 LDA 0x3E8 Data-prim 0/10 second 1/11 Blk 0x103E8\n"},
        // Five disks make two mirrored pairs, as four do.
        Translation{"Raid10FiveDisks", 0x80000, 128, 5, "0x3e8 3",
                    "LDA-D: full 3 off 0x68 sect/stripe 256 drv-off 232\n"
                    "R-1/0 UNIT 3 LDA 0x3E8 Data-prim 1/11 second 3/13 Blk 0x101E8\n"},
        Translation{"Raid10FourDisks", 0x80000, 128, 4, "0x3e8 3",
                    "LDA-D: full 3 off 0x68 sect/stripe 256 drv-off 232\n"
                    "R-1/0 UNIT 3 LDA 0x3E8 Data-prim 1/11 second 3/13 Blk 0x101E8\n"},
        // One sector a disk; the parity position is always the last.
        Translation{"Raid3", 0x100000, 128, 5, "0n1001 3",
                    "LDA-D: full 250 off 0x0 sect/stripe 4 drv-off 1\n"
                    "R-3 UNIT 3 LDA 0x3E9 Data 1/11 Blk 0x100FA Parity 4/14\n"},
        // A 64-bit address is shown whole.
        Translation{"WideAddress", 0x10000, 128, 2, "0x123456789ab 3",
                    "R-1 UNIT 3 LDA 0x123456789AB Data-prim 0/10 second 1/11 Blk 0x123456889AB\n"},
        Translation{"TwoTypeBits", 0x9000, 128, 5, "0x3e8 3", ""},
        Translation{"HotSpare", 0x20000, 128, 1, "0x3e8 3", ""},
        // The divisors that are 0: nothing after the reads.
        Translation{"Raid5NoElement", 0x1000, 0, 5, "0x3e8 3", ""},
        Translation{"Raid5OneDisk", 0x1000, 128, 1, "0x3e8 3", ""},
        Translation{"Raid5NoDisks", 0x1000, 128, 0, "0x3e8 3", ""},
        Translation{"Raid0NoElement", 0x8000, 0, 5, "0x3e8 3", ""},
        Translation{"Raid0NoDisks", 0x8000, 128, 0, "0x3e8 3", ""},
        Translation{"Raid10OneDisk", 0x80000, 128, 1, "0x3e8 3", ""},
        Translation{"Raid10NoElement", 0x80000, 0, 4, "0x3e8 3", ""},
        Translation{"Raid3OneDisk", 0x100000, 128, 1, "0x3e8 3", ""},
        Translation{"Raid3NoDisks", 0x100000, 128, 0, "0x3e8 3", ""}),
    [](const ::testing::TestParamInfo<Translation>& info) { return std::string(info.param.name); });

TEST_F(Lda, MissingArgumentsReadAsZero)
{
    unit(0, 0x2000, 128, 1);
    // With no arguments both the LDA and the unit are 0; a single argument sets only the LDA.
    EXPECT_EQ(testkit::run("lda"), "Id UNIT 0 LDA 0x0 Fru 10 Blk 0x10000\n");
    EXPECT_EQ(testkit::run("lda", "0x20"), "Id UNIT 0 LDA 0x20 Fru 10 Blk 0x10020\n");
}

TEST_F(Lda, UnitBounds)
{
    unit(4134, 0x2000, 128, 1);
    // The 0n prefix reads decimal. 4134 is the highest unit accepted and 4135 the first one
    // refused; -1 is refused and printed as -1.
    EXPECT_EQ(testkit::run("lda", "5 0n4134"), "Id UNIT 4134 LDA 0x5 Fru 10 Blk 0x10005\n");
    EXPECT_EQ(testkit::run("lda", "5 0n4135"), "Illegal LUN id 4135\n");
    EXPECT_EQ(testkit::run("lda", "5 -1"), "Illegal LUN id -1\n");
}

TEST_F(Lda, FailedReads)
{
    // Position 4 is where data 3 lands past parity 1, so its read fails after the LDA-D line has
    // printed.
    host.memory.failReads(fruField(kUnit, 4), 4);
    EXPECT_EQ(testkit::run("lda", "0x3e8 3"), "LDA-D: full 1 off 0x68 sect/stripe 512 stripe/par 1 drv-off 488\n"
                                              "Err reading GLUT_FRU_INFO field:fru at " +
                                                  hex(fruField(kUnit, 4)) + "\n");
    // An unreadable unit_type ends the call before any translation.
    host.memory.failReads(unitAddress(kUnit) + offsetOf("LOGICAL_UNIT", "unit_type"), 4);
    EXPECT_EQ(testkit::run("lda", "0x3e8 3"),
              "Err reading LOGICAL_UNIT field:unit_type at " + hex(unitAddress(kUnit)) + "\n");
}

TEST_F(Lda, MissingOffsets)
{
    // The fru_info offset is looked up only after the LDA-D line prints, while glut_tabl's offset
    // is needed before anything prints.
    failField("LOGICAL_UNIT", "fru_info", extapi::kFieldOffsetOptions);
    EXPECT_EQ(testkit::run("lda", "0x3e8 3"), "LDA-D: full 1 off 0x68 sect/stripe 512 stripe/par 1 drv-off 488\n"
                                              "Error in reading fru_info offset of LOGICAL_UNIT \n");
    failField("ADM_DATA", "glut_tabl", extapi::kFieldOffsetOptions);
    EXPECT_EQ(testkit::run("lda", "0x3e8 3"), "Error in reading glut_tabl offset of ADM_DATA \n");
}

TEST_F(Lda, HelpRecord)
{
    EXPECT_EQ(testkit::run("help", "lda"), "!lda <LDA> <LUN>\n  Display the disk address for specified LDA/LUN\n\n");
}

}  // namespace
