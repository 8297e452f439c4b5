// The drt line of the table sections: the table name, the index, the field text and each kind of
// value, the 64-bit values whole and the strings bounded by their fields.
#include "cmdb/drt_lines.h"
#include "cmdb/drt_names.h"
#include "cmdb/drt_unit_fields.h"
#include "extension_kit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

namespace {

using testkit::ExtensionTest;
using namespace brendl;

// Each DrtEntry pairs a table name with the index printed in brackets.
const DrtEntry kGroup5{"raid_group", 5};
const DrtEntry kUnit7{"glut", 7};

const std::int32_t kHotFrus[16] = {-1, -1, 3, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 120};
const std::int32_t kDisks[4] = {0, 1, 2, -1};
// 16-bit stamp words, widened without sign.
const std::uint32_t kStamps[3] = {0xffff, 0, 0x1a};
// -1 prints signed, and 0x200000000 prints whole as 8589934592, which needs more than 32 bits.
const std::int64_t kCheckpoints[3] = {0, -1, 0x200000000LL};
// The bytes print in array order as one hex number, so 0x50 leads and 0xff ends.
const std::uint8_t kWwn[8] = {0x50, 0x06, 0x01, 0x60, 0x00, 0x0a, 0xbc, 0xff};
// The NUL at position 5 ends the name, so "xy" must not print.
const char kName[8] = {'L', 'U', 'N', ' ', '7', '\0', 'x', 'y'};
// With no NUL, the name ends at the array's four bytes.
const char kFullName[4] = {'A', 'B', 'C', 'D'};

struct LineCase {
    const char* what;
    std::function<void()> print;
    const char* text;
};

const LineCase kLines[] = {
    {"scalar decimal", [] { drt_line_dec(kGroup5, ".num_disks: ", 4); }, "raid_group[5].num_disks: 4\n"},
    {"scalar negative", [] { drt_line_dec(kGroup5, ".exp_lun: ", -1); }, "raid_group[5].exp_lun: -1\n"},
    {"scalar hex", [] { drt_line_hex(kGroup5, ".exp_timestamp: ", 0xDEADBEEF); },
     "raid_group[5].exp_timestamp: 0xdeadbeef\n"},
    {"index beyond the table", [] { drt_line_dec({"glut", 3000}, ".num_luns: ", 0); }, "glut[3000].num_luns: 0\n"},
    {"decoded", [] { drt_line_decoded(kGroup5, ".state_flags: ", 2, drt_print_rg_state_flags); },
     "raid_group[5].state_flags: 0x2 RG_VALID\n"},
    {"decoded without a name", [] { drt_line_decoded(kUnit7, ".unit_type: ", 0, drt_print_lu_unit_type); },
     "glut[7].unit_type: 0x0\n"},
    {"decoded unit type", [] { drt_line_decoded(kUnit7, ".unit_type: ", 0x1000, drt_print_lu_unit_type); },
     "glut[7].unit_type: 0x1000 LU_RAID5_DISK_ARRAY\n"},
    {"whole 64-bit hex", [] { drt_line_hex64(kGroup5, ".address_offset: ", 0x123456789ABCDEF0ULL); },
     "raid_group[5].address_offset: 0x123456789abcdef0\n"},
    {"64-bit hex above bit 31 only", [] { drt_line_hex64(kGroup5, ".logical_exp_chkpt: ", 0x100000000ULL); },
     "raid_group[5].logical_exp_chkpt: 0x100000000\n"},
    {"whole 64-bit decimal", [] { drt_line_dec64(kUnit7, ".capacity: ", -5000000000LL); },
     "glut[7].capacity: -5000000000\n"},
    {"array", [] { drt_line_array_dec(kGroup5, ".disk_set", kDisks); }, "raid_group[5].disk_set[]: 0 1 2 -1\n"},
    {"hex array of widened words", [] { drt_line_array_hex(kGroup5, ".timestamp", kStamps); },
     "raid_group[5].timestamp[]: 0xffff 0x0 0x1a\n"},
    {"64-bit decimal array", [] { drt_line_array_dec64(kUnit7, ".checkpoint", kCheckpoints); },
     "glut[7].checkpoint[]: 0 -1 8589934592\n"},
    {"record array", [] { drt_line_record_array_dec(kGroup5, ".hot_fru_info", ".fru", kHotFrus); },
     "raid_group[5].hot_fru_info[].fru: -1 -1 3 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 120\n"},
    {"byte string", [] { drt_line_bytes(kUnit7, ".lu_wwn.node.bytes", kWwn); },
     "glut[7].lu_wwn.node.bytes[]: 0x50060160000abcff\n"},
    {"character string ends at its NUL", [] { drt_line_chars(kUnit7, ".lu_name", kName); }, "glut[7].lu_name: LUN 7\n"},
    {"character string ends at its length", [] { drt_line_chars(kUnit7, ".lu_name", kFullName); },
     "glut[7].lu_name: ABCD\n"},
};

// Each case's output is taken from a mark on host.output. The final check proves that no line
// writes target memory.
TEST_F(ExtensionTest, DrtLinesPrintTableIndexFieldAndValue) {
    for (const LineCase& c : kLines) {
        std::size_t mark = host.output.size();
        c.print();
        EXPECT_EQ(host.output.substr(mark), c.text) << c.what;
    }
    EXPECT_TRUE(host.writes.empty());
}

}  // namespace
