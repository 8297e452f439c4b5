// !newglut and !rgroup of the 64-bit-target flavour: one unit or RAID group of the array database,
// field by field, every field read by type and field name at 64-bit addresses.
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/names.h"
#include "framework/output.h"
#include "framework/printers.h"
#include "framework/strings.h"
#include "lu_raid/lu_names.h"
#include "target64/typed_lines.h"
#include "target64/lu_raid/adm_access64.h"
#include "target64/lu_raid/glut_names64.h"
#include "target64/lu_raid/status64.h"
#include "target64/typed_read.h"

#include <cstring>

namespace brendl {
namespace t64 {
namespace {

// Two entries, one per command, both filed under kStatusViews64.
const HelpRecord kHelp[] = {
    {"!newglut\n  Display information for all LUs\n!newglut <LUN>\n  Display information for the specified LU\n",
     kStatusViews64},
    {"!rgroup\n  Display information for all RAID GROUPs\n!rgroup <raid group id>\n  Display information for the "
     "specified RAID GROUP\n",
     kStatusViews64},
};
// Built at static initialization from kHelp.
const HelpRegistration registerHelp(kHelp);

constexpr const char* kUnitType = "LOGICAL_UNIT";
constexpr const char* kGroupType = "RAID_GROUP";
// A bg_zero_percent of 255 is printed as 100.
constexpr std::uint32_t kBgZeroComplete = 255;
// A hot_fru of all ones means the member has no spare; its line then ends after the disk.
constexpr std::uint32_t kNoHotSpare = 0xFFFFFFFF;

// The disk-position and cache-block copies: their sizes bound what a field read may bring.
constexpr std::uint32_t kFruInfoBytes = 320, kFruInfoStride = 20;
// The cache block's last field read, Read BE Req Size, spans bytes 32 to 35.
constexpr std::uint32_t kCacheParamsBytes = 36;
// Printed as 32 hex digits, byte 0 first.
constexpr std::uint32_t kWwnBytes = 16;
// The name copy; printName reads at most these 64 bytes.
constexpr std::uint32_t kNameBytes = 64;

// Little-endian reads from byte buffers: bytes 01 02 03 04 give 0x04030201, and le64 puts the
// second word above the first.
std::uint32_t le32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }
std::uint32_t le16(const std::uint8_t* p) { return p[0] | p[1] << 8; }
std::uint64_t le64(const std::uint8_t* p) { return le32(p) | std::uint64_t(le32(p + 4)) << 32; }

// A field of the unit into a buffer of its room; false after the field-read text.
bool unitField(std::uint64_t u, const char* field, std::uint32_t room, void* buffer) {
    // GetFieldData returns 0 on success; any other result prints the failure and gives false,
    // which makes each caller stop printing.
    if (GetFieldData(u, kUnitType, field, room, buffer) == 0)
        return true;
    printFieldDataFailure(kUnitType, field, u);
    return false;
}

// fieldValue takes only a field name, so this helper and both print blocks rely on the record
// opened by the latest startRecord; only the low 32 bits are printed.
void hexLine(const char* format, const char* field) { out(format, low32(fieldValue(field))); }

// Fields appear in printed order, each name decoded after its raw hex; the closing FRU count heads
// the positions that printPositions lists.
void printFirstBlock() {
    std::uint32_t state = low32(fieldValue("state"));
    out("    State:                   0x%x\n", state);
    printIndentedName(8, lu_state_name, state);
    std::uint32_t attributes = low32(fieldValue("lu_attributes"));
    out("    Attributes:              0x%x\n", attributes);
    printFlagBits(8, lu_attribute_name, attributes);
    std::uint32_t type = low32(fieldValue("unit_type"));
    out("    Unit Type:               0x%x (%s)\n", type, lu_type_name(type));
    hexLine("    Dirty Word:              0x%x\n", "dirty_word");
    std::uint32_t status = low32(fieldValue("status"));
    out("    Status:                  0x%08x\n", status);
    printFlagBits(8, lu_status_flag_name, status);
    out("    Capacity:                0x%I64x\n", fieldValue("capacity"));
    out("    Address Offset:          0x%I64x\n", fieldValue("address_offset"));
    out("    Pre Exp Address Offset:  0x%I64x\n", fieldValue("pre_exp_addr_offset"));
    hexLine("    Rebuild Time:            0x%x\n", "rebuild_time");
    hexLine("    Request Count:           %d\n", "request_count");
    hexLine("    Pre Exp Num FRUs:        %d\n", "pre_exp_num_frus");
    hexLine("    FRUs (%d): \n", "num_frus");
}

// Entries are 20 bytes: the disk number at 0, the flags at 8, and an 8-byte checkpoint at 12 shown
// by its low 32 bits.
void printPositions(const std::uint8_t* fruInfo, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* p = fruInfo + i * kFruInfoStride;
        std::uint32_t d = le32(p);
        // 120 disks to a bus and 15 to an enclosure: disk 137 is bus 1, enclosure 1, disk 2.
        out("        %04d (0x%04x) Bus 0x%02x, Encl. 0x%02x, Disk 0x%02x\n", d, d, d / 120, d % 120 / 15, d % 120 % 15);
        out("            Checkpoint: 0x%08x\n", low32(le64(p + 12)));
        std::uint32_t flags = le32(p + 8);
        out("            Flags:      0x%08x\n", flags);
        printFlagBits(16, fru_partition_flag_name, flags);
    }
}

// cache is the 36-byte unit_cache_params copy: LRU length at 0, prefetch lengths as 16-bit words
// at 4 to 10, config flags, retention priority, idle threshold and idle delay as bytes 12 to 15,
// write aside at 16, dirty word at 20, idle count at 24, back-end request size at 32.
void printSecondBlock(const std::uint8_t* cache, const std::uint8_t* wwn) {
    hexLine("    Partition Index:         %d\n", "partition_index");
    // Only the low 16 bits of the timestamp are shown.
    out("    Timestamp:               0x%x\n", low32(fieldValue("timestamp")) & 0xFFFF);
    hexLine("    Exp Timestamp:           0x%x\n", "exp_timestamp");
    hexLine("    Sectors/Element:         %d\n", "sectors_per_element");
    hexLine("    CM Request Element:      0x%x\n", "cm_element");
    hexLine("    Dirty I/O Count:         %d\n", "dirty_io_count");
    out("    Total Element Count:     %I64d\n", fieldValue("total_element_count"));
    out("    Priority LRU Length:     %d\n", le32(cache));
    out("    Checkpoint:\n");
    hexLine("        Verify Time:         0x%x\n", "chkpt_verify_time");
    out("        Verify Chkpt:        0x%I64x\n", fieldValue("chkpt_verify_checkpoint"));
    out("    Pre-Fetch:\n");
    out("        Segment Length:      0x%x\n", le16(cache + 4));
    out("        Total Length:        0x%x\n", le16(cache + 6));
    out("        Maximum Length:      0x%x\n", le16(cache + 8));
    out("        Disable Length:      0x%x\n", le16(cache + 10));
    out("        Idle Count:          0x%x\n", le32(cache + 24));
    hexLine("    Revision Number:         0x%x\n", "rev_num");
    std::uint32_t flags = low32(fieldValue("flags"));
    out("    Flags:                   0x%08x\n", flags);
    printFlagBits(8, lu_flag_name, flags);
    hexLine("    Session ID               %d\n", "lun_SessionID");
    out("    Elements/Parity Stripe:  %I64d\n", fieldValue("elements_per_parity_stripe"));
    hexLine("    Disk I/O Count:          %d\n", "disk_io_count");
    out("    Cache:\n");
    std::uint32_t cacheFlags = cache[12];
    out("        Config Flags:        0x%08x\n", cacheFlags);
    printFlagBits(12, lu_cache_flag_name, cacheFlags);
    out("        Read BE Req Size:    0x%x\n", le32(cache + 32));
    out("        Idle Threshold:      0x%x\n", std::uint32_t(cache[14]));
    out("        Idle Delay:          0x%x\n", std::uint32_t(cache[15]));
    out("        Write Aside:         0x%x\n", le32(cache + 16));
    out("        Dirty Word:          0x%x\n", le32(cache + 20));
    out("    Read Retention Priority: 0x%x\n", std::uint32_t(cache[13]));
    hexLine("    VP Sniff Time:           0x%x\n", "vp_sniff_time");
    // flags is read again, and the whole word goes to lu_bv_needed_name.
    flags = low32(fieldValue("flags"));
    out("    BV Needed:               0x%x (%s)\n", flags, lu_bv_needed_name(flags));
    out("    Raid Group:\n");
    hexLine("        Group ID:            0x%x\n", "group_id");
    hexLine("        Next LU:             0x%x\n", "rg_next_lun");
    out("    World-wide Name:         0x");
    for (std::uint32_t i = 0; i < kWwnBytes; ++i)
        out("%02x", std::uint32_t(wwn[i]));
    out("\n");
    out("    Background Zero:\n");
    hexLine("        Throttle Rate:       %d\n", "bg_zero_throttle_rate");
    std::uint32_t zeroed = low32(fieldValue("bg_zero_percent"));
    out("        Percent Zeroed:      %d\n", zeroed == kBgZeroComplete ? 100u : zeroed);
    hexLine("        Checkpoint:          0x%x\n", "bg_zero_checkpoint");
    out("        Transition LBA:      0x%I64x\n", fieldValue("bd_transition_lba"));
    hexLine("        Transition Data:     0x%x\n", "bd_transition_data");
    out("\n");
}

// The name up to its first zero byte after the first, never past its 64 bytes.
void printName(const std::uint8_t* name) {
    out("    User-defined Name:       ");
    // Byte 0 is always printed, even when it is zero, so an empty name shows one dot; "ab"
    // followed by a zero prints "ab".
    for (std::uint32_t i = 0; i < kNameBytes && (i == 0 || name[i] != 0); ++i) {
        // Bytes 0x20 to 0x7A print as themselves, so {, |, } and ~ print as dots along with the
        // control bytes.
        if (name[i] >= 0x20 && name[i] <= 0x7A)
            out("%c", name[i]);
        else
            out(".");
    }
    out("\n");
    out("\n");
}

}  // namespace

// Locates unit n in the glut_tabl array of the ADM_DATA that the pointer symbol names, then prints
// the first block, the member positions, the second block and the name; a failed field read ends
// the output where it stands.
void glut_print_lu(std::uint32_t n, int skip_empty) {
    std::uint64_t adm = readTargetPointer(host::getExpression(kAdmDataPointerSymbol), "ADM_DATA");
    std::uint64_t table = 0;
    if (GetFieldData(adm, "ADM_DATA", "glut_tabl", sizeof table, &table) != 0) {
        printFieldDataFailure("ADM_DATA", "glut_tabl", adm);
        return;
    }
    // Unit n lies n × sizeof LOGICAL_UNIT past the table start.
    const std::uint64_t u = table + std::uint64_t(n) * GetTypeSize(kUnitType);
    std::uint32_t type = 0;
    if (!unitField(u, "unit_type", sizeof type, &type))
        return;
    // With skip_empty, a unit of type 0 prints nothing at all.
    if (skip_empty && type == 0)
        return;
    out("Logical Unit %d (glut 0x%p):\n", n, u);
    if (startRecord(u, kUnitType))
        printFirstBlock();
    else
        out("Error in reading LOGICAL_UNIT at %p", u);

    std::uint32_t count = 0;
    if (!unitField(u, "num_frus", sizeof count, &count))
        return;
    // An oversized count is reported and clipped, so printPositions never goes past
    // kGroupMembers64 entries.
    if (count > kGroupMembers64) {
        out("*** BOGUS %d > max %d\n", count, kGroupMembers64);
        count = kGroupMembers64;
    }
    std::uint8_t fruInfo[kFruInfoBytes] = {};
    if (!unitField(u, "fru_info", sizeof fruInfo, fruInfo))
        return;
    printPositions(fruInfo, count);

    // The three blocks are copied before the record is opened again, and the name prints from its
    // copy after the second block.
    std::uint8_t cache[kCacheParamsBytes] = {}, wwn[kWwnBytes] = {}, name[kNameBytes] = {};
    if (!unitField(u, "unit_cache_params", sizeof cache, cache) || !unitField(u, "lu_wwn", sizeof wwn, wwn) ||
        !unitField(u, "lu_name", sizeof name, name))
        return;
    // Values read through fieldValue from here on come from this second opening.
    if (startRecord(u, kUnitType))
        printSecondBlock(cache, wwn);
    else
        out("Error in reading LOGICAL_UNIT at %p", u);
    printName(name);
}

// Reads the ADM_DATA pointer as 8 raw bytes, then the raid_group_tabl pointer at its offset, and
// prints group g field by field; member lines show each disk and, where one is set, its hot spare.
void rgroup_print_group(std::uint32_t g, int skip_empty) {
    std::uint64_t adm = readAdmValue(host::getExpression(kAdmDataPointerSymbol), 8);
    std::uint32_t tableOffset = 0;
    if (!lookupOffset("ADM_DATA", "raid_group_tabl", &tableOffset))
        return;
    // Group g lies g × sizeof RAID_GROUP past the table that the pointer gives.
    const std::uint64_t r = readAdmValue(adm + tableOffset, 8) + std::uint64_t(g) * GetTypeSize(kGroupType);
    if (!startRecord(r, kGroupType)) {
        out("Error reading the RAID_GROUP at %p\n", r);
        return;
    }
    std::uint32_t stateFlags = low32(fieldValue("state_flags"));
    // With skip_empty, a group whose state_flags is 0 prints nothing.
    if (skip_empty && stateFlags == 0)
        return;
    out("RAID GROUP %d (0x%p):\n", g, r);
    out("    State Flags:          0x%08x\n", stateFlags);
    printFlagBits(8, rg_state_flag_name, stateFlags);
    std::uint32_t attributes = low32(fieldValue("rg_attributes"));
    out("    Attributes:           0x%08x\n", attributes);
    printFlagBits(8, rg_attribute_name64, attributes);
    std::uint32_t members = low32(fieldValue("num_disks"));
    out("    Disks (%d FRUs):\n", members);
    // This is only reported; the loop bound keeps k below kGroupMembers64 whatever the count.
    if (members > kGroupMembers64)
        out("*** BOGUS %d > max %d\n", members, kGroupMembers64);
    // The count is read again before each member, as the driver may change it meanwhile.
    for (std::uint32_t k = 0; k < kGroupMembers64 && k < low32(fieldValue("num_disks")); ++k) {
        // Offsets are looked up again for each member; a failed lookup returns in the middle of
        // the list.
        std::uint32_t diskSet = 0, hotInfo = 0, hotFru = 0, hotType = 0;
        if (!lookupOffset(kGroupType, "disk_set", &diskSet))
            return;
        // Member k's disk lies k UINT_32 sizes past disk_set and is read as 4 bytes.
        std::uint32_t f = low32(readAdmValue(r + diskSet + std::uint64_t(k) * GetTypeSize("UINT_32"), 4));
        out("        %d (0x%x)", f, f);
        if (!lookupOffset("RG_HOT_FRU_INFO", "fru", &hotFru) || !lookupOffset("RG_HOT_FRU_INFO", "type", &hotType) ||
            !lookupOffset(kGroupType, "hot_fru_info", &hotInfo))
            return;
        // The spare info for member k sits k RG_HOT_FRU_INFO sizes past hot_fru_info, with its fru
        // and type at their own offsets.
        std::uint64_t spare = r + hotInfo + std::uint64_t(k) * GetTypeSize("RG_HOT_FRU_INFO");
        std::uint32_t h = low32(readAdmValue(spare + hotFru, 4));
        std::uint32_t t = low32(readAdmValue(spare + hotType, 4));
        if (h != kNoHotSpare)
            out("   hot_fru: %d (0x%x)  %s\n", h, h, hot_fru_type_name(t));
        else
            out("\n");
    }
    hexLine("    Number of LUs:        %d\n", "num_luns");
    std::uint32_t lunList = 0;
    if (!lookupOffset(kGroupType, "lun_list", &lunList))
        return;
    // Only the first 4 bytes at lun_list are shown, as the first unit.
    std::uint32_t first = low32(readAdmValue(r + lunList, 4));
    out("    First LU:             %d (0x%x)\n", first, first);
    hexLine("    Revision Number:      0x%x\n", "rev_num");
    std::uint32_t vpLun = low32(fieldValue("vp_lun"));
    out("    VP LU:                %d (0x%x)\n", vpLun, vpLun);
    std::uint32_t vpFlags = low32(fieldValue("vp_flags"));
    out("    VP Flags:             0x%08x\n", vpFlags);
    printFlagBits(8, rg_vp_flag_name, vpFlags);
    std::uint32_t statusFlags = low32(fieldValue("status_flags"));
    out("    Status Flags:         0x%08x\n", statusFlags);
    printFlagBits(8, rg_status_flag_name, statusFlags);
    std::uint32_t type = low32(fieldValue("unit_type"));
    out("    unit type:            %s (0x%x)\n", lu_type_name(type), type);
    std::uint32_t expLun = low32(fieldValue("exp_lun"));
    out("    exp LU:               %d (0x%x)\n", expLun, expLun);
    hexLine("    exp timestamp:        0x%x\n", "exp_timestamp");
    out("    address offset:       0x%I64x\n", fieldValue("address_offset"));
    out("    logical exp chkpt:    0x%I64x\n", fieldValue("logical_exp_chkpt"));
    out("    physical exp chkpt:   0x%I64x\n", fieldValue("physical_exp_chkpt"));
    out("\n");
}

}  // namespace t64

namespace cmd {
namespace {

// The one entry named in the arguments, else every entry of the table that is in use, with a
// break polled before each.
void namedOrAll(const Call& call, std::uint32_t count, void (*print)(std::uint32_t, int)) {
    // An earlier abort request is cleared before the loop polls.
    clearAbort();
    // Any non-blank argument selects one entry, printed even when empty since skip_empty is 0;
    // otherwise every index from 0 to count - 1 is tried with skip_empty 1.
    if (*skipBlanks(call.args) != '\0') {
        print(getArgN(call.args, 1), 0);
        return;
    }
    for (std::uint32_t n = 0; n < count; ++n) {
        // Polled before each entry, so a break stops the output between entries, never in the
        // middle of one.
        if (abortRequested())
            return;
        print(n, 1);
    }
}

}  // namespace

// Units 0 to kUnits64 - 1 by default.
void newglut(const Call& call) { namedOrAll(call, t64::kUnits64, t64::glut_print_lu); }

// Groups 0 to kRaidGroups64 - 1 by default.
void rgroup(const Call& call) { namedOrAll(call, t64::kRaidGroups64, t64::rgroup_print_group); }

}  // namespace cmd
}  // namespace brendl
