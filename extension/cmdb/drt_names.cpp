/*
 * Decodes the numeric fields drt prints into names, one printer for each field that
 * drt_line_decoded is handed. RAID-group words go through printGroupBits, where a bit list fixes
 * which bits are named and in what order and a lu_names lookup supplies the text. Other fields go
 * through drt_print_value_name for a whole value or drt_print_set_bits for a flag word, each given
 * a NameRow table of value and text. Most rows carry their own leading blank, so the names follow
 * the hex value on its line.
 */
#include "cmdb/drt_names.h"

#include "cmdb/drt_unit_fields.h"
#include "framework/names.h"
#include "framework/output.h"
#include "lu_raid/lu_names.h"

namespace brendl {
namespace {

// The RAID-group names are the group views' own; these lists only fix which bits drt names and in
// what order (the two HALTED verify bits come before bit 0x10).
const std::uint32_t kRgStateBits[] = {0x1, 0x2, 0x4, 0x8, 0x20};
// Attribute bits are named in bit order, the five lowest only.
const std::uint32_t kRgAttributeBits[] = {0x1, 0x2, 0x4, 0x8, 0x10};
// List order is print order: 0x200 and 0x400 come right after 0x8, ahead of 0x10 to 0x100, so a
// word of 0x210 prints the name of 0x200 before that of 0x10.
const std::uint32_t kRgVpBits[] = {0x1, 0x2, 0x4, 0x8, 0x200, 0x400, 0x10, 0x20, 0x40, 0x80, 0x100};
// Bit 0x200 is not listed, so a status word with it set prints no name for it.
const std::uint32_t kRgStatusBits[] = {0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x40, 0x80, 0x100, 0x400};

// Walks the list, not the word: each listed bit that is set adds a blank and its name, bits not
// listed are passed over without a trace, and the line end follows even when nothing matched.
void printGroupBits(std::span<const std::uint32_t> bits, const char* (*name)(std::uint32_t), std::uint32_t word) {
    for (std::uint32_t bit : bits)
        if (word & bit)
            out(" %s", name(bit));
    out("\n");
}

// Named by exact value, 0 to 4.
const NameRow kPfsmStates[] = {{0, " PFSM_STATE_REMOVED"},
                               {1, " PFSM_STATE_FAULTED"},
                               {2, " PFSM_STATE_POWERING_UP"},
                               {3, " PFSM_STATE_DEFINED"},
                               {4, " PFSM_STATE_READY"}};

// The 64-bit-target driver keeps the state as a set of bits: DEFINED stands for either low one.
const NameRow kPfsmStateBits[] = {{0x1, " PFSM_STATE_FAULTED"},
                                  {0x2, " PFSM_STATE_POWERING_UP"},
                                  {0x3, " PFSM_STATE_DEFINED"},
                                  {0x4, " PFSM_STATE_READY"}};

// Tested in this order, which is not the bits' order.
const NameRow kFruFlags[] = {{0x1, " FRU_INITIALIZED"},
                             {0x2, " FRU_BASE_SIGNATURE_OK"},
                             {0x4, " CM_UNSUPPORTED_DRIVE"},
                             {0x10, " EXPANSION_FRU"},
                             {0x20, " FRU_NO_RESPONSE"},
                             {0x40, " NEEDS_DB_REBUILD"},
                             {0x80, " NEEDS_DB_REBUILD_CLEARING"},
                             {0x100, " ODBS_QUEUED_SWAP"},
                             {0x200, " FRU_POWERUP_DONE"},
                             {0x400, " HOT_SPARE_FRU"},
                             {0x800, " FRU_DB_REBUILDING"},
                             {0x1000, " FRU_DH_REMOVED_DRIVE"},
                             {0x400000, " FRU_DH_REQUESTED_DRIVE_REMOVAL"},
                             {0x800000, " FRU_CM_REQUESTED_DRIVE_REMOVAL"},
                             {0x2000000, " FRU_BE_REC_REQUESTED_DRIVE_REMOVAL"},
                             {0x1000000, " FRU_ODBS_REQUESTED_DRIVE_REMOVAL"},
                             {0x4000000, " FRU_MISMATCH_REQUESTED_DRIVE_REMOVAL"},
                             {0x2000, " ODBS_EVENT_IN_PROGRESS"},
                             {0x4000, " ODBS_QUEUED_REMOVE"},
                             {0x8000, " ODBS_QUEUED_INSERT"},
                             {0x10000, " ODBS_QUEUED_DELETE_ZERO_MARK"},
                             {0x20000, " ODBS_QUEUED_INVALIDATE"},
                             {0x80000, " FRU_FRU_REBUILDING"},
                             {0x100000, " FRU_FRU_EQUALIZING"},
                             {0x200000, " FRU_FRU_ZEROING"},
                             {0x20000000, " FRU_FRU_PROACTIVE_COPYING"}};

// Rows 0 to 21 without gaps; unlike the other tables these names have no leading blank, as the
// death-reason line already ends in one before the decoder runs.
const NameRow kDeathReasons[] = {{0, "DRIVE_ALIVE"},
                                 {1, "DRIVE_PHYSICALLY_REMOVED"},
                                 {2, "DRIVE_PEER_REQUESTED"},
                                 {3, "DRIVE_ASSERTED_PBC"},
                                 {4, "DRIVE_USER_INITIATED_CMD"},
                                 {5, "DRIVE_ENCL_MISSING"},
                                 {6, "DRIVE_ENCL_FAILED"},
                                 {7, "DRIVE_PACO_COMPLETED"},
                                 {8, "DRIVE_UNSUPPORTED"},
                                 {9, "DRIVE_UNSUPPORTED_PARTITION"},
                                 {10, "DRIVE_FRU_ID_VERIFY_FAILED"},
                                 {11, "DRIVE_FRU_SIG_CACHE_DIRTY_FLG_INVALID"},
                                 {12, "DRIVE_ODBS_REQUESTED"},
                                 {13, "DRIVE_DH_REQUESTED"},
                                 {14, "DRIVE_LOGIN_FAILED"},
                                 {15, "DRIVE_BE_FLT_REC_REQUESTED"},
                                 {16, "DRIVE_ENCL_TYPE_MISMATCH"},
                                 {17, "DRIVE_FRU_SIG_FAILURE"},
                                 {18, "DRIVE_USER_INITIATED_POWER_CYCLE_CMD"},
                                 {19, "DRIVE_USER_INITIATED_POWER_OFF_CMD"},
                                 {20, "DRIVE_USER_INITIATED_RESET_CMD"},
                                 {21, "DRIVE_ENCL_COOLING_FAULT"}};

// drt's own partition list: it also names the two completing bits the group views leave out.
const NameRow kPartitionFlags[] = {{0x1, " NEEDS_REBUILD"},
                                   {0x4, " FRU_REBUILD_HALTED"},
                                   {0x10, " WAIT_FRU_NEEDS_REBUILD"},
                                   {0x20, " PEER_MARKED_NEEDS_RBLD"},
                                   {0x40, " WAIT_PEER_FRU_NEEDS_REBUILD"},
                                   {0x80, " FRU_ZEROING"},
                                   {0x100, " EXPANDING"},
                                   {0x200, " FRU_BLOCK_CONTINUE"},
                                   {0x400, " FRU_SIGNATURE_OK"},
                                   {0x800, " FRU_REBUILD_COMPLETING"},
                                   {0x1000, " FRU_NR_COMPLETING"}};

// Passed as the fallback text for the cache-state, CA-status, safe-state and system-type lookups.
const char kUnknownLine[] = " <unknown>";

// Values 0 to 9, without gaps.
const NameRow kCacheStates[] = {{0, " CA_CACHE_INITING"},   {1, " CA_CACHE_SYNCING"},   {2, " CA_CACHE_ENABLING"},
                                {3, " CA_CACHE_ENABLED"},   {4, " CA_CACHE_QUIESCING"}, {5, " CA_CACHE_FROZEN"},
                                {6, " CA_CACHE_DUMPING"},   {7, " CA_CACHE_DISABLING"}, {8, " CA_CACHE_DISABLED"},
                                {9, " CA_CACHE_RECOVERING"}};

// Values 7, 8, 25 to 36 and 57 have no row, nor has any value above 59.
const NameRow kCaStatuses[] = {{0, " CA_UNKNOWN_STATE"},
                               {1, " CA_RAID3_DISABLED"},
                               {2, " CA_RAID3_ENABLED"},
                               {3, " CA_SOFT_SHUTDOWN_IMMINENT"},
                               {4, " CA_SHUTDOWN_IMMINENT"},
                               {5, " CA_HARDWARE_FAULT"},
                               {6, " CA_HARDWARE_OK"},
                               {9, " CA_PEER_SYNCING"},
                               {10, " CA_PEER_INITING"},
                               {11, " CA_PEER_TRANSIENT"},
                               {12, " CA_PEER_DEAD"},
                               {13, " CA_PEER_ENABLING"},
                               {14, " CA_PEER_ENABLED"},
                               {15, " CA_PEER_QUIESCING"},
                               {16, " CA_PEER_FROZEN"},
                               {17, " CA_PEER_DUMPING"},
                               {18, " CA_PEER_DISABLING"},
                               {19, " CA_PEER_DISABLED"},
                               {20, " CA_PEER_BACKUP_OK"},
                               {21, " CA_PEER_BACKUP_ERROR"},
                               {22, " CA_PEER_BACKUP_NOT_NEEDED"},
                               {23, " CA_BACKUP_OK"},
                               {24, " CA_BACKUP_ERROR"},
                               {37, " CA_RAID3_DEGRADED"},
                               {38, " CA_COMMITTED_SUICIDE"},
                               {39, " CA_PEER_CHANNEL_OPEN"},
                               {40, " CA_PEER_CHANNEL_CLOSED"},
                               {41, " CA_SAFE_LOAD_DATA_OK"},
                               {42, " CA_SAFE_LOAD_FAILED"},
                               {43, " CA_SAFE_LOAD_INCONSISTENT"},
                               {44, " CA_SAFE_LOAD_FAILED_BITMAP_OK"},
                               {45, " CA_SAFE_LOAD_FAILED_NOT_ENOUGH_MEMORY"},
                               {46, " CA_SAFE_DISKS_SCRAMBLED"},
                               {47, " CA_PEER_SAFE_NOT_YET_LOADED"},
                               {48, " CA_PEER_SAFE_LOAD_DATA_OK"},
                               {49, " CA_PEER_SAFE_LOAD_FAILED"},
                               {50, " CA_PEER_SAFE_LOAD_INCONSISTENT"},
                               {51, " CA_PEER_SAFE_LOAD_FAILED_BITMAP_OK"},
                               {52, " CA_PEER_SAFE_LOAD_FAILED_NOT_ENOUGH_MEMORY"},
                               {53, " CA_PEER_SAFE_DISKS_SCRAMBLED"},
                               {54, " CA_LOWER_DRIVER_FROZEN"},
                               {55, " CA_INITING"},
                               {56, " CA_FORCE_BITMAP_UPDATE"},
                               {58, " CA_PEER_CLEAN_BACKUP_OK"},
                               {59, " CA_PEER_FROZEN_DIRTY"}};

// Compared with sign in the driver: a negative value has no row, so it falls back like any other.
const NameRow kSafeStates[] = {{0, " SAFE_LOAD_DATA_OK"},
                               {1, " SAFE_LOAD_FAILED"},
                               {2, " SAFE_LOAD_INCONSISTENT"},
                               {3, " SAFE_LOAD_FAILED_BITMAP_OK"},
                               {4, " SAFE_LOAD_FAILED_NOT_ENOUGH_MEMORY"},
                               {5, " SAFE_DISKS_SCRAMBLED"},
                               {6, " SAFE_NOT_YET_LOADED"},
                               {10, " SAFE_DUMP_DONE_OK"},
                               {11, " SAFE_DUMP_FAILED"}};

// Numbering starts at 1, and 0, 16 and 17 have no row.
const NameRow kSystemTypes[] = {{1, " DEFAULT_SYSTEM_TYPE"},
                                {2, " HP_SYSTEM_TYPE"},
                                {3, " FIBRE_OPEN_SYSTEM_TYPE"},
                                {4, " ITC_SYSTEM_TYPE"},
                                {5, " CONVEX_SYSTEM_TYPE"},
                                {6, " BULL_SYSTEM_TYPE"},
                                {7, " NEC_SYSTEM_TYPE"},
                                {8, " OPEN_PARVANE_SYSTEM_TYPE"},
                                {9, " SGI_SYSTEM_TYPE"},
                                {10, " HP2_SYSTEM_TYPE"},
                                {11, " OSMERE_SYSTEM_TYPE"},
                                {12, " TEK_SYSTEM_TYPE"},
                                {13, " SUTMYN_SYSTEM_TYPE"},
                                {14, " STK_SYSTEM_TYPE"},
                                {15, " NECVOD_SYSTEM_TYPE"},
                                {18, " OPEN_PARVANE2_SYSTEM_TYPE"},
                                {19, " RAVLO_SYSTEM_TYPE"},
                                {20, " OPEN_SCSI2_SYSTEM_TYPE"},
                                {21, " UNISYS_SYSTEM_TYPE"},
                                {22, " FUJITSU_SIEMENS_SYSTEM_TYPE"},
                                {23, " SGI_NORESTRICT_SYSTEM_TYPE"},
                                {24, " PARVANE_ARRAY_TYPE"},
                                {25, " PARVANE_ARRAY_CMI_TYPE"},
                                {26, " PARVANE_ARRAY_NOT_CMI_TYPE"},
                                {27, " HP_SAUNA_AT_SYSTEM_TYPE"},
                                {28, " COMPAQ_TRU64_SYSTEM_TYPE"}};

// Bits 0x100, 0x8000 and 0x40000 have no row, nor has any bit above 0x10000000.
const NameRow kMiscFlags[] = {{0x1, " SYSCONFIG_TNG_BIT"},
                              {0x2, " SYSCONFIG_BSY_BIT"},
                              {0x4, " SYSCONFIG_PG8_BIT"},
                              {0x8, " SYSCONFIG_RCE_BIT"},
                              {0x10, " SYSCONFIG_ATR_BIT"},
                              {0x20, " SYSCONFIG_LOG_BIT"},
                              {0x40, " SYSCONFIG_HPI_BIT"},
                              {0x80, " SYSCONFIG_OP1_BIT"},
                              {0x200, " SYSCONFIG_NMC_BIT"},
                              {0x400, " SYSCONFIG_SGI_BIT"},
                              {0x800, " SYSCONFIG_QERR_BIT"},
                              {0x1000, " SYSCONFIG_RESTRICT_DRIVES_BIT"},
                              {0x2000, " SYSCONFIG_DSM_BIT"},
                              {0x4000, " SYSCONFIG_NECVOD_BIT"},
                              {0x10000, " SYSCONFIG_LOG_MEDIA_ERR_BIT"},
                              {0x20000, " SYSCONFIG_VOD_DRIVE_SETTINGS_BIT"},
                              {0x80000, " SYSCONFIG_PQ_PDT_BIT"},
                              {0x100000, " SYSCONFIG_NSPID_BIT"},
                              {0x200000, " SYSCONFIG_SS_BIT"},
                              {0x400000, " SYSCONFIG_PLE_BIT"},
                              {0x800000, " SYSCONFIG_LFE_BIT"},
                              {0x1000000, " SYSCONFIG_DMM_BIT"},
                              {0x2000000, " SYSCONFIG_SCSI3_BIT"},
                              {0x4000000, " AUTOMODE_BIT"},
                              {0x8000000, " SYSCONFIG_LDD_BIT"},
                              {0x10000000, " SYSCONFIG_FSI_BIT"}};

// Only the three lowest bits of the performance word have names.
const NameRow kPerfFlags[] = {
    {0x1, " SYSCONFIG_DISK_WRITE_BIT"}, {0x2, " SYSCONFIG_R3_NMI_BIT"}, {0x4, " SYSCONFIG_R3_WRITE_BUFFERING_BIT"}};

// The driver names both under bit 0x1; no other bit of the word has a name.
const NameRow kCharacteristicsFlags[] = {{0x1, " SYSCONFIG_AUTO_FORMAT_BIT"}, {0x1, " SYSCONFIG_FC_ADDRESSING_BIT"}};

}  // namespace

// A word of 0 gets the name rg_state_flag_name gives for 0, after which printGroupBits finds no
// bit set and only ends the line; a nonzero word never prints the zero name.
void drt_print_rg_state_flags(std::uint32_t flagWord) {
    if (flagWord == 0)
        out(" %s", rg_state_flag_name(0));
    printGroupBits(kRgStateBits, rg_state_flag_name, flagWord);
}

// No zero name here: an attribute word of 0 prints only the line end.
void drt_print_rg_attributes(std::uint32_t flagWord) { printGroupBits(kRgAttributeBits, rg_attribute_name, flagWord); }

// Same zero handling as the state flags, with rg_vp_flag_name's name for 0.
void drt_print_rg_vp_flags(std::uint32_t flagWord) {
    if (flagWord == 0)
        out(" %s", rg_vp_flag_name(0));
    printGroupBits(kRgVpBits, rg_vp_flag_name, flagWord);
}

// A status word of 0 prints only the line end.
void drt_print_rg_status_flags(std::uint32_t flagWord) {
    printGroupBits(kRgStatusBits, rg_status_flag_name, flagWord);
}

// Passes nullptr as the fallback text, as the death-reason printer does too.
void drt_print_pfsm_state(std::uint32_t value) { drt_print_value_name(kPfsmStates, value, nullptr); }

void drt_print_pfsm_state_bits(std::uint32_t value) {
    // The bit table has no row for 0, so the REMOVED name is written here for a state of 0.
    if (value == 0)
        out(" PFSM_STATE_REMOVED");
    drt_print_set_bits(kPfsmStateBits, value);
}
// Flags are tested in kFruFlags' own order, the removal-request bit 0x2000000 before 0x1000000.
void drt_print_fru_flags(std::uint32_t value) { drt_print_set_bits(kFruFlags, value); }
void drt_print_death_reason(std::uint32_t value) { drt_print_value_name(kDeathReasons, value, nullptr); }
// Partition names come from drt's own table, which has no row for 0x2 or 0x8.
void drt_print_partition_flags(std::uint32_t value) { drt_print_set_bits(kPartitionFlags, value); }

void drt_print_cache_state(std::uint32_t value) { drt_print_value_name(kCacheStates, value, kUnknownLine); }
void drt_print_ca_status(std::uint32_t value) { drt_print_value_name(kCaStatuses, value, kUnknownLine); }
void drt_print_safe_state(std::uint32_t value) { drt_print_value_name(kSafeStates, value, kUnknownLine); }
void drt_print_system_type(std::uint32_t value) { drt_print_value_name(kSystemTypes, value, kUnknownLine); }
void drt_print_misc_flags(std::uint32_t value) { drt_print_set_bits(kMiscFlags, value); }
void drt_print_perf_flags(std::uint32_t value) { drt_print_set_bits(kPerfFlags, value); }
void drt_print_characteristics_flags(std::uint32_t value) { drt_print_set_bits(kCharacteristicsFlags, value); }

}  // namespace brendl
