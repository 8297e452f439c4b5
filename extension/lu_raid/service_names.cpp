/*
 * Turns the numeric codes of the rebuild, expansion, verify and log-RAID records into display
 * names. Most lookups go through nameOf over a NameRow table, each with its own fallback text. A
 * row with a third member, a flavour set, ties that name to those driver flavours only. LGQE minor
 * states instead use a plain array indexed from 1, with a file-local buffer for unknown values.
 * percent64 guards its zero divisor.
 */
#include "lu_raid/service_names.h"

#include "framework/flavour_sets.h"
#include "framework/names.h"
#include "framework/output.h"
#include "msfmt/msfmt.h"

namespace brendl {
namespace {

// The older drivers know the Hi-5 array and log and no RAID-6; of them only the older
// first-platform one names the Hi-5 types in the expansion view.
constexpr FlavourSet kBesideOlderSource = kAllFlavours & ~kOlderSourceLevel;
// Only flavour o1. kXdtsTypes uses it so that the two ZE5 expansion types get names on that driver
// alone.
constexpr FlavourSet kOlderFirst = flavourSet({Flavour::o1});
// The 64-bit-target driver has the ZE5 array but no RAID-6, and a checkpoint wait in its rebuilds.
constexpr FlavourSet kTarget64 = flavourSet({Flavour::t64});

// The fallback text shared by most lookups. lg_state_name, lg_peer_state_name and vpstat_type_text
// pass texts of their own instead.
constexpr const char* kUnknown = "UNKNOWN";

// The last two codes are the unsigned forms of -2 and -1. rb_state_name casts its signed message
// before the lookup, so -1 reads RB_STOPPED.
const NameRow kRbStates[] = {
    {1, "RB_COMPLETE"}, {2, "RB_PAUSED"}, {0xFFFFFFFE, "RB_DISK_DEAD"}, {0xFFFFFFFF, "RB_STOPPED"}};
const NameRow kRbOps[] = {
    {1, "RB_OP_REBUILD"}, {2, "RB_OP_EQUALIZE"}, {3, "RB_OP_PROACTIVE_COPY"}, {4, "RB_OP_INVALID"}};
// Each type is one bit. RAID-6 is named only at the newer source level. The ZE5 array is named at
// the older level and on the 64-bit target, and the ZE5 log only at the older level.
const NameRow kRbteTypes[] = {
    {0x1000, "LU_RAID5_DISK_ARRAY"}, {0x2000, "LU_DISK"},          {0x8000, "LU_STRIPED_DISK"},
    {0x10000, "LU_DISK_MIRROR"},     {0x20000, "LU_HOT_SPARE"},    {0x80000, "LU_RAID10_DISK_ARRAY"},
    {0x100000, "LU_FAST_RAID3_ARRAY"}, {0x800000, "LU_RAID6_DISK_ARRAY", kNewerSourceLevel},
    {0x200000, "LU_ZE5_DISK_ARRAY", kOlderSourceLevel | kTarget64}, {0x400000, "LU_ZE5_LOG", kOlderSourceLevel},
};
// State 7 has a name only for the t64 flavour, so on other drivers it reads "UNKNOWN".
const NameRow kRbThreadStates[] = {
    {0, "RB_IDLE"},           {1, "RB_SLEEPING"},         {2, "RB_WAITING_IO"},
    {3, "RB_PAUSING"},        {4, "RB_WAITING_TO_DIE"},   {5, "RB_WAITING_TO_PAUSE"},
    {6, "RB_RESUME_IO"},      {7, "RB_WAITING_CHECKPOINT", kTarget64},
};
// The verify views' RAID type column; the older drivers have no RAID-6.
const NameRow kVerifyTypeTexts[] = {
    {0x1000, " RAID-5 "},  {0x2000, "Ind-Disk"},  {0x8000, " RAID-0 "},   {0x10000, " RAID-1 "},
    {0x20000, "HotSpare"}, {0x80000, " RAID-10"}, {0x100000, " RAID-3 "}, {0x200000, "  Hi-5  "},
    {0x400000, "  Log   "}, {0x800000, " RAID-6 ", kBesideOlderSource},
};
// Codes 10 and 12 have no row, so they fall back to "UNKNOWN".
const NameRow kXdStates[] = {
    {1, "XD_STARTED"},          {2, "XD_WAITING_BUFFER"},     {3, "XD_LOCK_STARTED"},
    {4, "XD_READ_STARTED"},     {5, "XD_WRITE_STARTED"},      {6, "XD_CHECKPOINT_STARTED"},
    {7, "XD_EXPANSION_HALTED"}, {8, "XD_RESTART_HALT"},       {9, "XD_RESTART_SHUTDOWN"},
    {11, "XD_FINISHED"},        {13, "XD_CHECKPOINT_BUSY"},   {14, "XD_SLEEPING"},
    {15, "XD_WAIT_UNIT_STABLE"}, {16, "XD_CHKPT_SUCCESS"},    {17, "XD_CHKPT_FAILED"},
    {18, "XD_VERIFY_STARTED"},
};
// Unlike kRbteTypes, there is no hot-spare row here, so 0x20000 reads "UNKNOWN" in the expansion
// view.
const NameRow kXdtsTypes[] = {
    {0x1000, "LU_RAID5_DISK_ARRAY"}, {0x2000, "LU_DISK"},      {0x8000, "LU_STRIPED_DISK"},
    {0x10000, "LU_DISK_MIRROR"},     {0x80000, "LU_RAID10_DISK_ARRAY"}, {0x100000, "LU_FAST_RAID3_ARRAY"},
    {0x200000, "LU_ZE5_DISK_ARRAY", kOlderFirst}, {0x400000, "LU_ZE5_LOG", kOlderFirst},
};
// Codes 4 and 10 both read LG_FROZEN. An unlisted code such as 7 reads "STATE ERROR" through
// lg_state_name.
const NameRow kLgStates[] = {
    {0, "LG_POWERUP"}, {1, "LG_INITING"},  {2, "LG_ENABLED"},        {3, "LG_QUIESCING"},
    {4, "LG_FROZEN"},  {5, "LG_DISABLED"}, {6, "LG_NON_FUNCTIONAL"}, {10, "LG_FROZEN"},
};
const NameRow kLgPeerStates[] = {{1, "ALIVE"}, {2, "TRANSIENT"}, {3, "DEAD"}};
const NameRow kLgResourceStates[] = {{0, "ALLOCATED"}, {1, "NOT ALLOCATED"}, {2, "NOT AVAILABLE"}};
// Type 0 and anything above 14 read "UNKNOWN".
const NameRow kLgqeTypes[] = {
    {1, "Write-Segment"}, {2, "Wr-in-place"},     {3, "Read"},          {4, "Subrequest"},
    {5, "Cleaning"},      {6, "Migration"},       {7, "Write-Thru"},    {8, "Expansion"},
    {9, "Balance Request"}, {10, "Balance Target"}, {11, "Corrupt CRC"}, {12, "Corrupt CRC subrequest"},
    {13, "Master Reb/Ver/Eq"}, {14, "Slave Reb/Ver/Eq"},
};
// Minor states 1-46, in order.
const char* const kLgqeMinorStates[] = {
    "LG_LGQE_UNAVAILABLE",
    "LG_LGQE_BUSY",
    "LG_LGQE_NOT_BUSY",
    "LG_LGQE_OPERATION_ABORTING",
    "LG_LGQE_WAITING_FOR_SGL",
    "LG_LGQE_WAITING_FOR_SGL_MAX",
    "LG_LGQE_WAITING_FOR_SGL_INT1",
    "LG_LGQE_WAITING_FOR_SGL_INT2",
    "LG_LGQE_WAITING_FOR_MAP_ELEM",
    "LG_LGQE_WAITING_FOR_CMI_ACK",
    "LG_LGQE_WAITING_FOR_WRITE_THRU",
    "LG_LGQE_WAITING_FOR_SEGMENT_WRITE",
    "LG_LGQE_WAITING_FOR_NEXT_DRIVER",
    "LG_LGQE_WAITING_FOR_SEGMENT_LOCKS",
    "LG_LGQE_WAITING_FOR_CLEAN_DIRTY",
    "LG_LGQE_WAITING_FOR_PEER_MSG_RESOURCES",
    "LG_LGQE_WAITING_FOR_PEER_MESSAGE",
    "LG_LGQE_WAITING_FOR_BM_BUFFER",
    "LG_LGQE_WAITING_FOR_REB_VER_ACK",
    "LG_LGQE_WAITING_FOR_SLAVE_REB_VER_ACK",
    "LG_LGQE_WAITING_FOR_LGRAID_READY",
    "LG_LGQE_WAITING_FOR_CORRUPT_CRC",
    "LG_LGQE_NEW",
    "LG_LGQE_WAITING_FOR_LGQE",
    "LG_LGQE_ERROR_ENCOUNTERED",
    "LG_LGQE_WAITING_FOR_READ_COMPLETION",
    "LG_LGQE_READ_COMPLETED",
    "LG_LGQE_WAITING_FOR_FED_XFER_START",
    "LG_LGQE_WAITING_FOR_FED_XFER_COMPLETION",
    "LG_LGQE_GET_NEW_SUBREQ_LGQE",
    "LG_LGQE_ALL_SUBREQS_GENERATED",
    "LG_LGQE_WAITING_FOR_MCB",
    "LG_LGQE_REQUEST_COMPLETED",
    "LG_LGQE_MAP_LOOKUP",
    "LG_LGQE_SUBREQ_ALLOC_BUFFER",
    "LG_LGQE_SUBREQ_ALLOC_SGL",
    "LG_LGQE_ISSUE_IORB",
    "LG_LGQE_ERR_WAITING_FOR_FED_NOTIFICATION",
    "LG_LGQE_EXPANSION_WAITING_FOR_START_CMI_ACK",
    "LG_LGQE_EXPANSION_WAITING_FOR_TARGET_FREE_MEM_ACK",
    "LG_LGQE_EXPANSION_WAITING_FOR_CMI_ACK",
    "LG_LGQE_EXPANSION_WAITING_FOR_ALLOCATE_MEM_CMI_ACK",
    "LG_LGQE_EXPANSION_TARGET_FLUSH_COMPLETE",
    "LG_LGQE_EXPANSION_WAITING_FOR_ABORT_CMI_ACK",
    "LG_LGQE_EXPANSION_WAITING_FOR_LUN_ASSIGNS",
    "LG_LGQE_WAITING_FOR_BAL_RES_ACK",
};
// The element count, 46. lgqe_minor_state_name uses it as the highest state it can name.
constexpr std::uint32_t kLgqeMinorStateCount = sizeof kLgqeMinorStates / sizeof kLgqeMinorStates[0];

// Holds the text for any unnamed minor state, kLgqeMinorStateRoom bytes long. Callers get a
// pointer into it rather than a copy.
char unknownMinorState[kLgqeMinorStateRoom];

}  // namespace

const char* rb_thread_state_name(std::uint32_t state) { return nameOf(kRbThreadStates, state, kUnknown); }
// The cast keeps the bit pattern, so a message of -2 matches 0xFFFFFFFE and reads RB_DISK_DEAD.
const char* rb_state_name(std::int32_t message) { return nameOf(kRbStates, static_cast<std::uint32_t>(message), kUnknown); }
const char* rb_op_name(std::uint32_t operation) { return nameOf(kRbOps, operation, kUnknown); }
const char* rbte_lu_type_name(std::uint32_t type) { return nameOf(kRbteTypes, type, kUnknown); }
const char* xd_state_name(std::uint32_t state) { return nameOf(kXdStates, state, kUnknown); }
const char* xdts_lu_type_name(std::uint32_t type) { return nameOf(kXdtsTypes, type, kUnknown); }
const char* lg_state_name(std::uint32_t state) { return nameOf(kLgStates, state, "STATE ERROR"); }
const char* lg_peer_state_name(std::uint32_t state) { return nameOf(kLgPeerStates, state, "UNKNOWN STATE"); }
const char* lg_resource_state_name(std::uint32_t state) { return nameOf(kLgResourceStates, state, kUnknown); }
// Any nonzero value reads OPEN, not just 1.
const char* lg_channel_name(std::uint32_t open) { return open != 0 ? "OPEN" : "CLOSED"; }
const char* lgqe_type_name(std::uint32_t type) { return nameOf(kLgqeTypes, type, kUnknown); }

// States are 1-based: state 1 reads index 0, and state 46 reads the last entry. State 0 and
// anything above 46 take the formatted path.
const char* lgqe_minor_state_name(std::uint32_t state) {
    if (state >= 1 && state <= kLgqeMinorStateCount)
        return kLgqeMinorStates[state - 1];
    // The text includes a trailing newline. For state 47 it is "UNKNOWN MINOR STATE: 47" followed
    // by a newline. The write is bounded by the buffer's size.
    msfmt::format(unknownMinorState, sizeof unknownMinorState, "UNKNOWN MINOR STATE: %d\n", state);
    return unknownMinorState;
}

// Only region 0 is the cleaner path; every other value reads "IO Path".
const char* lgqe_region_name(std::uint32_t region) { return region == 0 ? "Cleaner Path" : "IO Path"; }

// The fallback is also eight characters wide, so the column stays aligned. RAID-6 is named only
// outside the older source level.
const char* vpstat_type_text(std::uint32_t type) { return nameOf(kVerifyTypeTexts, type, "BAD TYPE"); }

// The result truncates toward zero. For example, part 3 of whole 8 gives 300 / 8 = 37.
std::uint32_t percent64(std::uint64_t part, std::uint64_t whole) {
    // A zero whole always returns 0. The message is printed only when part is nonzero, so 0 of 0
    // is silent.
    if (whole == 0) {
        if (part != 0)
            out("Divide by zero error");
        return 0;
    }
    return static_cast<std::uint32_t>(part * 100 / whole);
}

}  // namespace brendl
