/*
 * Code-to-name tables turn the on-disk database service's states, opcodes, statuses, priorities,
 * DBO types and flag bits into text for the ODBS printers and commands. Each exported function
 * passes one table, a code and a fallback text to nameOf, so a code without a row yields the
 * fallback. DBO types differ by platform: dboTypes() picks both the name table and the ranges that
 * odbs_valid_dbo_type checks, so the name lookup and the validity test always come from the same
 * platform set.
 */
#include "lu_raid/odbs_names.h"

#include "framework/flavour_sets.h"
#include "framework/names.h"

#include <iterator>
#include <span>

namespace brendl {
namespace {

using Name = NameRow;

// Shared fallbacks: ODBS and FRU states use one unknown text, the four opcode tables another, and
// request and VD statuses a third.
constexpr const char* kUnknownState = "Unknown State";
constexpr const char* kUnknownOpcode = "Unknown Opcode";
constexpr const char* kUnknownStatus = "Unknown Status";
// A set bit that the driver's tables do not name.
constexpr const char* kUnknownFlag = "Unknown flag";
// The 64-bit target's driver has more area types, request flags and a word for no flags.
constexpr FlavourSet kT64 = flavourBit(Flavour::t64);

// ODBS states 0 to 3 in order; any other value prints Unknown State.
const Name kOdbsStates[] = {{0, "ODBS DISABLED STATE"},
                            {1, "ODBS ENABLING STATE"},
                            {2, "ODBS ENABLED STATE"},
                            {3, "ODBS DISABLING STATE"}};
// FRU states have no row for 0; the disabled state is 0xFFFFFFFF, that is -1 in a 32-bit word, and
// state 2 is the one !odbsddedata refuses as dead.
const Name kFruStates[] = {{1, "FRU INITIALIZING STATE"},
                           {2, "FRU DEAD STATE"},
                           {3, "FRU ENABLED STATE"},
                           {0xFFFFFFFF, "FRU DISABLED STATE"}};
// The trailing blanks are part of the printed algorithm text; codes above 2 print Unknown
// Algorithm.
const Name kAlgorithms[] = {{0, "EXTERNAL_ALGORITHM   "},
                            {1, "SINGLE DISK ALGORITHM       "},
                            {2, "THREE DISK MIRROR ALGORITHM            "}};
// Codes 2 and 3 have no row and print Unknown Status; the leading blank on the complete status is
// part of its text.
const Name kRequestStatus[] = {{0, " VD_REQUEST_COMPLETE"},
                               {1, "VD_REQUEST_HARD_ERROR"},
                               {4, "VD_REQUEST_DEVICE_DEAD"},
                               {5, "VD_REQUEST_DROPPED"},
                               {6, "VD_SHUTDOWN_COMPLETE"}};
// IoReq opcodes start at 1, so a zero opcode falls to Unknown Opcode.
const Name kIoReqOps[] = {{1, "IOREQ_ENABLE_OP"},
                          {2, "IOREQ_USER_READ_OP"},
                          {3, "IOREQ_USER_WRITE_OP"},
                          {4, "IOREQ_USER_ZERO_OP"},
                          {5, "IOREQ_DISABLE_OP"}};
// SubIoReq opcodes 1 to 4; zero and anything above print Unknown Opcode.
const Name kSubIoReqOps[] = {{1, "SUBIO_REQ_FRU_ENABLE_OP"},
                             {2, "SUBIO_REQ_FRU_READ_OP"},
                             {3, "SUBIO_REQ_FRU_WRITE_OP"},
                             {4, "SUBIO_REQ_FRU_USER_SPACE_ZERO_OP"}};
// FruIoReq opcodes run 1 to 17 without gaps; the trailing blank on code 9 is printed as is.
const Name kFruIoReqOps[] = {{1, "FRUIO_REQ_PRIMARY_MASTER_DDE_READ_OP"},
                             {2, "FRUIO_REQ_SECONDARY_MASTER_DDE_READ_OP"},
                             {3, "FRUIO_REQ_PRIMARY_DDE_READ_OP"},
                             {4, "FRUIO_REQ_SECONDARY_DDE_READ_OP"},
                             {5, "FRUIO_REQ_PRIMARY_MASTER_DDE_WRITE_OP"},
                             {6, "FRUIO_REQ_SECONDARY_MASTER_DDE_WRITE_OP"},
                             {7, "FRUIO_REQ_PRIMARY_DDE_WRITE_OP"},
                             {8, "FRUIO_REQ_SECONDARY_DDE_WRITE_OP"},
                             {9, "FRUIO_REQ_PRIM_MASTER_DDE_REBUILD_OP "},
                             {10, "FRUIO_REQ_SEC_MASTER_DDE_REBUILD_OP"},
                             {11, "FRUIO_REQ_PRIM_USER_DDE_REBUILD_OP"},
                             {12, "FRUIO_REQ_SEC_USER_DDE_REBUILD_OP"},
                             {13, "FRUIO_REQ_PRIM_EXT_USE_DDE_REBUILD_OP"},
                             {14, "FRUIO_REQ_SEC_EXT_USE_DDE_REBUILD_OP"},
                             {15, "FRUIO_REQ_USER_DATA_READ_OP"},
                             {16, "FRUIO_REQ_USER_DATA_WRITE_OP"},
                             {17, "FRUIO_REQ_DB_ZERO_OP"}};
// IORB opcodes start at 0, so a zeroed IORB reads as IORB_OP_NOP rather than as unknown.
const Name kIorbOps[] = {{0, "IORB_OP_NOP"},   {1, "IORB_OP_READ"},          {2, "IORB_OP_WRITE"},
                         {3, "IORB_OP_SEEK"},  {4, "IORB_OP_FLUSH"},         {5, "IORB_OP_START"},
                         {6, "IORB_OP_STOP"},  {7, "IORB_OP_CORRUPT_CRC"},   {8, "IORB_OP_REBUILD"},
                         {9, "IORB_OP_VERIFY"}, {10, "IORB_OP_CORRUPT_DATA"}};
// Priorities 0 to 3, ordered from optional to urgent; other values print Unknown Priority.
const Name kPriorities[] = {{0, "IORB_PRIORITY_OPTIONAL"},
                            {1, "IORB_PRIORITY_LOW"},
                            {2, "IORB_PRIORITY_NORMAL"},
                            {3, "IORB_PRIORITY_URGENT"}};
// VD statuses 0 to 12, plus 0xFFFFFFFF for the invalid status.
const Name kVdStatus[] = {{0, "VD_STATUS_GOOD"},
                          {1, "VD_STATUS_BUFFER_FULL"},
                          {2, "VD_STATUS_CANT_GET_MEM"},
                          {3, "VD_STATUS_BUSY_NO_READY_NOTIFICATION"},
                          {4, "VD_STATUS_DEVICE_NOT_OPENED"},
                          {5, "VD_STATUS_ILLEGAL_OPCODE"},
                          {6, "VD_STATUS_INVALID_IORB"},
                          {7, "VD_STATUS_DEVICE_IN_USE"},
                          {8, "VD_STATUS_PARTIAL_PREFETCH"},
                          {9, "VD_STATUS_SHUTTING_DOWN"},
                          {10, "VD_STATUS_DISABLED"},
                          {11, "VD_OPEN_FAILURE_OTHER_DRIVER"},
                          {12, "VD_START_FAILURE_OTHER_DRIVER"},
                          {0xFFFFFFFF, "VD_STATUS_INVALID"}};

// The DBO type names with the blanks that pad each group to its width (39, 35 and 36).
const Name kDboTypes[] = {
    {0x200000, "DD_MS_SYSCONFIG_TYPE                   "},
    {0x200001, "DD_MS_GLUT_TYPE                        "},
    {0x200002, "DD_MS_FRU_TYPE                         "},
    {0x200003, "DD_MS_RAID_GROUP_TYPE                  "},
    {0x200004, "DD_MS_SPA_ULOG_TYPE                    "},
    {0x200005, "DD_MS_SPB_ULOG_TYPE                    "},
    {0x200006, "DD_MS_INIT_SPA_ULOG_TYPE               "},
    {0x200007, "DD_MS_INIT_SPB_ULOG_TYPE               "},
    {0x200008, "DD_MS_VERIFY_RESULTS_TYPE              "},
    {0x200009, "DD_MS_FRU_SIGNATURE_TYPE               "},
    {0x20000a, "DD_MS_CLEAN_DIRTY_TYPE                 "},
    {0x20000b, "DD_MS_L2_CLEAN_DIRTY_TYPE              "},
    {0x20000c, "DD_MS_EXPANSION_CHKPT_TYPE             "},
    {0x20000d, "DD_MS_HW_FRU_VERIFY_TYPE               "},
    {0x20000f, "DD_MS_LEGACY_DRAVEL_TYPE               "},
    {0x200010, "DD_MS_RESREVED_EXP_TYPE                "},
    {0x200011, "DD_MS_PADDER_TYPE                      "},
    {0x200012, "DD_MS_EXTERNAL_DUMMY_TYPE              "},
    {0x200013, "DD_MS_FRU_SIGNATURE_REV1_TYPE          ", kT64},
    {0x200014, "DD_MS_HW_FRU_VERIFY_REV1_TYPE          ", kT64},
    {0x200015, "DD_MS_32K_ALIGNING_PAD_TYPE            ", kT64},
    {0x200016, "DD_MS_CLEAN_DIRTY_REV1_TYPE            ", kT64},
    {0x200017, "DD_MS_FRU_SIGNATURE_PAD_TYPE           ", kT64},
    {0x200018, "DD_MS_HW_FRU_VERIFY_PAD_TYPE           ", kT64},
    {0x200019, "DD_MS_EXPANSION_CHKPT_REV1_TYPE        ", kT64},
    {0x20001a, "DD_MS_EXPANSION_CHKPT_PAD_TYPE         ", kT64},
    {0x20001b, "DD_MS_DRAVEL_PAD_TYPE                  ", kT64},
    {0x20001c, "DD_MS_SYSCONFIG_PAD_TYPE               ", kT64},
    {0x20001d, "DD_MS_GLUT_PAD_TYPE                    ", kT64},
    {0x20001e, "DD_MS_FRU_PAD_TYPE                     ", kT64},
    {0x20001f, "DD_MS_RAID_GROUP_PAD_TYPE              ", kT64},
    {0x200020, "DD_MS_SPA_ULOG_PAD_TYPE                ", kT64},
    {0x200021, "DD_MS_SPB_ULOG_PAD_TYPE                ", kT64},
    {0x200022, "DD_MS_INIT_SPA_ULOG_PAD_TYPE           ", kT64},
    {0x200023, "DD_MS_INIT_SPB_ULOG_PAD_TYPE           ", kT64},
    {0x200024, "DD_MS_VERIFY_RESULTS_PAD_TYPE          ", kT64},
    {0x200025, "DD_MS_ENCL_TBL_TYPE                    ", kT64},
    {0x200026, "DD_MS_ENCL_TBL_PAD_TYPE                ", kT64},
    {0x400000, "DD_MS_DISK_DIAGNOSTIC_TYPE         "},
    {0x400001, "DD_MS_BIOS_UCODE_TYPE              "},
    {0x400002, "DD_MS_PROM_UCODE_TYPE              "},
    {0x400007, "DD_MS_NT_BOOT_SPA_PRIM_TYPE         "},
    {0x400008, "DD_MS_NT_BOOT_SPA_SEC_TYPE          "},
    {0x400009, "DD_MS_NT_BOOT_SPB_PRIM_TYPE         "},
    {0x40000a, "DD_MS_NT_BOOT_SPB_SEC_TYPE          "},
    {0x40000c, "DD_MS_PSM_RESERVED_TYPE             "},
    {0x40000f, "DD_MS_UTIL_SPA_PRIM_TYPE            "},
    {0x400010, "DD_MS_UTIL_SPA_SEC_TYPE             "},
    {0x400011, "DD_MS_UTIL_SPB_PRIM_TYPE            "},
    {0x400012, "DD_MS_UTIL_SPB_SEC_TYPE             "},
    {0x400013, "DD_MS_ICA_IMAGE_REP_TYPE            "},
    {0x400015, "DD_MS_BOOT_DIRECTIVES_TYPE          "},
    {0x400019, "DD_MS_FUTURE_EXP_TYPE               "},
    {0x40001a, "DD_MS_EAST_TYPE                     "},
    {0x40001b, "DD_MS_EXP_USER_DUMMY_TYPE           "},
    {0x40001d, "DD_MS_UTIL_SPA_PRIM_EXP_TYPE        "},
    {0x40001e, "DD_MS_UTIL_SPA_SEC_EXP_TYPE         "},
    {0x40001f, "DD_MS_UTIL_SPB_PRIM_EXP_TYPE        "},
    {0x400020, "DD_MS_UTIL_SPB_SEC_EXP_TYPE         "},
    {0x400021, "DD_MS_NT_BOOT_SPA_PRIM_EXP_TYPE     "},
    {0x400022, "DD_MS_NT_BOOT_SPA_SEC_EXP_TYPE      "},
    {0x400023, "DD_MS_NT_BOOT_SPB_PRIM_EXP_TYPE     "},
    {0x400024, "DD_MS_NT_BOOT_SPB_SEC_EXP_TYPE      "},
    {0x400025, "DD_MS_ICA_IMAGE_REP_EXP_TYPE        "},
    {0x400026, "DD_MS_FUTURE_GROWTH_TYPE            "},
    {0x400027, "DD_MS_EXT_NEW_DB_DUMMY_TYPE         ", kT64},
    {0x400027, "DD_EXT_NEW_DB_DUMMY_TYPE            "},
    {0x400028, "DD_MS_UTIL_DRAVEL_DUMMY_TYPE        "},
    {0x400029, "DD_MS_PSM_BOOT_DUMMY_TYPE           "},
    {0x400030, "DD_MS_BOOT_LOADER_TYPE              ", kT64},
    {0x400031, "DD_MS_ICA_IMAGE_REP_PAD_TYPE        ", kT64},
    {0x400032, "DD_MS_DISK_DIAGNOSTIC_PAD_TYPE     ", kT64},
};

// Each flag row names a single bit, and a bit without a row prints Unknown flag; both FRU flags
// sit above the low half-word, and their leading blanks are printed.
const Name kFruFlags[] = {{0x10000, " Odbs_FRU_PEER_LOCK_REQUEST_FLAG"}, {0x20000, " Odbs_FRU_GET_LOCK_FLAG"}};
// IoReq flags share bits 0x1 and 0x2 with the other request tables; the trailing " :" on 0x2000 is
// part of its printed text.
const Name kIoReqFlags[] = {{0x1, "COMMON_REQ_HANDLE_BUSY_FLAG"},
                            {0x2, "COMMON_REQ_RESOURCES_ALLOCATED_FLAG"},
                            {0x1000, "IO_REQ_SINGLE_DISK_OP_FLAG"},
                            {0x2000, "IO_REQ_SEQUENTIAL_OP_FLAG :"}};
// Beside the 0 row, bits from 0x1000 upward are SubIoReq-specific; 0x80000000 is the word's top
// bit.
const Name kSubIoReqFlags[] = {{0, "COMMON_REQ_INVALID_FLAGS", kT64},
                               {0x1, "COMMON_REQ_HANDLE_BUSY_FLAG"},
                               {0x2, "COMMON_REQ_RESOURCES_ALLOCATED_FLAG"},
                               {0x1000, "SUBIO_REQ_FULL_REB_REQUIRED_FLAG"},
                               {0x2000, "SUBIO_REQ_PRIM_MASTER_DDE_REB_REQUIRED_FLAG"},
                               {0x4000, "SUBIO_REQ_SEC_MASTER_DDE_REB_REQUIRED_FLAG"},
                               {0x8000, "SUBIO_REQ_PRIM_USER_DDE_REB_REQUIRED_FLAG"},
                               {0x10000, "SUBIO_REQ_SEC_USER_DDE_REB_REQUIRED_FLAG"},
                               {0x20000, "SUBIO_REQ_PRIM_EXT_USE_DDE_REB_REQUIRED_FLAG"},
                               {0x40000, "SUBIO_REQ_SEC_EXT_USE_DDE_REB_REQUIRED_FLAG"},
                               {0x100000, "SUBIO_REQ_FRU_SWAP_IN_INSERT_FLAG", kT64},
                               {0x200000, "SUBIO_REQ_FRU_SWAP_OUT_INSERT_FLAG", kT64},
                               {0x400000, "SUBIO_REQ_FRU_INVALIDATE_FLAG", kT64},
                               {0x800000, "SUBIO_REQ_USER_SPACE_ZERO_FLAG"},
                               {0x1000000, "SUBIO_REQ_READ_ON_REBUILD_FLAG", kT64},
                               {0x2000000, "SUBIO_REQ_FRU_DELETE_ZERO_MARK_FLAG", kT64},
                               {0x4000000, "SUBIO_REQ_COMMIT_NEW_LAYOUT_FLAG", kT64},
                               {0x8000000, "SUBIO_REQ_PRIM_NEW_EXT_USE_DDE_REB_REQUIRED_FLAG", kT64},
                               {0x10000000, "SUBIO_REQ_SEC_NEW_EXT_USE_DDE_REB_REQUIRED_FLAG", kT64},
                               {0x20000000, "SUBIO_REQ_PRIM_SET_DDE_INFO_FLAG", kT64},
                               {0x40000000, "SUBIO_REQ_SEC_SET_DDE_INFO_FLAG", kT64},
                               {0x80000000, "SUBIO_REQ_ZERO_USER_DB_REQ_FLAG", kT64}};
// FruIoReq flags: the common bits 0x1 and 0x2, then driver bits from 0x1000 upward, of which the
// two highest rows are tagged kT64.
const Name kFruIoReqFlags[] = {{0, "COMMON_REQ_INVALID_FLAGS", kT64},
                               {0x1, "COMMON_REQ_HANDLE_BUSY_FLAG"},
                               {0x2, "COMMON_REQ_RESOURCES_ALLOCATED_FLAG"},
                               {0x1000, "FRUIO_REQ_WAITING_FOR_BM_FLAG"},
                               {0x2000, "FRUIO_REQ_RESOURCES_REQUESTED_FLAG"},
                               {0x4000, "FRUIO_REQ_KEEP_RESOURCES_ON_ERROR_FLAG"},
                               {0x8000, "FRUIO_REQ_WRITE_FLAG"},
                               {0x10000, "FRUIO_REQ_READ_FLAG"},
                               {0x20000, "FRUIO_REQ_ZERO_FLAG"},
                               {0x40000, "FRUIO_REQ_USER_OP_FLAG"},
                               {0x80000, "FRUIO_REQ_NO_REDIRECTION_FLAG"},
                               {0x100000, "FRUIO_REQ_XSUM_FLAG", kT64},
                               {0x200000, "FRUIO_REQ_PHY_DISK_OP_FLAG", kT64}};
// IORB flags: low bits 0x1 to 0x100, then 0x8000 and two DD_MS bits above the 16-bit mark.
const Name kIorbFlags[] = {{0x1, "IORB_HOST_XFER"},
                           {0x2, "IORB_CHECKSUM_ERROR_RECONSTRUCT"},
                           {0x4, "IORB_RESOURCES_PREALLOCATED"},
                           {0x8, "IORB_REQUEST_READY_NOTIFICATION"},
                           {0x10, "IORB_USE_BM"},
                           {0x20, "IORB_FORCE_UNIT_ACCESS"},
                           {0x40, "IORB_COPY_SG"},
                           {0x80, "IORB_STOP_SHUTDOWN"},
                           {0x100, "IORB_STOP_HOLD"},
                           {0x8000, "IORB_IS_EMBEDDED_STRUCT"},
                           {0x10000, "DD_MS_IORB_SINGLE_DISK_OP_FLAG"},
                           {0x20000, "DD_MS_IORB_USER_SPACE_ZERO_OP_FLAG"}};

// The DBO types !odbsddedata takes (first, last), wider than the named ones.
struct Range {
    // Both ends are inclusive, so {0x400015, 0x400015} admits just one type.
    std::uint32_t first, last;
    // An untagged range holds on every flavour.
    FlavourSet flavours = kAllFlavours;
};
// Gaps such as 0x20000E and 0x400003 to 0x400006 are refused, while 0x40000D is accepted without a
// name; of the names tagged kT64, only 0x200025, 0x400027, 0x400030 and 0x400031 fall in a range.
const Range kValidDboTypes[] = {{0x200000, 0x20000D}, {0x20000F, 0x200012}, {0x400000, 0x400002},
                                {0x400007, 0x40000A}, {0x40000C, 0x40000D}, {0x40000F, 0x400013},
                                {0x400015, 0x400015}, {0x400019, 0x400029}, {0x200025, 0x200025, kT64},
                                {0x400030, 0x400031, kT64}};

// The second platform's shorter set, each name padded to 27 characters; it takes exactly the named
// types.
const Name kSecondPlatformDboTypes[] = {
    {0x200000, "DD_MS_SYSCONFIG_TYPE       "}, {0x200001, "DD_MS_GLUT_TYPE            "},
    {0x200002, "DD_MS_FRU_TYPE             "}, {0x200003, "DD_MS_RAID_GROUP_TYPE      "},
    {0x200004, "DD_MS_SPA_ULOG_TYPE        "}, {0x200005, "DD_MS_SPB_ULOG_TYPE        "},
    {0x200006, "DD_MS_INIT_SPA_ULOG_TYPE   "}, {0x200007, "DD_MS_INIT_SPB_ULOG_TYPE   "},
    {0x200008, "DD_MS_VERIFY_RESULTS_TYPE  "}, {0x200009, "DD_MS_FRU_SIGNATURE_TYPE   "},
    {0x20000a, "DD_MS_CLEAN_DIRTY_TYPE     "}, {0x20000b, "DD_MS_L2_CLEAN_DIRTY_TYPE  "},
    {0x20000c, "DD_MS_EXPANSION_CHKPT_TYPE "}, {0x20000d, "DD_MS_HW_FRU_VERIFY_TYPE   "},
    {0x400000, "DD_MS_DISK_DIAGNOSTIC_TYPE "}, {0x400001, "DD_MS_BIOS_UCODE_TYPE      "},
    {0x400002, "DD_MS_PROM_UCODE_TYPE      "}, {0x400003, "DD_MS_KERNEL_SOFTWARE_TYPE "},
    {0x400004, "DD_MS_VOLUME_MNGR_TYPE     "}, {0x400005, "DD_MS_FSDB_TYPE            "},
    {0x400006, "DD_MS_COREDUMP_PART_TYPE   "}, {0x400007, "DD_MS_NT_BOOT_SPA_PRIM_TYPE"},
    {0x400008, "DD_MS_NT_BOOT_SPA_SEC_TYPE "}, {0x400009, "DD_MS_NT_BOOT_SPB_PRIM_TYPE"},
    {0x40000a, "DD_MS_NT_BOOT_SPB_SEC_TYPE "}, {0x40000b, "DD_MS_NT_DUMMY1_TYPE       "}};
// Two ranges that match the named types one for one: 0x200000 to 0x20000D and 0x400000 to
// 0x40000B.
const Range kSecondPlatformValidDboTypes[] = {{0x200000, 0x20000D}, {0x400000, 0x40000B}};

// The DBO type set of each platform, the first whose flavours hold the one in force.
struct DboTypeSet {
    // The flavours in which this set applies; the first matching entry of kDboTypeSets wins.
    FlavourSet flavours;
    std::span<const Name> names;
    // The ranges for odbs_valid_dbo_type, kept beside the names so that both come from one
    // platform.
    std::span<const Range> valid;
};
// The second platform's entry comes first; the general entry, with kAllFlavours, comes last as the
// catch-all.
const DboTypeSet kDboTypeSets[] = {{kSecondPlatform, kSecondPlatformDboTypes, kSecondPlatformValidDboTypes},
                                   {kAllFlavours, kDboTypes, kValidDboTypes}};

const DboTypeSet& dboTypes() {
    for (const DboTypeSet& set : kDboTypeSets)
        if (inFlavours(set.flavours))
            return set;
    // Reached only if no entry's flavours hold the one in force, and then falls back to the
    // general set.
    return kDboTypeSets[std::size(kDboTypeSets) - 1];
}

}  // namespace

// Each name function is a single nameOf lookup on its table with its own fallback text.
const char* odbs_state_name(std::uint32_t code) { return nameOf(kOdbsStates, code, kUnknownState); }
const char* odbs_fru_state_name(std::uint32_t code) { return nameOf(kFruStates, code, kUnknownState); }
const char* odbs_algorithm_name(std::uint32_t code) { return nameOf(kAlgorithms, code, "Unknown Algorithm"); }
const char* vd_request_status_name(std::uint32_t code) { return nameOf(kRequestStatus, code, kUnknownStatus); }
const char* ioreq_op_name(std::uint32_t code) { return nameOf(kIoReqOps, code, kUnknownOpcode); }
const char* subio_req_op_name(std::uint32_t code) { return nameOf(kSubIoReqOps, code, kUnknownOpcode); }
const char* fruio_req_op_name(std::uint32_t code) { return nameOf(kFruIoReqOps, code, kUnknownOpcode); }
const char* iorb_op_name(std::uint32_t code) { return nameOf(kIorbOps, code, kUnknownOpcode); }
const char* iorb_priority_name(std::uint32_t code) { return nameOf(kPriorities, code, "Unknown Priority"); }
const char* vd_status_name(std::uint32_t code) { return nameOf(kVdStatus, code, kUnknownStatus); }
// DBO type names come from the set that dboTypes() picks on each call, so the same code prints
// with the padding of the platform in force.
const char* dd_ms_type_name(std::uint32_t code) { return nameOf(dboTypes().names, code, "Unknown DBO Type"); }

// Flag names are looked up by bit value; the IORB table has its own fallback text.
const char* odbs_fru_flag_name(std::uint32_t bit) { return nameOf(kFruFlags, bit, kUnknownFlag); }
const char* ioreq_flag_name(std::uint32_t bit) { return nameOf(kIoReqFlags, bit, kUnknownFlag); }
const char* subio_req_flag_name(std::uint32_t bit) { return nameOf(kSubIoReqFlags, bit, kUnknownFlag); }
const char* fruio_req_flag_name(std::uint32_t bit) { return nameOf(kFruIoReqFlags, bit, kUnknownFlag); }
const char* odbs_iorb_flag_name(std::uint32_t bit) { return nameOf(kIorbFlags, bit, "Unknown IORB Flag"); }

// A type is valid when any range of the current platform holds it and that range's flavours
// include the one in force; for example, 0x200025 falls in a kT64 range, so it passes only on the
// 64-bit target.
bool odbs_valid_dbo_type(std::uint32_t type) {
    for (const Range& range : dboTypes().valid)
        if (type >= range.first && type <= range.last && inFlavours(range.flavours))
            return true;
    return false;
}

}  // namespace brendl
