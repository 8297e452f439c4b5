/*
 * Name tables that map unit, drive and RAID-group values and flag bits to constant texts, each
 * looked up by nameOf with its own fallback text. A row tagged with a flavour set names its value
 * only in those flavours. Two rows with complementary sets therefore give one bit a different name
 * per flavour, as 0x800000 and 0x2000000 of the unit flags do. lu_bv_needed_name is the one
 * decoder that reads a whole flags word rather than one value.
 */
#include "lu_raid/lu_names.h"

#include "framework/flavour_sets.h"
#include "framework/names.h"

namespace brendl {
namespace {

// The rows that only the newest first-platform driver (and the 64-bit target's) has, those that
// the older source level lacks, and those that the second platform lacks.
constexpr FlavourSet kBesideEitherSwitch = kAllFlavours & ~kEitherSwitch;
constexpr FlavourSet kBesideOlderSource = kAllFlavours & ~kOlderSourceLevel;
constexpr FlavourSet kBesideSecondPlatform = kAllFlavours & ~kSecondPlatform;

// Dense table: each value from 0 to 20 has one row, so any state above 20 gets the fallback text.
const NameRow kLuStates[] = {
    {0, "LU_UNBOUND"},
    {1, "LU_BIND"},
    {2, "LU_BROKEN"},
    {3, "LU_READY"},
    {4, "LU_ASSIGN"},
    {5, "LU_ENABLED"},
    {6, "LU_DEGRADED"},
    {7, "LU_SHUTDOWN_FAIL"},
    {8, "LU_SHUTDOWN_TRESPASS"},
    {9, "LU_SHUTDOWN_UNBIND"},
    {10, "LU_SHUTDOWN_INTERNAL_ASSIGN"},
    {11, "LU_UNBIND"},
    {12, "LU_PEER_BIND"},
    {13, "LU_PEER_ASSIGN"},
    {14, "LU_PEER_ENABLED"},
    {15, "LU_PEER_DEGRADED"},
    {16, "LU_PEER_SHUTDOWN_FAIL"},
    {17, "LU_PEER_SHUTDOWN_TRESPASS"},
    {18, "LU_PEER_SHUTDOWN_UNBIND"},
    {19, "LU_PEER_SHUTDOWN_INTERNAL_ASSIGN"},
    {20, "LU_PEER_UNBIND"},
};

// Keys are single type bits. RAID-6's 0x800000 is named everywhere except the older source level.
const NameRow kLuTypes[] = {
    {0x1000, "LU_RAID5_DISK_ARRAY"},  {0x2000, "LU_DISK"},
    {0x8000, "LU_STRIPED_DISK"},      {0x10000, "LU_DISK_MIRROR"},
    {0x20000, "LU_HOT_SPARE"},        {0x80000, "LU_RAID10_DISK_ARRAY"},
    {0x100000, "LU_FAST_RAID3_ARRAY"}, {0x200000, "LU_ZE5_DISK_ARRAY"},
    {0x400000, "LU_ZE5_LOG"},         {0x800000, "LU_RAID6_DISK_ARRAY", kBesideOlderSource},
};

// Bits of the unit's status word. No row exists for bits above 0x8.
const NameRow kLuStatusFlags[] = {
    {0x1, "LU_BOUND_BY_EVEN_CONTROLLER"},
    {0x2, "LU_BOUND_BY_ODD_CONTROLLER"},
    {0x4, "LU_PEER_BIND_NO_CM_ELEMENT"},
    {0x8, "LU_UNBINDING_QUEUED"},
};

// Bits 0x20, 0x400, 0x4000 and 0x4000000 have no row and get "Unknown flag". The either-switch
// flavours name 0x800000 and 0x2000000 with their own rows. They alone name 0x8000000, and they
// give 0x1000 no name.
const NameRow kLuFlags[] = {
    {0x1, "BV_NONE"},
    {0x2, "BV_BACKGROUND"},
    {0x4, "LU_WAIT_SNIFF_CMPLT"},
    {0x8, "CA_INVALIDATED_UNIT"},
    {0x10, "LU_SFE_SHUTDOWN_DONE"},
    {0x40, "VP_SNIFFING_ENABLED"},
    {0x80, "LU_USER_ABORT_BIND"},
    {0x100, "LU_NO_BG_VERIFY_ON_BIND"},
    {0x200, "LU_ASSIGN_QUEUED"},
    {0x800, "LU_VERIFY_STOPPING"},
    {0x1000, "BV_READ_ONLY", kBesideEitherSwitch},
    {0x2000, "LU_SWAP_BEGUN"},
    {0x8000, "LU_UNIT_WRITTEN"},
    {0x10000, "LU_UNIT_MAYBE_DIRTY_PEER"},
    {0x20000, "LU_UNIT_L2_MAYBE_DIRTY_PEER"},
    {0x40000, "LU_EXPANDING"},
    {0x80000, "LU_DISABLED"},
    {0x100000, "LU_RESERVED"},
    {0x200000, "LU_CHANGING_BIND_PARAMS"},
    {0x400000, "LU_DUAL_ASSIGNABLE"},
    {0x800000, "LU_HOST_UNBIND_IN_PROGRESS", kBesideEitherSwitch},
    {0x800000, "LU_UNBIND_IS_PENDING", kEitherSwitch},
    {0x1000000, "LU_FRESHLY_BOUND_FLAG"},
    {0x2000000, "LU_UNBINDING_DB_UPDATE", kBesideEitherSwitch},
    {0x2000000, "LU_UNBINDING", kEitherSwitch},
    {0x8000000, "LU_PEER_UNBINDING", kEitherSwitch},
    {0x10000000, "LU_PEER_ASSIGNING"},
    {0x20000000, "LU_ZERO_ON_DEMAND"},
    {0x40000000, "LU_CHANGE_ZERO_RATE"},
    {0x80000000, "LU_ZERO_FILL_OP"},
};

// The last three bits are named everywhere except the second platform, where they fall to the
// fallback text.
const NameRow kLuCacheFlags[] = {
    {0x1, "LU_READ_CACHE_ENABLED"},  {0x2, "LU_WRITE_CACHE_ENABLED"},  {0x4, "LU_CONSTANT_PREFETCH"},
    {0x8, "LU_MULTIPLICATIVE_PREFETCH"}, {0x10, "LU_ZE5_LOG_ENABLED"},
    {0x20, "LU_ALWAYS_PREFETCH", kBesideSecondPlatform}, {0x40, "LU_READ_ENTIRE_PAGE", kBesideSecondPlatform},
    {0x80, "LU_ELEMENT_CUTOFF", kBesideSecondPlatform},
};

// Flags of a unit's per-drive position record. 0x2 and 0x8 have no row.
const NameRow kFruPartitionFlags[] = {
    {0x1, "NEEDS_REBUILD"},          {0x4, "FRU_REBUILD_HALTED"},
    {0x10, "WAIT_FRU_NEEDS_REBUILD"}, {0x20, "PEER_MARKED_NEEDS_RBLD"},
    {0x40, "WAIT_PEER_FRU_NEEDS_REBUILD"}, {0x80, "FRU_ZEROING"},
    {0x100, "EXPANDING"},            {0x200, "FRU_BLOCK_CONTINUE"},
    {0x400, "FRU_SIGNATURE_OK"},
};

// Value 0 has its own row, so an all-clear state word reads RG_INVALID instead of the fallback.
const NameRow kRgStateFlags[] = {
    {0, "RG_INVALID"}, {0x1, "RG_EXPLICIT_REMOVAL"}, {0x2, "RG_VALID"},
    {0x4, "RG_EXPANDING"}, {0x8, "RG_DEFRAGMENTING"}, {0x20, "RG_BUSY"},
};

// As with the state flags, 0 is named: RG_NOT_VERIFYING.
const NameRow kRgVpFlags[] = {
    {0, "RG_NOT_VERIFYING"},
    {0x1, "RG_BACKGROUND_VERIFY"},
    {0x2, "RG_SNIFF_VERIFY"},
    {0x4, "RG_PEER_VERIFY"},
    {0x8, "RG_PEER_BV"},
    {0x10, "RG_VERIFY_QUEUED"},
    {0x20, "RG_PEER_VERIFY_QUEUED"},
    {0x40, "RG_VERIFY_NEW_REQ"},
    {0x80, "RG_BACKGROUND_VERIFY_CHECK"},
    {0x100, "RG_SNIFF_VERIFY_CHECK"},
    {0x200, "RG_BACKGROUND_VERIFY_HALTED"},
    {0x400, "RG_SNIFF_VERIFY_HALTED"},
};

// 0x200 has no row.
const NameRow kRgStatusFlags[] = {
    {0x1, "RG_EXPANSION_HALTED"},  {0x2, "RG_EXPANSION_XL_FLAG"},   {0x4, "RG_EXPANSION_ZEROING"},
    {0x8, "RG_EXPANSION_XL_ZEROING"}, {0x10, "RG_BUSY_CONTROL_ODD"}, {0x20, "RG_FULLY_BOUND"},
    {0x40, "RG_SHUTDOWN"},         {0x80, "RG_SUPPORT_DB_LOCKING"}, {0x100, "RG_BGZERO_HALTED"},
    {0x400, "RG_BG_SVC_HALTING"},
};

// Attribute bits of a RAID group.
const NameRow kRgAttributes[] = {
    {0x1, "RG_SYSTEM"}, {0x2, "RG_USER"}, {0x4, "RG_SATA"}, {0x8, "RG_FIBRE_CHANNEL"}, {0x10, "RG_SATA_IVREL"},
};

// Sparing kinds 0 to 2. Kind 2 is the proactive kind that lu_records tests as kProactiveSparing.
const NameRow kHotFruTypes[] = {{0, "FRU_NO_SPARE"}, {1, "FRU_HOT_SPARING"}, {2, "FRU_PROACTIVE_SPARING"}};

}  // namespace

// These one-line decoders differ only in table and fallback text. lu_status_flag_name and
// rg_status_flag_name share the same fallback text, so output does not tell them apart.
const char* lu_state_name(std::uint32_t state) { return nameOf(kLuStates, state, "Unknown LU state"); }
const char* lu_type_name(std::uint32_t type) { return nameOf(kLuTypes, type, "Unknown LU type"); }
const char* lu_status_flag_name(std::uint32_t bit) { return nameOf(kLuStatusFlags, bit, "Unknown status flag"); }
const char* lu_flag_name(std::uint32_t bit) { return nameOf(kLuFlags, bit, "Unknown flag"); }
const char* lu_cache_flag_name(std::uint32_t bit) { return nameOf(kLuCacheFlags, bit, "Unknown Cache Config flag"); }

// Bits are tested in a fixed order, and 0x1 wins over the others. For example, 0x1003 gives
// BV_NONE. 0x1000 alone gives "Unknown BV needed" because 0x2 is clear. 0x1002 gives BV_READ_ONLY
// only where the current flavour is outside kEitherSwitch, and BV_BACKGROUND elsewhere.
const char* lu_bv_needed_name(std::uint32_t flags) {
    if (flags & 0x1)
        return "BV_NONE";
    if (!(flags & 0x2))
        return "Unknown BV needed";
    // The older and the second-platform drivers have no read-only background verify.
    return (flags & 0x1000) && inFlavours(kBesideEitherSwitch) ? "BV_READ_ONLY" : "BV_BACKGROUND";
}

// The table keys are the position record's flag bits.
const char* fru_partition_flag_name(std::uint32_t bit) {
    return nameOf(kFruPartitionFlags, bit, "Unknown FRU PARTITION flag");
}
const char* rg_state_flag_name(std::uint32_t bit) { return nameOf(kRgStateFlags, bit, "Unknown state flag"); }
const char* rg_vp_flag_name(std::uint32_t bit) { return nameOf(kRgVpFlags, bit, "Unknown VP flag"); }
const char* rg_status_flag_name(std::uint32_t bit) { return nameOf(kRgStatusFlags, bit, "Unknown status flag"); }
const char* rg_attribute_name(std::uint32_t bit) { return nameOf(kRgAttributes, bit, "Unknown RG attribute type"); }
// The catch-all text is the driver's own spelling.
const char* hot_fru_type_name(std::uint32_t type) { return nameOf(kHotFruTypes, type, "Unknow hot fru type"); }

}  // namespace brendl
