/*
 * Checks the IORB flag namer, which maps one set bit to its name and anything else to "Unknown
 * IORB Flag". It also checks that printFlagBits uses that namer to list a word's set bits, highest
 * bit first.
 */
#include "cache/iorb_flags.h"
#include "extension_kit.h"
#include "framework/printers.h"

#include <string>

namespace {

// Named bits, bits in the gaps between named ones, 0, and the two-bit word 0x3 must all match
// their texts.
TEST(IorbFlags, BitsHaveTheirTextsAndGapsAreUnknown) {
    const struct {
        std::uint32_t bit;
        const char* text;
    } cases[] = {
        {0x1, "IORB_HOST_XFER"},
        {0x200, "IORB_INTERNAL_HOST_XFER or IORB_TRASKE_DOWNLOAD"},
        {0x400, "Unknown IORB Flag"},  // the gap between 0x200 and 0x4000
        {0x2000, "Unknown IORB Flag"},
        {0x4000, "IORB_L2_OPERATION"},
        {0x10000, "WRITE_IS_NON_BUFFERED_REQ or DIRTY_UNIT"},
        {0x80000, "DIRTY_UNIT_PEER"},
        {0x100000, "Unknown IORB Flag"},  // the gap up to 0x20000000
        {0x10000000, "Unknown IORB Flag"},
        {0x20000000, "RAID_LOCK_OBTAINED or DIRTY_FORCE"},
        {0x80000000, "DIRTY_SET"},
        {0, "Unknown IORB Flag"},
        {0x3, "Unknown IORB Flag"},  // a whole word is not a bit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bit);
        EXPECT_STREQ(brendl::ca_iorb_flag_name(c.bit), c.text);
    }
}

using testkit::ExtensionTest;

TEST_F(ExtensionTest, IorbFlagsPrintHighestFirst) {
    // 0x80000201 has bits 31, 9 and 0 set. The test expects them printed from the highest bit
    // down, each on its own line indented four spaces.
    brendl::printFlagBits(4, brendl::ca_iorb_flag_name, 0x80000201);
    EXPECT_EQ(host.output,
              "    DIRTY_SET\n"
              "    IORB_INTERNAL_HOST_XFER or IORB_TRASKE_DOWNLOAD\n"
              "    IORB_HOST_XFER\n");
}

}  // namespace
