// The drt decoders of the RAID-group, drive and system lines: each named row at the edges of its
// table, the values without a name, and the order in which a word's names follow one another.
#include "cmdb/drt_names.h"
#include "extension_kit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>

namespace {

using testkit::ExtensionTest;
using namespace brendl;

// Each case gives a decoder, the value passed in, and the exact text it prints after the value.
struct DecoderCase {
    void (*print)(std::uint32_t);
    std::uint32_t value;
    const char* text;
};

const DecoderCase kGroupWords[] = {
    {drt_print_rg_state_flags, 0, " RG_INVALID\n"},
    {drt_print_rg_state_flags, 0x2, " RG_VALID\n"},
    {drt_print_rg_state_flags, 0x3F, " RG_EXPLICIT_REMOVAL RG_VALID RG_EXPANDING RG_DEFRAGMENTING RG_BUSY\n"},
    {drt_print_rg_state_flags, 0x10, "\n"},
    {drt_print_rg_attributes, 0x5, " RG_SYSTEM RG_SATA\n"},
    {drt_print_rg_attributes, 0, "\n"},
    {drt_print_rg_attributes, 0xFFFFFFE0, "\n"},
    {drt_print_rg_attributes, 0x18, " RG_FIBRE_CHANNEL RG_SATA_IVREL\n"},
    {drt_print_rg_vp_flags, 0, " RG_NOT_VERIFYING\n"},
    {drt_print_rg_vp_flags, 0x211, " RG_BACKGROUND_VERIFY RG_BACKGROUND_VERIFY_HALTED RG_VERIFY_QUEUED\n"},
    {drt_print_rg_vp_flags, 0x7FF,
     " RG_BACKGROUND_VERIFY RG_SNIFF_VERIFY RG_PEER_VERIFY RG_PEER_BV RG_BACKGROUND_VERIFY_HALTED"
     " RG_SNIFF_VERIFY_HALTED RG_VERIFY_QUEUED RG_PEER_VERIFY_QUEUED RG_VERIFY_NEW_REQ"
     " RG_BACKGROUND_VERIFY_CHECK RG_SNIFF_VERIFY_CHECK\n"},
    {drt_print_rg_vp_flags, 0x800, "\n"},
    {drt_print_rg_status_flags, 0x200, "\n"},
    {drt_print_rg_status_flags, 0, "\n"},
    {drt_print_rg_status_flags, 0x501, " RG_EXPANSION_HALTED RG_BGZERO_HALTED RG_BG_SVC_HALTING\n"},
    {drt_print_rg_status_flags, 0xF0, " RG_BUSY_CONTROL_ODD RG_FULLY_BOUND RG_SHUTDOWN RG_SUPPORT_DB_LOCKING\n"},
};

// State 5 and above have no PFSM name. The death-reason decoder prints no leading space, unlike
// the others, and names 0 to 21 only.
const DecoderCase kDriveWords[] = {
    {drt_print_pfsm_state, 0, " PFSM_STATE_REMOVED\n"},
    {drt_print_pfsm_state, 4, " PFSM_STATE_READY\n"},
    {drt_print_pfsm_state, 5, "\n"},
    {drt_print_pfsm_state, 0xFFFFFFFF, "\n"},
    {drt_print_fru_flags, 0, "\n"},
    {drt_print_fru_flags, 0xD8040008, "\n"},
    {drt_print_fru_flags, 0x3, " FRU_INITIALIZED FRU_BASE_SIGNATURE_OK\n"},
    // Table order, not bit order: the removal requests come before the ODBS queue bits.
    {drt_print_fru_flags, 0x3403000,
     " FRU_DH_REMOVED_DRIVE FRU_DH_REQUESTED_DRIVE_REMOVAL FRU_BE_REC_REQUESTED_DRIVE_REMOVAL"
     " FRU_ODBS_REQUESTED_DRIVE_REMOVAL ODBS_EVENT_IN_PROGRESS\n"},
    {drt_print_fru_flags, 0x20380000, " FRU_FRU_REBUILDING FRU_FRU_EQUALIZING FRU_FRU_ZEROING FRU_FRU_PROACTIVE_COPYING\n"},
    {drt_print_death_reason, 0, "DRIVE_ALIVE\n"},
    {drt_print_death_reason, 11, "DRIVE_FRU_SIG_CACHE_DIRTY_FLG_INVALID\n"},
    {drt_print_death_reason, 21, "DRIVE_ENCL_COOLING_FAULT\n"},
    {drt_print_death_reason, 22, "\n"},
    {drt_print_death_reason, 0xFFFFFFFF, "\n"},
    {drt_print_partition_flags, 0, "\n"},
    {drt_print_partition_flags, 0xFFFFE00A, "\n"},
    {drt_print_partition_flags, 0x1801, " NEEDS_REBUILD FRU_REBUILD_COMPLETING FRU_NR_COMPLETING\n"},
    {drt_print_partition_flags, 0x4F4,
     " FRU_REBUILD_HALTED WAIT_FRU_NEEDS_REBUILD PEER_MARKED_NEEDS_RBLD WAIT_PEER_FRU_NEEDS_REBUILD FRU_ZEROING"
     " FRU_SIGNATURE_OK\n"},
};

// Enum decoders print " <unknown>" for a value without a name, including gaps such as ca_status 7
// and system_type 16. Flag decoders print only the newline.
const DecoderCase kSystemWords[] = {
    {drt_print_cache_state, 0, " CA_CACHE_INITING\n"},
    {drt_print_cache_state, 9, " CA_CACHE_RECOVERING\n"},
    {drt_print_cache_state, 10, " <unknown>\n"},
    {drt_print_cache_state, 0xFFFFFFFF, " <unknown>\n"},
    {drt_print_ca_status, 0, " CA_UNKNOWN_STATE\n"},
    {drt_print_ca_status, 6, " CA_HARDWARE_OK\n"},
    {drt_print_ca_status, 7, " <unknown>\n"},
    {drt_print_ca_status, 8, " <unknown>\n"},
    {drt_print_ca_status, 24, " CA_BACKUP_ERROR\n"},
    {drt_print_ca_status, 25, " <unknown>\n"},
    {drt_print_ca_status, 36, " <unknown>\n"},
    {drt_print_ca_status, 37, " CA_RAID3_DEGRADED\n"},
    {drt_print_ca_status, 56, " CA_FORCE_BITMAP_UPDATE\n"},
    {drt_print_ca_status, 57, " <unknown>\n"},
    {drt_print_ca_status, 59, " CA_PEER_FROZEN_DIRTY\n"},
    {drt_print_ca_status, 60, " <unknown>\n"},
    {drt_print_safe_state, 0, " SAFE_LOAD_DATA_OK\n"},
    {drt_print_safe_state, 6, " SAFE_NOT_YET_LOADED\n"},
    {drt_print_safe_state, 7, " <unknown>\n"},
    {drt_print_safe_state, 9, " <unknown>\n"},
    {drt_print_safe_state, 10, " SAFE_DUMP_DONE_OK\n"},
    {drt_print_safe_state, 11, " SAFE_DUMP_FAILED\n"},
    {drt_print_safe_state, 12, " <unknown>\n"},
    {drt_print_safe_state, 0xFFFFFFFF, " <unknown>\n"},
    {drt_print_system_type, 0, " <unknown>\n"},
    {drt_print_system_type, 1, " DEFAULT_SYSTEM_TYPE\n"},
    {drt_print_system_type, 15, " NECVOD_SYSTEM_TYPE\n"},
    {drt_print_system_type, 16, " <unknown>\n"},
    {drt_print_system_type, 17, " <unknown>\n"},
    {drt_print_system_type, 18, " OPEN_PARVANE2_SYSTEM_TYPE\n"},
    {drt_print_system_type, 28, " COMPAQ_TRU64_SYSTEM_TYPE\n"},
    {drt_print_system_type, 29, " <unknown>\n"},
    {drt_print_misc_flags, 0, "\n"},
    {drt_print_misc_flags, 0x100, "\n"},
    {drt_print_misc_flags, 0xE0048100, "\n"},
    {drt_print_misc_flags, 0x4000002, " SYSCONFIG_BSY_BIT AUTOMODE_BIT\n"},
    {drt_print_misc_flags, 0x10000281, " SYSCONFIG_TNG_BIT SYSCONFIG_OP1_BIT SYSCONFIG_NMC_BIT SYSCONFIG_FSI_BIT\n"},
    {drt_print_perf_flags, 0x8, "\n"},
    {drt_print_perf_flags, 0xFFFFFFFF,
     " SYSCONFIG_DISK_WRITE_BIT SYSCONFIG_R3_NMI_BIT SYSCONFIG_R3_WRITE_BUFFERING_BIT\n"},
    {drt_print_characteristics_flags, 0x1, " SYSCONFIG_AUTO_FORMAT_BIT SYSCONFIG_FC_ADDRESSING_BIT\n"},
    {drt_print_characteristics_flags, 0xFFFFFFFE, "\n"},
    {drt_print_characteristics_flags, 0, "\n"},
};

// Output is measured from a mark for each case, and the value is shown in hex when a case fails.
// No decoder may write target memory.
void expectLines(std::span<const DecoderCase> cases) {
    testkit::FakeHost& host = testkit::fakeHost();
    for (const DecoderCase& c : cases) {
        std::size_t mark = host.output.size();
        c.print(c.value);
        EXPECT_EQ(host.output.substr(mark), c.text) << std::hex << c.value;
    }
    EXPECT_TRUE(host.writes.empty());
}

TEST_F(ExtensionTest, RaidGroupWordsNameTheirBitsInTheTablesOrder) { expectLines(kGroupWords); }

TEST_F(ExtensionTest, DriveWordsNameTheirStateFlagsAndDeathReason) { expectLines(kDriveWords); }

TEST_F(ExtensionTest, SystemWordsFallBackToUnknownOrAnEmptyLine) { expectLines(kSystemWords); }

}  // namespace
