// The name decoders of the unit, drive and RAID-group records.
#include "framework/printers.h"
#include "lu_raid/lu_names.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace names_test {
namespace {

using brendl::FlagNameFn;

// One table row: the decoder's name, used only to label failures since many rows share a decoder,
// then the decoder itself, the raw value passed to it and the exact text it must return.
struct NameCase {
    const char* decoder;
    FlagNameFn fn;
    // For the state and type decoders this is an enumerated code; for the flag decoders every row
    // holds a single bit, so each row checks one bit's name.
    std::uint32_t value;
    // The whole string is compared, and each decoder has its own fallback wording, so every row
    // spells out the exact text that decoder gives.
    std::string text;
};

// Rows pair named values at the edges of a decoder's range with values just past them or in gaps.
// For example, lu_state_name names 19 and 20 but 21 falls back. In lu_type_name, 0x3000 (the
// 0x1000 bit plus another) falls back rather than being split into names, and 0 falls back too. In
// lu_bv_needed_name, 0x1003 and 0x1002 have names but 0x1000 does not, so more than the low bits
// select the text.
const NameCase kCases[] = {
    {"lu_state_name", brendl::lu_state_name, 0, "LU_UNBOUND"},
    {"lu_state_name", brendl::lu_state_name, 10, "LU_SHUTDOWN_INTERNAL_ASSIGN"},
    {"lu_state_name", brendl::lu_state_name, 19, "LU_PEER_SHUTDOWN_INTERNAL_ASSIGN"},
    {"lu_state_name", brendl::lu_state_name, 20, "LU_PEER_UNBIND"},
    {"lu_state_name", brendl::lu_state_name, 21, "Unknown LU state"},
    {"lu_type_name", brendl::lu_type_name, 0x1000, "LU_RAID5_DISK_ARRAY"},
    {"lu_type_name", brendl::lu_type_name, 0x400000, "LU_ZE5_LOG"},
    {"lu_type_name", brendl::lu_type_name, 0x800000, "LU_RAID6_DISK_ARRAY"},
    {"lu_type_name", brendl::lu_type_name, 0x3000, "Unknown LU type"},
    {"lu_type_name", brendl::lu_type_name, 0, "Unknown LU type"},
    {"lu_status_flag_name", brendl::lu_status_flag_name, 0x8, "LU_UNBINDING_QUEUED"},
    {"lu_status_flag_name", brendl::lu_status_flag_name, 0x10, "Unknown status flag"},
    {"lu_flag_name", brendl::lu_flag_name, 0x1, "BV_NONE"},
    {"lu_flag_name", brendl::lu_flag_name, 0x40000, "LU_EXPANDING"},
    {"lu_flag_name", brendl::lu_flag_name, 0x80000000, "LU_ZERO_FILL_OP"},
    {"lu_flag_name", brendl::lu_flag_name, 0x20, "Unknown flag"},
    {"lu_flag_name", brendl::lu_flag_name, 0x400, "Unknown flag"},
    {"lu_flag_name", brendl::lu_flag_name, 0x4000, "Unknown flag"},
    {"lu_flag_name", brendl::lu_flag_name, 0x4000000, "Unknown flag"},
    {"lu_flag_name", brendl::lu_flag_name, 0x8000000, "Unknown flag"},
    {"lu_cache_flag_name", brendl::lu_cache_flag_name, 0x10, "LU_ZE5_LOG_ENABLED"},
    {"lu_cache_flag_name", brendl::lu_cache_flag_name, 0x80, "LU_ELEMENT_CUTOFF"},
    {"lu_cache_flag_name", brendl::lu_cache_flag_name, 0x100, "Unknown Cache Config flag"},
    {"lu_bv_needed_name", brendl::lu_bv_needed_name, 0x1003, "BV_NONE"},
    {"lu_bv_needed_name", brendl::lu_bv_needed_name, 0x1000, "Unknown BV needed"},
    {"lu_bv_needed_name", brendl::lu_bv_needed_name, 0x1002, "BV_READ_ONLY"},
    {"lu_bv_needed_name", brendl::lu_bv_needed_name, 0x2, "BV_BACKGROUND"},
    {"fru_partition_flag_name", brendl::fru_partition_flag_name, 0x40, "WAIT_PEER_FRU_NEEDS_REBUILD"},
    {"fru_partition_flag_name", brendl::fru_partition_flag_name, 0x400, "FRU_SIGNATURE_OK"},
    {"fru_partition_flag_name", brendl::fru_partition_flag_name, 0x2, "Unknown FRU PARTITION flag"},
    {"rg_state_flag_name", brendl::rg_state_flag_name, 0, "RG_INVALID"},
    {"rg_state_flag_name", brendl::rg_state_flag_name, 0x20, "RG_BUSY"},
    {"rg_state_flag_name", brendl::rg_state_flag_name, 0x10, "Unknown state flag"},
    {"rg_vp_flag_name", brendl::rg_vp_flag_name, 0, "RG_NOT_VERIFYING"},
    {"rg_vp_flag_name", brendl::rg_vp_flag_name, 0x400, "RG_SNIFF_VERIFY_HALTED"},
    {"rg_vp_flag_name", brendl::rg_vp_flag_name, 0x800, "Unknown VP flag"},
    {"rg_status_flag_name", brendl::rg_status_flag_name, 0x100, "RG_BGZERO_HALTED"},
    {"rg_status_flag_name", brendl::rg_status_flag_name, 0x400, "RG_BG_SVC_HALTING"},
    {"rg_status_flag_name", brendl::rg_status_flag_name, 0x200, "Unknown status flag"},
    {"rg_attribute_name", brendl::rg_attribute_name, 0x10, "RG_SATA_IVREL"},
    {"rg_attribute_name", brendl::rg_attribute_name, 0x20, "Unknown RG attribute type"},
    {"hot_fru_type_name", brendl::hot_fru_type_name, 0, "FRU_NO_SPARE"},
    {"hot_fru_type_name", brendl::hot_fru_type_name, 2, "FRU_PROACTIVE_SPARING"},
    {"hot_fru_type_name", brendl::hot_fru_type_name, 3, "Unknow hot fru type"},
};

// Every row runs inside one test. EXPECT_EQ lets a failing row report without stopping the rows
// after it.
TEST(LuRaidNames, EachDecoderNamesItsValuesAndFallsBackForOthers) {
    for (const NameCase& c : kCases) {
        // The trace labels a failure with the decoder and the value in decimal, e.g. "lu_flag_name
        // 1024" for the 0x400 row.
        SCOPED_TRACE(std::string(c.decoder) + " " + std::to_string(c.value));
        // The text must match exactly, so case and spelling differences each fail the row.
        EXPECT_EQ(c.fn(c.value), c.text);
    }
}

}  // namespace
}  // namespace names_test
