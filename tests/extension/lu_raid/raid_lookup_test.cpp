// !raid_lookup: the keyword table, the options and every decoder's names.
#include "extension_kit.h"

#include <string>

namespace raid_lookup_test {
namespace {

using testkit::ExtensionTest;

// Every argument error prints its message followed by this usage text and one extra blank line.
const std::string kUsage =
    "!raid_lookup <-t type> <-v value>\n  Lookup definitions for various raid flags.\n  Valid values for type:\n"
    "      algorithm | siots_flag | iots_flag | vrts | common_flag | raid_level |\n      db_attribute | db_flag | "
    "gb_lock_flag\n\n";

struct LookupCase {
    const char* args;
    std::string expected;
};

// The type keyword must contain the full name: "algo" is rejected while "algorithmic" is accepted.
// The switches may come in either order. 0x47 decodes and 0x48 is invalid. A value of 0xFFFFFFFF
// counts as missing, just like an absent -v. A repeated -t produces no argument error.
TEST_F(ExtensionTest, RaidLookupKeywordsAndOptions) {
    const LookupCase cases[] = {
        {"-t algo -v 1", "Invalid Type: algo\n" + kUsage},
        {"-t algorithmic -v 0x47", "found shed\n"},
        {"-v 0x47 -t algorithm", "found shed\n"},
        {"-t algorithm -v 0x48", "Invalid Algorithm\n"},
        {"-t algorithm -v 0", "rg_no_alg\n"},
        {"-t algorithm -v 0x21", "equalize\n"},
        {"-t siots_flag -v 0xFFFFFFFF", "Missing Required value.\n" + kUsage},
        {"-t siots_flag", "Missing Required value.\n" + kUsage},
        {"-v 5", "Missing Required type.\n" + kUsage},
        {"", "Missing Required value.\n" + kUsage},
        {"-t", "Missing value for switch -t:\n" + kUsage},
        {"-x 1", "Unknown switch: '-x' (0170)\n" + kUsage},
        {"-t raid_level -v 1 -t algorithm", "smrd\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(testkit::run("raid_lookup", c.args), c.expected);
    }
}

// The output layout differs by type. vrts and db_attribute print all names on one line, each
// surrounded by spaces, so 0 or an unknown bit like 0x800 yields just a newline. The flag types
// print one name per line, so an unmatched siots_flag or iots_flag value prints nothing at all.
// raid_level prints one name, or the "Unkown" message, for values such as 3.
TEST_F(ExtensionTest, RaidLookupDecoders) {
    const LookupCase cases[] = {
        {"-t vrts -v 0", "\n"},
        {"-t vrts -v 0x601", " VR_UNEXPECTED_CRC  VR_CORRUPT_CRC  VR_MAX_FLAG \n"},
        {"-t vrts -v 0x800", "\n"},
        {"-t raid_level -v 3", "Unkown Raid Level\n"},
        {"-t raid_level -v 5", "RG_HOT_SPARE\n"},
        {"-t raid_level -v 0", "RG_LU\n"},
        {"-t common_flag -v 0x20000000", "RAID_STRUCT_TYPE_MASK\n"},
        {"-t common_flag -v 0x80000011", "RAID_TYPE_IOTS\nRAID_STRUCT_TYPE_MASK\nRAID_REQ_STARTED\n"},
        {"-t common_flag -v 0x3C80000A",
         "RAID_TYPE_FED_TS\nRAID_TYPE_CX_TS\nRAID_TYPE_NEST_SIOTS\nRAID_STRUCT_TYPE_MASK\nRAID_SIOTS_NEST_MASK\n"
         "RAID_REQ_BUSIED\nRAID_CALLING_BM\n"},
        {"-t common_flag -v 0x03000000", "RAID_TYPE_VR_TS\nRAID_TYPE_LUN_TS\nRAID_STRUCT_TYPE_MASK\n"},
        {"-t siots_flag -v 0x10000", ""},
        {"-t siots_flag -v 0x1042001", "RSUB_NOT_EXPANDED\nRSUB_WAITING_SHUTDOWN_CONTINUE\nRSUB_ERROR_INJECTED\n"
                                       "RSUB_DEFINE_NEXT_FLAG_HERE\n"},
        {"-t iots_flag -v 0x2C1", "RIOTS_RD_ERROR\nRIOTS_GENERATE_DONE\nRIOTS_ABORT\nRIOTS_GENERATE_COUNT_SET\n"},
        {"-t iots_flag -v 0x100", ""},
        {"-t db_attribute -v 0x7F",
         " RG_MIRROR_ATTRIBUTE  RG_STRIPED_MIRROR_ATTRIBUTE  RG_BANDWIDTH_ATTRIBUTE  RG_LOCK_ATTRIBUTE  "
         "RG_SCHEDULE_ATTRIBUTE  RG_PROACTIVE_ATTRIBUTE \n"},
        {"-t db_flag -v 7", "RG_DRIVER_GROUP_SHUTDOWN\nRG_DRIVER_GROUP_CM_SHUTDOWN\nRG_DRIVER_WAITING_SHUTDOWN_CONTINUE\n"},
        {"-t gb_lock_flag -v 6", "RG_DRIVER_INTERRUPT_LOCK\nRG_DRIVER_NOTIFY_LOCK\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(testkit::run("raid_lookup", c.args), c.expected);
    }
}

}  // namespace
}  // namespace raid_lookup_test
