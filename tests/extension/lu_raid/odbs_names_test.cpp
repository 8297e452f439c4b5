// The on-disk database service's name tables: the padded DBO type names, the codes without a name,
// the fallbacks and the flag names of one bit each.
#include "lu_raid/odbs_names.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace odbs_names_test {
namespace {

using namespace brendl;

// Builds the padded form the DBO type names use: the name followed by spaces up to width
// characters. For example, padded("DD_MS_SYSCONFIG_TYPE", 39) gives the 20-character name plus 19
// spaces. resize would cut a longer name, but every name here is shorter than its width.
std::string padded(const char* name, std::size_t width) {
    std::string text(name);
    text.resize(width, ' ');
    return text;
}

// One row: the decoder, the code passed to it and the exact text it must return.
struct NameCase {
    const char* (*fn)(std::uint32_t);
    std::uint32_t code;
    std::string expected;
};

// DBO type names come padded to 39, 35 or 36 characters, depending on the group of codes they
// belong to. Unnamed codes between named ones, such as 0x20000e and 0x400003, return the fallback
// unpadded. Other rows pin leading spaces, trailing spaces and suffixes that are part of the
// returned text, such as " VD_REQUEST_COMPLETE" or "IO_REQ_SEQUENTIAL_OP_FLAG :".
const NameCase kNames[] = {
    {dd_ms_type_name, 0x200000, padded("DD_MS_SYSCONFIG_TYPE", 39)},
    {dd_ms_type_name, 0x200010, padded("DD_MS_RESREVED_EXP_TYPE", 39)},
    {dd_ms_type_name, 0x200012, padded("DD_MS_EXTERNAL_DUMMY_TYPE", 39)},
    {dd_ms_type_name, 0x400000, padded("DD_MS_DISK_DIAGNOSTIC_TYPE", 35)},
    {dd_ms_type_name, 0x400002, padded("DD_MS_PROM_UCODE_TYPE", 35)},
    {dd_ms_type_name, 0x400007, padded("DD_MS_NT_BOOT_SPA_PRIM_TYPE", 36)},
    {dd_ms_type_name, 0x400015, padded("DD_MS_BOOT_DIRECTIVES_TYPE", 36)},
    {dd_ms_type_name, 0x400029, padded("DD_MS_PSM_BOOT_DUMMY_TYPE", 36)},
    {dd_ms_type_name, 0x20000e, "Unknown DBO Type"},
    {dd_ms_type_name, 0x400003, "Unknown DBO Type"},
    {dd_ms_type_name, 0x40000d, "Unknown DBO Type"},
    {dd_ms_type_name, 0x400014, "Unknown DBO Type"},
    {dd_ms_type_name, 0x40001c, "Unknown DBO Type"},
    {dd_ms_type_name, 0x40002a, "Unknown DBO Type"},
    {odbs_state_name, 2, "ODBS ENABLED STATE"},
    {odbs_state_name, 4, "Unknown State"},
    {odbs_fru_state_name, 0xFFFFFFFF, "FRU DISABLED STATE"},
    {odbs_fru_state_name, 0, "Unknown State"},
    {odbs_algorithm_name, 0, "EXTERNAL_ALGORITHM   "},
    {odbs_algorithm_name, 3, "Unknown Algorithm"},
    {vd_request_status_name, 0, " VD_REQUEST_COMPLETE"},
    {vd_request_status_name, 2, "Unknown Status"},
    {ioreq_op_name, 5, "IOREQ_DISABLE_OP"},
    {ioreq_op_name, 0, "Unknown Opcode"},
    {subio_req_op_name, 4, "SUBIO_REQ_FRU_USER_SPACE_ZERO_OP"},
    {fruio_req_op_name, 9, "FRUIO_REQ_PRIM_MASTER_DDE_REBUILD_OP "},
    {fruio_req_op_name, 18, "Unknown Opcode"},
    {iorb_op_name, 10, "IORB_OP_CORRUPT_DATA"},
    {iorb_priority_name, 4, "Unknown Priority"},
    {vd_status_name, 0xFFFFFFFF, "VD_STATUS_INVALID"},
    {vd_status_name, 13, "Unknown Status"},
    {odbs_fru_flag_name, 0x10000, " Odbs_FRU_PEER_LOCK_REQUEST_FLAG"},
    {odbs_fru_flag_name, 0x1, "Unknown flag"},
    {ioreq_flag_name, 0x2000, "IO_REQ_SEQUENTIAL_OP_FLAG :"},
    {ioreq_flag_name, 0x4000, "Unknown flag"},
    {subio_req_flag_name, 0x800000, "SUBIO_REQ_USER_SPACE_ZERO_FLAG"},
    {subio_req_flag_name, 0x80000, "Unknown flag"},
    {fruio_req_flag_name, 0x80000, "FRUIO_REQ_NO_REDIRECTION_FLAG"},
    {fruio_req_flag_name, 0x100000, "Unknown flag"},
    {odbs_iorb_flag_name, 0x20000, "DD_MS_IORB_USER_SPACE_ZERO_OP_FLAG"},
    {odbs_iorb_flag_name, 0x200, "Unknown IORB Flag"},
};

TEST(OdbsNames, CodesAndFallbacks) {
    for (const NameCase& c : kNames) {
        // The code is printed in decimal, e.g. 4194307 for 0x400003.
        SCOPED_TRACE(c.code);
        EXPECT_EQ(c.fn(c.code), c.expected);
    }
}

// odbs_valid_dbo_type is checked apart from the name table. 0x40000D and 0x40001C, which
// dd_ms_type_name reports as Unknown DBO Type, are still valid. Other gaps, such as 0x20000E,
// 0x400014 and 0x40002A, are not, and 0 is not.
TEST(OdbsNames, DdeDataTakesTypesWithoutNamesButNotEveryGap) {
    const struct {
        std::uint32_t type;
        bool valid;
    } cases[] = {{0x200000, true},  {0x20000D, true},  {0x20000E, false}, {0x200013, false}, {0x400003, false},
                 {0x40000B, false}, {0x40000D, true},  {0x40000E, false}, {0x400014, false}, {0x400015, true},
                 {0x400018, false}, {0x40001C, true},  {0x400029, true},  {0x40002A, false}, {0, false}};
    // std::hex shows a failing type in the same hex form as the table.
    for (const auto& c : cases)
        EXPECT_EQ(odbs_valid_dbo_type(c.type), c.valid) << std::hex << c.type;
}

}  // namespace
}  // namespace odbs_names_test
