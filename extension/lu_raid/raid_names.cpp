/*
 * Holds the fixed name tables that turn RAID-group, LUN and XOR driver codes and bit masks into
 * printable text, along with the small lookups over them. Dense code ranges are plain arrays read
 * through entry, which returns a fallback past the end of the array. Sparse or flavour-dependent
 * codes are CodeName rows searched by codeName, which skips any row whose flavour set excludes the
 * current target. Where the drivers differ in layout, a second table exists, and each accessor
 * picks one through inFlavours at call time.
 */
#include "lu_raid/raid_names.h"

#include "framework/flavour_sets.h"
#include "framework/profile.h"

#include <cstring>

namespace brendl::raid {
namespace {

// The position of each name is its algorithm code, so inserting or removing an entry renumbers
// every later code; algorithm_name returns null past the end.
const char* const kAlgorithms[] = {
    "rg_no_alg", "smrd", "read", "468", "mr3", "spec_mr3", "dwr", "dwr_bkfill", "b468->dwr", "bmr3->mr3", "drd",
    "exp_wr", "sdrd", "vr", "rb", "rb_rd", "rb_shed", "rb_buffer", "rvr_read", "rvr_468", "rvr_mr3", "c_crc",
    "r0_rd", "r0_wr", "r0_vr", "r0_crc", "mirror_rd", "mirror_wr", "mirror_vr", "mirror_crc", "mirror_rb",
    "mirror_rd_vr", "pass_thru", "equalize", "r5 eqz vr", "mirror eqz", "mirror eqz vr", "r5 rd remap",
    "mirror rd remap", "r0 rd remap", "r5 remap rvr", "mirror remap rvr", "mirror vr blocks", "rg_zero",
    "rg_sniff_vr", "r5_deg_mr3", "r5_deg_468", "r5_deg_vr", "r5_drd_vr", "rg_drop", "rg_promote", "rg_wait_lock",
    "rg_siots", "failed iots", "failed siots", "aborted iots", "aborted siots", "dropped iots", "dropped siots",
    "brd", "b468", "bmr3", "bdrd", "bsdrd", "468 -> dwr", "mr3 -> dwr", "rd -> drd", "smrd -> drd", "brd -> drd",
    "busies", "fed busy", "found shed",
};

// The older RAID driver's: no degraded-mode algorithms, and the bandwidth and queue statistics.
const char* const kOlderAlgorithms[] = {
    "rg_no_alg", "smrd", "read", "468", "mr3", "spec_mr3", "dwr", "dwr_bkfill", "b468->dwr", "bmr3->mr3", "drd",
    "exp_wr", "sdrd", "vr", "rb", "rb_rd", "rb_shed", "rb_buffer", "rvr_read", "rvr_468", "rvr_mr3", "c_crc",
    "r0_rd", "r0_wr", "r0_vr", "r0_crc", "mirror_rd", "mirror_wr", "mirror_vr", "mirror_crc", "mirror_rb",
    "mirror_rd_vr", "pass_thru", "equalize", "r5 eqz vr", "mirror eqz", "mirror eqz vr", "r5 rd remap",
    "mirror rd remap", "r0 rd remap", "r5 remap rvr", "mirror remap rvr", "mirror vr blocks", "rg_zero",
    "rg_sniff_vr", "rg_drop", "rg_promote", "rg_wait_lock", "rg_min_bw", "rg_siots", "max_siots", "avg_siots",
    "max_active", "avg_active", "max_wait", "avg_wait", "failed iots", "failed siots", "aborted iots",
    "aborted siots", "dropped iots", "dropped siots", "brd", "b468", "bmr3", "bdrd", "bsdrd", "468 -> dwr",
    "mr3 -> dwr", "rd -> drd", "smrd -> drd", "brd -> drd", "busies", "fed busy", "xor busy", "found shed",
};

// The 64-bit target's driver names six more SIOTS flags.
constexpr FlavourSet kSixtyFour = flavourBit(Flavour::t64);

// Each row is a bit mask whose text already carries its line end; rows tagged kSixtyFour apply
// only when the 64-bit flavour is current, the rest on every flavour.
const MaskLine kSiotsFlags[] = {
    {0x1, "RSUB_NOT_EXPANDED\n"},
    {0x2, "RSUB_WAIT_LOCK\n"},
    {0x4, "RSUB_WAS_DELAYED\n"},
    {0x8, "RSUB_WAIT_UPGRADE\n"},
    {0x10, "RSUB_NO_FED_CRC\n"},
    {0x20, "RSUB_WAIT_FED\n"},
    {0x40, "RSUB_FED_DONE\n"},
    {0x80, "RSUB_NO_CRC\n"},
    {0x100, "RSUB_FED_QUEUED\n"},
    {0x200, "RSUB_ERROR_PENDING\n"},
    {0x400, "RSUB_DEGRADED\n"},
    {0x800, "RSUB_SINGLE_STRIP_MODE\n"},
    {0x1000, "RSUB_SHED_FULL\n"},
    {0x2000, "RSUB_WAITING_SHUTDOWN_CONTINUE\n"},
    {0x4000, "RSUB_RECEIVED_CONTINUE\n"},
    {0x8000, "RSUB_SINGLE_BLOCK_MODE\n"},
    {0x10000, "RSUB_SINGLE_ERROR_RECOVERY\n", false, kSixtyFour},
    {0x20000, "RSUB_SENT_REMAP\n", false, kSixtyFour},
    {0x40000, "RSUB_ERROR_INJECTED\n"},
    {0x80000, "RSUB_NOT_CHECKED_IN\n"},
    {0x100000, "RSUB_WAITING_REBUILD_LOGGER\n", false, kSixtyFour},
    {0x200000, "RSUB_REBUILD_LOG_REQ_OUTSTANDING\n", false, kSixtyFour},
    {0x400000, "RSUB_REBUILD_LOG_CLEAN\n", false, kSixtyFour},
    {0x800000, "RSUB_PROACTIVE_SPARING\n", false, kSixtyFour},
    {0x1000000, "RSUB_DEFINE_NEXT_FLAG_HERE\n"},
};

const MaskLine kFrutsFlags[] = {
    {0x1, "RG_FRUTS_OPTIMIZE\n"},    {0x2, "RG_FRUTS_FINISH_OPTIMIZE\n"}, {0x4, "RG_FRUTS_STRIPED_MIRROR\n"},
    {0x8, "RG_FRUTS_FLAG3\n"},       {0x10, "RG_FRUTS_BUSY_SWAP\n"},
};

// No row names bit 0x100, so that bit gives no line when set.
const MaskLine kIotsFlags[] = {
    {0x1, "RIOTS_RD_ERROR\n"},          {0x2, "RIOTS_GENERATING\n"},     {0x4, "RIOTS_STATUS_SENT\n"},
    {0x8, "RIOTS_STARVED\n"},           {0x10, "RIOTS_LOCK_GRANTED\n"},  {0x20, "RIOTS_WAIT_LOCK\n"},
    {0x40, "RIOTS_GENERATE_DONE\n"},    {0x80, "RIOTS_ABORT\n"},         {0x200, "RIOTS_GENERATE_COUNT_SET\n"},
};

// Several masks here span more than one bit: without whole, any one matching bit selects the line,
// while the final row, marked whole, needs all of its bits set.
const MaskLine kCommonKinds[] = {
    {0x80000000, "RAID_TYPE_IOTS\n"},     {0x40000000, "RAID_TYPE_SIOTS\n"},
    {0x10000000, "RAID_TYPE_FED_TS\n"},   {0x8000000, "RAID_TYPE_CX_TS\n"},
    {0x4000000, "RAID_TYPE_NEST_SIOTS\n"}, {0x2000000, "RAID_TYPE_VR_TS\n"},
    {0x1000000, "RAID_TYPE_LUN_TS\n"},    {0xFE800000, "RAID_STRUCT_TYPE_MASK\n"},
    {0x3C800000, "RAID_SIOTS_NEST_MASK\n", true},
};

const MaskLine kCommonLow[] = {
    {0x1, "RAID_REQ_STARTED\n"},
    {0x2, "RAID_REQ_BUSIED\n"},
    {0x4, "RAID_EMBED_ALLOC\n"},
    {0x8, "RAID_CALLING_BM\n"},
};

const MaskLine kDbFlags[] = {
    {0x1, "RG_DRIVER_GROUP_SHUTDOWN\n"},
    {0x2, "RG_DRIVER_GROUP_CM_SHUTDOWN\n"},
    {0x4, "RG_DRIVER_WAITING_SHUTDOWN_CONTINUE\n"},
};

const MaskLine kGbLockFlags[] = {
    {0x1, "RG_DRIVER_START_LOCK\n"},
    {0x2, "RG_DRIVER_INTERRUPT_LOCK\n"},
    {0x4, "RG_DRIVER_NOTIFY_LOCK\n"},
};

const char* const kVrFlags[] = {
    "VR_UNEXPECTED_CRC", "VR_COH", "VR_TS", "VR_WS", "VR_SS", "VR_RAID_CRC", "VR_TRASKE_CRC", "VR_DH_CRC",
    "VR_MEDIA_CRC", "VR_CORRUPT_CRC", "VR_MAX_FLAG",
};

// The trailing null marks bit 6 as unnamed rather than ending the table; it still counts as the
// seventh entry of the span.
const char* const kDbAttributes[] = {
    "RG_MIRROR_ATTRIBUTE",     "RG_STRIPED_MIRROR_ATTRIBUTE", "RG_BANDWIDTH_ATTRIBUTE", "RG_LOCK_ATTRIBUTE",
    "RG_SCHEDULE_ATTRIBUTE",   "RG_PROACTIVE_ATTRIBUTE",      nullptr,
};

// One entry per bit of the IORB flag word, 32 in all; the filler strings keep later names on their
// bits, so dropping one would shift every flag above it.
const char* const kIorbFlags[] = {
    "IORB_HOST_XFER", "IORB_CHECKSUM_ERROR_RECONSTRUCT", "IORB_RESOURCES_PREALLOCATED",
    "IORB_REQUEST_READY_NOTIFICATION", "IORB_USE_BM", "IORB_FORCE_UNIT_ACCESS", "IORB_COPY_SG",
    "IORB_STOP_SHUTDOWN", "IORB_STOP_HOLD", "IORB_INTERNAL_HOST_XFER(raid) IORB_TRASKE_DOWNLOAD(dh)",
    "UNKOWN_FLAG", "UNKOWN_FLAG", "UNKOWN_FLAG", "UNKOWN_FLAG", "IORB_L2_OPERATION", "IORB_IS_EMBEDDED_STRUCT",
    "UNKOWN_FLAG", "UNKOWN_FLAG", "UNKOWN_FLAG", "UNKOWN_FLAG", "RAID_NO_REDIRECT", "UNKOWN_FLAG",
    "RAID_READ_ONLY_BV", "UNKOWN_FLAG", "RAID_VAULT_IO", "RAID_PASS_THRU", "RAID_ALIGNED_MR3", "RAID_GENERATE_IOS",
    "UNKNOWN_FLAG", "RAID_LOCK_OBTAINED", "RAID_VERIFY_AFTER_READ", "RAID_BACKFILL",
};

// The older and second-platform drivers have no read-only background verify: bit 22 is a filler.
const char* const kIorbFlagsWithoutReadOnlyBv[] = {
    "IORB_HOST_XFER", "IORB_CHECKSUM_ERROR_RECONSTRUCT", "IORB_RESOURCES_PREALLOCATED",
    "IORB_REQUEST_READY_NOTIFICATION", "IORB_USE_BM", "IORB_FORCE_UNIT_ACCESS", "IORB_COPY_SG",
    "IORB_STOP_SHUTDOWN", "IORB_STOP_HOLD", "IORB_INTERNAL_HOST_XFER(raid) IORB_TRASKE_DOWNLOAD(dh)",
    "UNKOWN_FLAG", "UNKOWN_FLAG", "UNKOWN_FLAG", "UNKOWN_FLAG", "IORB_L2_OPERATION", "IORB_IS_EMBEDDED_STRUCT",
    "UNKOWN_FLAG", "UNKOWN_FLAG", "UNKOWN_FLAG", "UNKOWN_FLAG", "RAID_NO_REDIRECT", "UNKOWN_FLAG",
    "UNKOWN_FLAG", "UNKOWN_FLAG", "RAID_VAULT_IO", "RAID_PASS_THRU", "RAID_ALIGNED_MR3", "RAID_GENERATE_IOS",
    "UNKNOWN_FLAG", "RAID_LOCK_OBTAINED", "RAID_VERIFY_AFTER_READ", "RAID_BACKFILL",
};

// Indexed by RGDB unit type: type 5 is RG_DISK here but falls past the older five-entry table and
// becomes UNKNOWN there.
const char* const kRgTypes[] = {"RG_LU", "RG_RAID0", "RG_RAID5", "RG_RAID6", "RG_MIRROR", "RG_DISK"};
// The older driver has no RAID-6 group: mirror and disk are one lower.
const char* const kOlderRgTypes[] = {"RG_LU", "RG_RAID0", "RG_RAID5", "RG_MIRROR", "RG_DISK"};

// Sized to 32 so every bit has a slot; only bits 0 and 1 are named, and the remaining slots are
// value-initialised to null, so those bits are unnamed.
const char* const kRgdbFlags[32] = {"RG_DRIVER_GROUP_SHUTDOWN", "RG_DRIVER_WAITING_SHUTDOWN_CONTINUE"};

// Names follow the order raid_print_vrts walks the VRTS (low 16-bit counters, then the wide word,
// then the high counters), so index i must match field i of the current layout.
const char* const kVrtsFields[] = {
    "u_crc_bitmap", "c_crc_bitmap", "u_coh_bitmap", "c_coh_bitmap", "u_ts_bitmap", "c_ts_bitmap", "u_ws_bitmap",
    "c_ws_bitmap", "u_ss_bitmap", "c_ss_bitmap", "u_n_poc_coh_bitmap", "c_n_poc_coh_bitmap", "u_poc_coh_bitmap",
    "c_poc_coh_bitmap", "u_coh_unk_bitmap", "c_coh_unk_bitmap", "w_bitmap", "u_bitmap", "m_bitmap",
    "hard_err_bitmap", "crc_raid_bitmap", "crc_dh_bitmap", "crc_traske_bitmap", "media_err_bitmap",
    "corrupt_crc_bitmap", "corrupt_data_bitmap", "crc_unknown_bitmap", "zeroed_bitmap", "unit",
    "redundancy_group",
};

// The older driver's 52-byte VRTS: thirteen counters, the hard-error word, six more counters.
const char* const kOlderVrtsFields[] = {
    "u_crc_bitmap", "c_crc_bitmap", "u_coh_bitmap", "c_coh_bitmap", "u_ts_bitmap", "c_ts_bitmap", "u_ws_bitmap",
    "c_ws_bitmap", "u_ss_bitmap", "c_ss_bitmap", "w_bitmap", "u_bitmap", "m_bitmap", "hard_err_bitmap",
    "crc_raid_bitmap", "crc_dh_bitmap", "crc_traske_bitmap", "media_err_bitmap", "corrupt_crc_bitmap",
    "crc_unknown_bitmap", "unit", "redundancy_group",
};

// Indexed by state value; lundb_state_name gives Unknown State from 6 upwards.
const char* const kLunDbStates[] = {"ENABLED", "FREEZING", "FROZEN", "DISABLING", "DISABLED", "CLOSING"};
const char* const kLunDbFlags[] = {"RAID_DIRTY", "RAID_IS_EXPANDING", "RAID_STARTING_ZOD", "RAID_MAX_LUNDB_FLAG"};
const char* const kLunTsFlags[] = {"LUN_WAIT_BIND_DRIVER", "LUN_TS_ABORTED",    "LUN_TS_HELD",
                                   "LUN_TS_STATUS_SENT",   "LUN_WAITING_FOR_BM", "LUN_WAITING_BUSY",
                                   "LUN_MAX_LUNTS_FLAG"};

// A sparse code-to-text row; the flavour set limits it to the drivers that use the code and
// defaults to every flavour.
struct CodeName {
    std::uint32_t code;
    const char* text;
    FlavourSet flavours = kAllFlavours;
};

// The second-platform driver has no proactive-spare ioctls.
constexpr FlavourSet kOlderFirst = flavourBit(Flavour::o1);
// Every flavour but n2; used by the three proactive-spare ioctl rows.
constexpr FlavourSet kBesideSecondPlatformOnly = kAllFlavours & ~flavourBit(Flavour::n2);

// Every text is padded to one width and ends in a bar so the ioctl column lines up; the codes are
// sparse, so codeName searches them instead of indexing.
const CodeName kIoctls[] = {
    {22, "RAID_MODIFY_CHECKPOINT          |"},  {24, "RAID_GROUP_SHUTDOWN             |"},
    {25, "RAID_GROUP_CONTINUE             |"},  {26, "RAID_GROUP_REBUILD_COMPLETE     |"},
    {27, "RAID_PARTITION_REBUILD_COMPLETE |"},  {28, "RAID_HS_SWAP_IN                 |"},
    {29, "RAID_HS_SWAP_OUT                |"},  {30, "VD_DEVICE_CAPACITY              |"},
    {31, "DH_IOCTL_SET_ERROR_GEN          |"},  {32, "DH_IOCTL_RESUME                 |"},
    {33, "DH_IOCTL_SUSPEND                |"},  {34, "DH_IOCTL_KILL                   |"},
    {37, "RAID_GROUP_STARTUP              |"},  {66, "RAID_MOVE_CHECKPOINT            |"},
    {67, "RAID_PS_TO_HS                   |", kBesideSecondPlatformOnly},
    {68, "RAID_PS_SWAP_IN                 |", kBesideSecondPlatformOnly},
    {69, "RAID_PS_SWAP_OUT                |", kBesideSecondPlatformOnly},
};
// Same width as the known texts, so an unknown code keeps the column aligned.
constexpr const char* kUnknownIoctl = "UNKNOWN IOCTL                   |";

// Indexed by error value; UNK is both the last entry and the fallback for any larger value.
const char* const kErrorNames[] = {"NONE", "SFT_MD", "HRD_MD", "RND_MD", "CRC",  "TQ_CRC", "DH_CRC", "RD_CRC",
                                   "CR_CRC", "WS",   "TS",     "SS",     "BWS",  "BTS",    "BSS",    "1NS",
                                   "1S",   "1R",     "1D",     "1COD",   "1COP", "1POC",   "1COH",   "UNK"};
// Values 3 and 4 share the name SKP; both entries stay so that later values keep their index.
const char* const kModeNames[] = {"CNT", "ALW", "RND", "SKP", "SKP", "TNS", "TNR", "UNK"};

// Only reasons 1, 3 and 7 have text; any other reason makes invalid_block_reason return null,
// which callers must handle.
const CodeName kReasons[] = {
    {1, "INV_DH_WR_BAD_CRC (Intentionally invalidated by DAQ or Cache)"},
    {3, "INV_DH_SOFT_MEDIA (Invalidated by DH for a remap)"},
    {7, "INV_VERIFY (Invalidated by RAID)"},
};

// Bounds-checked read: N is deduced from the array, so i returns table[i] only while i < N, else
// the fallback. For kModeNames with 8 entries, value 7 gives the table's UNK and value 8 gives the
// fallback UNK.
template <std::size_t N>
const char* entry(const char* const (&table)[N], std::uint32_t i, const char* outside) {
    return i < N ? table[i] : outside;
}

// Linear search that returns the first row whose code matches and whose flavour set includes the
// current target. Two rows may therefore share a code when their flavour sets differ. With no
// match it returns unknown.
const char* codeName(std::span<const CodeName> rows, std::uint32_t code, const char* unknown) {
    for (const CodeName& row : rows)
        if (row.code == code && inFlavours(row.flavours))
            return row.text;
    return unknown;
}

}  // namespace

// Uses the older table when the flavour is in kOlderSourceLevel; a code past the chosen table
// gives null.
const char* algorithm_name(std::uint32_t code) {
    return inFlavours(kOlderSourceLevel) ? entry(kOlderAlgorithms, code, nullptr) : entry(kAlgorithms, code, nullptr);
}
// These accessors hand out whole tables as spans; the rows are meant to be applied in order, one
// line per matching row.
std::span<const MaskLine> siots_flag_lines() { return kSiotsFlags; }
std::span<const MaskLine> fruts_flag_lines() { return kFrutsFlags; }
std::span<const MaskLine> iots_flag_lines() { return kIotsFlags; }
std::span<const MaskLine> common_kind_lines() { return kCommonKinds; }
std::span<const MaskLine> common_low_lines() { return kCommonLow; }
std::span<const MaskLine> db_flag_lines() { return kDbFlags; }
std::span<const MaskLine> gb_lock_flag_lines() { return kGbLockFlags; }
BitNames vr_flag_names() { return kVrFlags; }
BitNames db_attribute_names() { return kDbAttributes; }

const char* raid_level_line(std::uint32_t code) {
    static const CodeName levels[] = {
        {0, "RG_LU\n"},
        {1, "RG_RAID0\n"},
        {2, "RG_RAID5\n"},
        {4, "RG_MIRROR\n", kAllFlavours & ~kOlderFirst},
        {5, "RG_HOT_SPARE\n", kAllFlavours & ~kOlderFirst},
        // The older first-platform driver's levels: no RAID-6 between.
        {3, "RG_MIRROR\n", kOlderFirst},
        {4, "RG_HOT_SPARE\n", kOlderFirst},
    };
    // Trace: on the older first platform, code 4 skips the RG_MIRROR row, whose set excludes
    // kOlderFirst, and matches the later RG_HOT_SPARE row. On any other flavour, code 3 matches no
    // row and gives the Unkown Raid Level line.
    return codeName(levels, code, "Unkown Raid Level\n");
}

// Flavours in kEitherSwitch get the table whose bit 22 is a filler; the explicit BitNames
// conversion gives both branches of the conditional one type.
BitNames iorb_flag_names() { return inFlavours(kEitherSwitch) ? BitNames(kIorbFlagsWithoutReadOnlyBv) : kIorbFlags; }
const char* rg_type_name(std::uint32_t type) {
    return inFlavours(kOlderSourceLevel) ? entry(kOlderRgTypes, type, "UNKNOWN") : entry(kRgTypes, type, "UNKNOWN");
}
BitNames rgdb_flag_names() { return kRgdbFlags; }
// The shorter older name table must go with the older VRTS layout that raid_print_vrts reads, or
// names would land on the wrong counters.
BitNames vrts_field_names() { return inFlavours(kOlderSourceLevel) ? BitNames(kOlderVrtsFields) : kVrtsFields; }
const char* lundb_state_name(std::uint32_t state) { return entry(kLunDbStates, state, "Unknown State"); }
BitNames lundb_flag_names() { return kLunDbFlags; }
BitNames lunts_flag_names() { return kLunTsFlags; }

// Both spare lookups search by degraded mask, but masks 1 and 2 read in opposite senses in the two
// tables, so the tables stay separate.
const char* hot_spare_state_name(std::uint32_t mask) {
    static const CodeName states[] = {{1, "SWAPPED IN"}, {2, "NOT SWAPPED"}, {3, "SWAPPED IN and DEAD"}};
    return codeName(states, mask, "UNKNOWN STATE");
}

const char* proactive_spare_state_name(std::uint32_t mask) {
    static const CodeName states[] = {{1, "NOT SWAPPED"}, {2, "SWAPPED IN"}, {3, "BOTH PC and PS are DEAD"}};
    return codeName(states, mask, "UNKNOWN STATE");
}

// Unknown codes, and codes 67 to 69 on the n2 flavour, give the padded UNKNOWN IOCTL text.
const char* raid_ioctl_name(std::uint32_t code) { return codeName(kIoctls, code, kUnknownIoctl); }
const char* rderr_error_name(std::uint32_t value) { return entry(kErrorNames, value, "UNK"); }
const char* rderr_mode_name(std::uint32_t value) { return entry(kModeNames, value, "UNK"); }
const char* invalid_block_reason(std::uint32_t reason) { return codeName(kReasons, reason, nullptr); }

// Maps a requester device name to one of kRequesterClasses slots: exact names for the sfe, verify
// and rebuild pipes, any name beginning with cac for class 1, and 4 for everything else. For
// example, cache0 gives 1 and pipe.sfe2 gives 4.
int requester_class(const char* name) {
    if (std::strcmp(name, "pipe.sfe") == 0)
        return 0;
    if (std::strncmp(name, "cac", 3) == 0)
        return 1;
    if (std::strcmp(name, "pipe.verify_proc") == 0)
        return 3;
    if (std::strcmp(name, "pipe.rebuild_proc") == 0)
        return 2;
    return 4;
}

}  // namespace brendl::raid
