// The configuration manager's name tables, special request identifiers and the unit-field decoders:
// codes at the edges of each run of the tables and the fallback texts.
#include "cmdb/cmdb_names.h"
#include "cmdb/drt_unit_fields.h"
#include "extension_kit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using testkit::ExtensionTest;
using namespace brendl;

// db_command_name takes a signed code, and this cast lets it sit in the table of uint32 name
// functions; 0xFFFFFFFF arrives as -1, which names DB_INVALID.
const char* dbCommand(std::uint32_t command) { return db_command_name(static_cast<std::int32_t>(command)); }

// A table row holds a name function, the code passed to it, and the exact text expected back.
struct NameCase {
    const char* (*name)(std::uint32_t);
    std::uint32_t value;
    const char* text;
};

// The codes sit at both ends of each named run and just outside it. For example,
// cm_request_state_name names 0x0001 through 0x000E, falls back for 0x0000, 0x000F and 0x0010, and
// names 0x1900 and 0x1901 alike. prom_read_status_name gives "Success" for both 0 and 3, and hi_op
// 162 carries two names joined by a slash.
const NameCase kNames[] = {
    {cm_request_state_name, 0x0001, "ASSIGN_SANITY_CHECKS"},
    {cm_request_state_name, 0x000E, "WAIT_NEEDS_REBUILD_SEND_CHKPTS"},
    {cm_request_state_name, 0x000F, "Unknown CM REQUEST state"},
    {cm_request_state_name, 0x0010, "Unknown CM REQUEST state"},
    {cm_request_state_name, 0x0000, "Unknown CM REQUEST state"},
    {cm_request_state_name, 0x1900, "RELEASE"},
    {cm_request_state_name, 0x1901, "RELEASE"},
    {cm_request_state_name, 0x1902, "RELEASE_FOR_INTERNAL_ASSIGN"},
    {cm_request_state_name, 0x2304, "DB_PROCESS_DB_FRU_INIT"},
    {cm_request_state_name, 0x2E01, "BACKGROUND ZERO IDLE"},
    {cm_request_state_name, 0x2E08, "Unknown CM REQUEST state"},
    {cm_request_state_name, 0x2E09, "BACKGROUND ZERO END"},
    {cm_request_state_name, 0x3002, "Unknown CM REQUEST state"},
    {cm_request_state_name, 0x3005, "BG_SVC_HALTING_FOR_BGZERO_PEER"},
    {cm_request_state_name, 0x10100, "Unknown CM REQUEST state"},
    {hi_op_name, 1, "HI_CLOSE"},
    {hi_op_name, 7, "HI_CORRUPT_CRC"},
    {hi_op_name, 8, "Unknown CM REQUEST PIO Request Block operation"},
    {hi_op_name, 137, "Unknown CM REQUEST PIO Request Block operation"},
    {hi_op_name, 162, "HI_SEND_DIAG_DUAL/HI_CHANGE_FR3_PARAMETERS"},
    {hi_op_name, 176, "HI_CHANGE_SERIAL_NUMBER"},
    {hi_op_name, 197, "HI_LCC_FAULT_INSERTION"},
    {cm_request_flag_name, 0x40, "Unknown CM REQUEST flag"},
    {cm_request_flag_name, 0x2000000, "CM_FRU_ZERO_MARK"},
    {pio_request_flag_name, 0x8, "CM_OP_STATUS_SENT"},
    {pio_request_flag_name, 0x10, "Unknown CM REQUEST PIO Request Block flag"},
    {pio_request_flag1_name, 0x1, "Unknown CM REQUEST PIO Request Block flag1"},
    {dbCommand, 0xFFFFFFFF, "DB_INVALID"},
    {dbCommand, 3, "DB_REBUILD"},
    {dbCommand, 4, "Unknown command"},
    {db_process_state_name, 0x2303, "DB_PROCESS_REBUILD"},
    {db_process_state_name, 0x2304, "Unknown state"},
    {cm_dd_ms_type_name, 0x200006, "Unknown type"},
    {cm_dd_ms_type_name, 0x20000B, "ODBS_L2_DB_CLEAN_DIRTY_TYPE"},
    {cm_dd_ms_type_name, 0x20000E, "Unknown type"},
    {cm_rg_busy_action_name, 0, "Unused"},
    {cm_rg_busy_action_name, 11, "Set Busy Unit"},
    {cm_rg_busy_action_name, 0x100E, "Enqueue Group"},
    {cm_state_name, 6, "ASYNC_READY"},
    {cm_state_name, 11, "Unknown State"},
    {cm_peer_state_name, 7, "CM_PEER_ASYNC_READY"},
    {cm_peer_death_reason_name, 9, "CM_PEER_KILLED_BY_DSA"},
    {cm_peer_death_reason_name, 10, "Unknown State"},
    {cm_cache_state_name, 1, "CM_CACHE_ENABLED"},
    {cm_cache_state_name, 2, "Unknown State"},
    {prom_read_status_name, 0, "Success"},
    {prom_read_status_name, 3, "Success"},
    {prom_read_status_name, 6, "Unknown Error"},
    {prom_read_status_name, 13, "Device Not Present"},
    {prom_read_status_name, 255, "Read Not Started Yet"},
    {encl_prom_fru_name, 5, "Midplane"},
    {pe_prom_fru_name, 1, "SP"},
    {pe_prom_fru_name, 4, "Midplane"},
};

TEST(CmdbNames, EachCodeAndItsFallback) {
    // The strings are compared by content, and the code is streamed in hex on a failure so the
    // failing row can be found.
    for (const NameCase& c : kNames)
        EXPECT_STREQ(c.name(c.value), c.text) << std::hex << c.value;
}

// These functions return nothing and write to the host output, so each row's expected text is
// whatever its call appends.
struct PrintCase {
    void (*print)(std::uint32_t);
    std::uint32_t value;
    const char* text;
};

// A named special request prints its name and the low 24 bits in hex without a 0x prefix
// (0xC5123456 gives "CM_FORMAT_ID 123456"); an unnamed one gives "?whom" with two 0x parts. The
// unit-field printers put a space before each name and end the line; out-of-range states (21,
// 0xFFFFFFFF) print only the newline. Bit-field decoders print one name per recognised bit, in
// order, and assign word 0 still yields three names, so cleared bits carry names too.
const PrintCase kPrinted[] = {
    {cm_print_special_request, 0xC5123456, "CM_FORMAT_ID 123456\n"},
    {cm_print_special_request, 0xC7000001, "?whom 0xc7000000 0x1\n"},
    {cm_print_special_request, 0xCE00ABCD, "CM_MD_DEAD_ID abcd\n"},
    {cm_print_special_request, 0xF3000010, "CM_CORE_REQUEST 30000010\n"},
    {drt_print_lu_state, 3, " LU_READY\n"},
    {drt_print_lu_state, 20, " LU_PEER_UNBIND\n"},
    {drt_print_lu_state, 21, "\n"},
    {drt_print_lu_state, 0xFFFFFFFF, "\n"},
    {drt_print_lu_unit_type, 0x801000, " LU_RAID5_DISK_ARRAY LU_RAID6_DISK_ARRAY\n"},
    {drt_print_lu_unit_type, 0x400001, " LU_ZE5_LOG\n"},
    {drt_print_lu_unit_type, 0, "\n"},
    {drt_print_lu_status, 0x100, "\n"},
    {drt_print_lu_status, 0x109, " LU_BOUND_BY_EVEN_CONTROLLER LU_UNBINDING_QUEUED\n"},
    {drt_print_lu_assign_word, 0, " LU_DEFAULT_ASSIGN_EVEN_SP LU_AUTO_ASSIGN_ENABLE LU_AUTO_TRESPASS_DISABLE\n"},
    {drt_print_lu_assign_word, 0x70001,
     " LU_DEFAULT_ASSIGN_ODD_SP LU_AUTO_ASSIGN_DISABLE LU_AUTO_TRESPASS_ENABLE LU_AUTO_TRESPASS_LOCK\n"},
};

TEST_F(ExtensionTest, SpecialRequestsAndUnitFieldsPrintTheirNames) {
    for (const PrintCase& c : kPrinted) {
        // The output length is marked before each call, so a row compares only what its own call
        // appended to the shared buffer.
        std::size_t mark = host.output.size();
        c.print(c.value);
        EXPECT_EQ(host.output.substr(mark), c.text) << std::hex << c.value;
    }
}

// 0xC0000000 and 0xCFFFFFFF are the two ends of the top-nibble-C range, and 0xD0000000 lies just
// above it; 0x81000001 is an ordinary address-like value.
TEST(CmdbNames, SpecialIdentifiersAreTheTopNibbleC) {
    EXPECT_TRUE(cm_is_special_request(0xC0000000));
    EXPECT_TRUE(cm_is_special_request(0xCFFFFFFF));
    EXPECT_FALSE(cm_is_special_request(0xD0000000));
    EXPECT_FALSE(cm_is_special_request(0x81000001));
}

}  // namespace
