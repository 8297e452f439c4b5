/*
 * Maps the codes and flag bits of a CAQE to text for the printers: IORB opcodes, minor states,
 * CAQE flag bits, request ids and the driver flag bits. Opcodes and minor states index their
 * tables by value. Flags are matched bit by bit, and request ids and driver flags are looked up
 * with nameOf. Rows may carry a flavour set, and lookups that test inFlavours treat a row outside
 * the current flavour as unknown. An unknown opcode is formatted into one static buffer that the
 * next such call overwrites.
 */
#include "cache/caqe_names.h"

#include "enclosure/flavour_rows.h"
#include "framework/names.h"
#include "framework/output.h"

#include <cstdio>
#include <cstring>
#include <iterator>

namespace brendl {
namespace {

// Row i of kOps describes opcode i. flavours limits the flavours in which the row counts as named.
struct OpName {
    const char* shortName;
    const char* longName;
    FlavourSet flavours = kAllFlavours;
};

// Sized by kCaqeOpCodes, so every opcode below 15 has a row. Only opcode 14 is limited by flavour.
const OpName kOps[kCaqeOpCodes] = {
    {"NoOp ", "IORB_OP_NOP"},          {"Read ", "IORB_OP_READ"},
    {"Write", "IORB_OP_WRITE"},        {"Seek ", "IORB_OP_SEEK"},
    {"Flush", "IORB_OP_FLUSH"},        {"Start", "IORB_OP_START"},
    {"Stop ", "IORB_OP_STOP"},         {"C CRC", "IORB_OP_CORRUPT_CRC"},
    {"Rebld", "IORB_OP_REBUILD"},      {"Verfy", "IORB_OP_VERIFY"},
    {"CData", "IORB_OP_CORRUPT_DATA"}, {"Remap", "IORB_OP_READ_REMAP"},
    {"VBlks", "IORB_OP_VERIFY_BLOCKS"}, {"Zero ", "IORB_OP_ZERO"},
    // The older driver has no data-movement operation.
    {"DMove", "IORB_OP_DATAMOVE", kBesideOlderSourceLevel},
};

// caqe_minor_state_named compares pointers against this one object. Row 18 uses the same pointer,
// so state 18 is reported as unnamed.
constexpr const char* kUnknownMinor = "Unknown CAQE minor state";

struct MinorName {
    const char* longName;
    const char* shortName;
    FlavourSet flavours = kAllFlavours;  // elsewhere the state has neither name
};

// The index is the minor state, 0-53. Row 18 holds the unknown text. Rows 21 and 49 have the short
// name "Unknown" even where their long name counts. Rows 50-53 are the image-transfer states that
// the SG printer lists differently.
const MinorName kMinorStates[] = {
    {"=0=", "None"},
    {"WAITING_FOR_FORCED_FLUSH", "WT_FORCED_FL"},
    {"WAITING_FOR_WATERMARK_FLUSH", "WT_WATERMK_FL"},
    {"WAITING_FOR_NONFORCED_FLUSH", "WT_NONFRCED_FL"},
    {"WAITING_FOR_QUIESCE", "WT_QUIESCE"},
    {"WAITING_FOR_BITMAP_UPDATE", "WT_BITMAP_UPD"},
    {"WAITING_FOR_BACKFILL", "WT_BKFILL"},
    {"WAITING_FOR_BACKFILL_AND_CMI", "WT_BKFILL_CMI"},
    {"WAITING_FOR_BACKFILL_OK", "WT_BKFILL_OK"},
    {"WAITING_FOR_BACKFILL_ERROR", "WT_BK_ERR"},
    {"WAITING_FOR_BACKFILL_ABORTED", "WT_BKFILL_ABRTED"},
    {"WAITING_FOR_NORMAL_IO", "WT_NRMAL_IO"},
    {"WAITING_FOR_BUFFER_READ", "WT_BUF_READ"},
    {"WAITING_FOR_SYNCRONIZE", "WT_SYNCRONIZE"},
    {"WAITING_FOR_ABORT", "WT_ABORT"},
    {"WAITING_FOR_CHAIN", "WT_CHAIN"},
    {"WAITING_FOR_PAGES", "WT_PAGES"},
    {"WAITING_FOR_READ_PAGES", "WR_PAGES"},
    {kUnknownMinor, "Unknown"},
    {"WAITING_FOR_MCB", "WT_MCB"},
    {"WAITING_FOR_SG", "WT_SG"},
    {"WAITING_FOR_READ_SG", "Unknown", kBesideOlderSourceLevel},
    {"WAITING_FOR_CCM", "WT_CCM"},
    {"WAITING_FOR_CMI", "WT_CMI"},
    {"WAITING_FOR_FED", "WT_FED"},
    {"WAITING_FOR_FED_AND_CMI", "WT_FED_AND_CMI"},
    {"WAITING_FOR_FED_DISABLING_FLUSH", "WT_FED_DISABLING_FL"},
    {"WAITING_FOR_CMI_DISABLING_FLUSH", "WT_CMI_DISABLING_FL"},
    {"WAITING_FOR_STATUS", "WT_STATUS"},
    {"WAITING_FOR_DIRTY_REQ", "WT_DIRTY_REQ"},
    {"WAITING_FOR_FUA_WRITE", "WT_FUA_WRITE"},
    {"WAITING_FOR_BITMAP", "WT_BITMAP"},
    {"WAITING_FOR_CORRUPT_CRC", "WT_CORRUPT_CRC"},
    {"WAITING_FOR_UNBIND_UNIT", "WT_UNBIND_UNIT"},
    {"WAITING_FOR_ASSIGN_UNIT", "WT_ASSIGN_UNIT"},
    {"WAITING_FOR_RELEASE_UNIT", "WT_RELEASE_UNIT"},
    {"WAITING_FOR_CHANGE_UNIT_CACHE", "WT_CHG_UNIT_CACHE"},
    {"WAITING_FOR_CACHE_SHUTDOWN_RELEASE", "WT_SHTDWN_REL"},
    {"WAITING_FOR_SHUTDOWN_RELEASE_UNIT", "WT_SHTDWN_REL_UNIT"},
    {"WAITING_FOR_CLEAN_REQ", "WT_CLEAN_REQ"},
    {"WAITING_FOR_FED_XFER", "WT_FED_XFER"},
    {"WAITING_FOR_LOWER_DRIVER", "WT_LOWER_DRV"},
    {"WAITING_FOR_RESUME_FROM_ED", "WT_RESUME_FRM_ED"},
    {"WAITING_FOR_SYNC", "WT_SYNC"},
    {"WAITING_FOR_BITMAP1_LOAD", "WT_BITMAP1_LD"},
    {"WAITING_FOR_DEADLOCK_AVOIDANCE_WRITE", "WT_DEADLK_AVD_WRT"},
    {"WAITING_FOR_DEADLOCK_AVOIDANCE_FLUSH", "WT_DEADLK_AVD_FL"},
    {"WAITING_FOR_DEADLOCK_AVOIDANCE_READ", "WT_DEADLK_AVD_RD"},
    {"WAITING_FOR_ZERO", "WT_ZERO"},
    {"WAITING_FOR_RD_PIPELINE", "Unknown", kBesideSecondPlatform},
    {"CA_IMG_XFER_META", "XF_META", kNewestRows},
    {"CA_IMG_XFER_BITMAP", "XF_BITMAP", kNewestRows},
    {"CA_IMG_XFER_HEADER", "XF_HEADER", kNewestRows},
    {"CA_IMG_XFER_DATA", "XF_DATA", kNewestRows},
};

// bit is a bit position, not a mask. longText carries its own indentation and line end for the
// long form.
struct FlagText {
    std::uint32_t bit;
    const char* longText;
    const char* shortText;  // null: the one-line table shows nothing for the bit
    FlavourSet flavours = kAllFlavours;
};

// The second-platform driver keeps its three data-movement bits lower; the older one has none.
constexpr FlavourSet kSecondPlatformNewer = flavourSet({Flavour::n2});

const FlagText kCaqeFlags[] = {
    {0, "        Additional CAQE\n", "AD:"},
    {1, "        Pended\n", "PD:"},
    {2, "        Use Write Cache\n", "WC:"},
    {3, "        Busy Page\n", "BPg:"},
    {4, "        Backfill Required\n", "BkReq:"},
    {5, "        Partial Page\n", "PtPg:"},
    {6, "        Data Transferred\n", "DtTx:"},
    {7, "        Cache Hit\n", "CHit:"},
    {8, "        Sequential Access\n", "SqAcs:"},
    {9, "        Checksum Backfill\n", "CsumBkfill:"},
    {10, "        Internal Abort\n", "IntAbrt:"},
    {11, "        Host Transfer\n", "HTTx:"},
    {12, "        Buffered Write\n", "BufWrt:"},
    {13, "        Synchronized\n", "Synz:"},
    {14, "        Flush CAQE\n", "FL:"},
    {15, "        Request Complete\n", "ReqCmp:"},
    {24, "        Retain Flushed Pages\n", nullptr, kSecondPlatformNewer},
    {25, "        SRC/DST Values swapped\n", nullptr, kSecondPlatformNewer},
    {26, "        DM OP MOVE\n", nullptr, kSecondPlatformNewer},
    {27, "        Retain Flushed Pages\n", nullptr, kNewestRows},
    {28, "        SRC/DST Values swapped\n", nullptr, kNewestRows},
    {29, "        DM OP MOVE\n", nullptr, kNewestRows},
};

// A request id without a row is printed in hex by caqe_request_id_name.
const NameRow kRequestIds[] = {
    {0, "None"}, {2, "IDLE_TMR"}, {5, "ASSIGN_CLD"}, {21, "CLD_CLEAN"}, {22, "SHTDWN_CLD"},
};

// Rows are keyed by each flag's mask value, which is the value passed to ca_driver_flag_name.
const NameRow kDriverFlags[] = {
    {0x1, "CA_DRIVER_CLOSING"},
    {0x2, "CA_STOPPED"},
    {0x4, "CA_PERFORMANCE_ENABLED", kBesideOlderSourceLevel},
};

// Shared by every unknown opcode. "OP 0x" plus eight hex digits and the terminator needs 14 of its
// 24 bytes.
char opText[24];

// A name requires both an in-range opcode and a row in the current flavour. Example: opcode 14 on
// the older source level is unnamed and prints as "OP 0xe".
bool opNamed(std::uint32_t opcode) { return opcode < kCaqeOpCodes && inFlavours(kOps[opcode].flavours); }

// The bound is the table's own size, 54 rows, so a state of 54 or more is unnamed.
bool minorNamed(std::uint32_t state) {
    return state < std::size(kMinorStates) && inFlavours(kMinorStates[state].flavours);
}

}  // namespace

// The returned pointer into opText stays valid only until the next unknown opcode is formatted.
const char* ca_iorb_op_name(std::uint32_t opcode) {
    if (opNamed(opcode))
        return kOps[opcode].longName;
    std::snprintf(opText, sizeof opText, "OP 0x%x", opcode);
    return opText;
}

// Callers fall back to ca_iorb_op_name when this returns null, as the table line printer does.
const char* caqe_op_short_name(std::uint32_t opcode) {
    return opNamed(opcode) ? kOps[opcode].shortName : nullptr;
}

const char* caqe_minor_state_long(std::uint32_t state) {
    return minorNamed(state) ? kMinorStates[state].longName : kUnknownMinor;
}

// A pointer comparison, which works because both unknown paths of caqe_minor_state_long return
// kUnknownMinor itself.
bool caqe_minor_state_named(std::uint32_t state) { return caqe_minor_state_long(state) != kUnknownMinor; }

// The short name can be "Unknown" while the long name counts as named, as for rows 21 and 49.
const char* caqe_minor_state_abbrev(std::uint32_t state) {
    return minorNamed(state) ? kMinorStates[state].shortName : "Unknown";
}

// Table order is bit order, so the texts come out bit 0 first. Bits 16-23, 30 and 31 have no row
// and never print. Bits 24-29 print only in their flavours.
void ca_print_caqe_flags(std::uint32_t flags) {
    for (const FlagText& f : kCaqeFlags)
        if ((flags & (1u << f.bit)) && inFlavours(f.flavours))
            out("%s", f.longText);
}

// No flavour test is made; only rows with a short text are joined, which means bits 0-15. With all
// sixteen set, the texts total 86 characters plus the terminator, within kCaqeFlagsAbbrevRoom.
void caqe_flags_abbrev(std::uint32_t flags, char* text) {
    text[0] = '\0';
    for (const FlagText& f : kCaqeFlags)
        if (f.shortText && (flags & (1u << f.bit)))
            std::strcat(text, f.shortText);
}

// Writes at most kCaqeRequestIdRoom bytes. An unlisted id such as 0x1a becomes "1a", and any
// 32-bit value fits in eight hex digits.
void caqe_request_id_name(std::uint32_t id, char* text) {
    const char* name = nameOf(kRequestIds, id, nullptr);
    if (name)
        std::snprintf(text, kCaqeRequestIdRoom, "%s", name);
    else
        std::snprintf(text, kCaqeRequestIdRoom, "%x", id);
}

// Indexed by the enum's value, so the array order must follow additional, flush, host. The
// additional group's heading reads "Internal".
const char* caqe_list_heading(CaqeGroup group) {
    static const char* const headings[] = {"In use \"Internal\" CAQEs (%d):\n", "In use \"Flush\" CAQEs (%d):\n",
                                           "In use \"Host Request\" CAQEs (%d):\n"};
    return headings[static_cast<int>(group)];
}

// Same index order as the list headings. These carry no count.
const char* caqe_sgls_heading(CaqeGroup group) {
    static const char* const headings[] = {"\"Additional\" CAQEs:\n", "\"Flush\" CAQEs:\n",
                                           "\"Host Request\" CAQEs:\n"};
    return headings[static_cast<int>(group)];
}

// A bit without a row gets the fixed unknown text rather than null.
const char* ca_driver_flag_name(std::uint32_t bit) {
    return nameOf(kDriverFlags, bit, "Unknown CACHE_DRIVER_DATA flag");
}

}  // namespace brendl
