// The disk progress of the 64-bit-target unit summary: the share of each RAID type, the two
// forms of the division and a unit without data disks.
#include "adm_layout.h"

#include "extension_kit.h"
#include "lu_raid/status_shared.h"
#include "target64/lu_raid/lu_progress64.h"

#include <gtest/gtest.h>

namespace {

using namespace admtest;
using namespace brendl::t64;

class LuProgress : public AdmTest {
protected:
    void TearDown() override
    {
        EXPECT_EQ(host.output, "");
        AdmTest::TearDown();
    }
};

TEST_F(LuProgress, SharesAndPercents)
{
    const struct {
        std::uint32_t type, width;
        std::uint64_t capacity, start, position;
        std::uint32_t percent;
    } cases[] = {
        {0x1000, 5, 4000, 1000, 1000, 0},     // RAID 5: share 1000
        {0x1000, 5, 4000, 1000, 999, 0},
        {0x1000, 5, 4000, 1000, 1500, 50},
        {0x1000, 5, 4000, 1000, 2000, 100},
        {0x1000, 5, 4000, 1000, 2500, 100},
        {0x10000, 2, 4000, 0, 2000, 50},      // mirror: the whole capacity
        {0x800000, 6, 4000, 0, 500, 50},      // RAID 6: four data disks
        {0x2000, 1, 90, 10, 55, 50},          // a share below 100: 45 x 100 / 90
        {0x2000, 0, 4000, 0, 10, 0},          // no data disk
        {0x1000, 1, 4000, 0, 10, 0},
        {0x800000, 2, 4000, 0, 10, 0},
        {0x10000, 1, 4000, 0, 10, 0},
    };
    for (const auto& c : cases) {
        host.memory.put32(unit(kUnitsA, 6) + kUnitType, c.type);
        host.memory.put64(unit(kUnitsA, 6) + kCapacity, c.capacity);
        EXPECT_EQ(lu_progress_percent(6, c.width, c.start, c.position), c.percent)
            << std::hex << c.type << std::dec << " width " << c.width << " at " << c.position;
    }
}

}  // namespace
