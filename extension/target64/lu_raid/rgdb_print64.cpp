// One RGDB of a 64-bit target: its minor, type, device, counters and flags, a spare's state, a
// group's disk map, the member list, its queues, and a striped-mirror group's mirrors.
#include "framework/abort.h"
#include "framework/host.h"
#include "framework/load_init.h"
#include "framework/output.h"
#include "lu_raid/raid_bits.h"
#include "lu_raid/raid_names.h"
#include "target64/lu_raid/adm_access64.h"
#include "target64/lu_raid/rgdb64.h"
#include "target64/lu_raid/status64.h"
#include "target64/typed_read.h"

#include <algorithm>
#include <cstdio>

namespace brendl::t64 {
namespace {

constexpr const char* kRgdbType = "RAID_GROUP_DB";
constexpr const char* kGroupType = "RAID_GROUP";
// Unit type 2 carrying the kBandwidth attribute is printed as RAID 3. Every other type takes its
// name from rg_type_name.
constexpr std::uint32_t kRaid5Unit = 2;
constexpr std::uint32_t kStripedMirror = 0x2, kBandwidth = 0x4, kProactiveSpare = 0x20;
constexpr std::uint32_t kNone = 0xFFFFFFFF;
constexpr std::uint32_t kHotSpareUnit = 0x20000;
constexpr std::uint32_t kNeedsRebuild = 0x1;
// Compared for equality with the whole degraded mask in the spare details, but tested as a bit in
// the equalize checkpoint.
constexpr std::uint32_t kSwappedIn = 1;
// The number of partition slots walked on each drive when listing a member's partitions.
constexpr std::uint32_t kDrivePartitions64 = 272;
constexpr std::uint32_t kMirrorLbas = 5;
// A drive name holds the text of any 32-bit drive number: "35791394_7_14".
constexpr std::size_t kDiskNameSize = 40;

// The RGDB flags by bit: the driver names bits 31 and 30 only.
const char* const kRgdbFlagNames[32] = {
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    "RG_DRIVER_WAITING_SHUTDOWN_CONTINUE", "RG_DRIVER_GROUP_SHUTDOWN"};

// Spare states by degraded mask; the two kinds differ only in the dead state's text.
const char* spareStateName(std::uint32_t mask, bool proactive) {
    // The mask selects the text. For example, mask 3 on a proactive spare gives "BOTH PC and PS
    // are DEAD", and any mask above 3, or 0, gives "UNKNOWN STATE".
    switch (mask) {
    case 1: return "SWAPPED IN";
    case 2: return "NOT SWAPPED";
    case 3: return proactive ? "BOTH PC and PS are DEAD" : "SWAPPED IN and DEAD";
    default: return "UNKNOWN STATE";
    }
}

// A field into buffer; false after the field-read text.
bool readField(std::uint64_t address, const char* type, const char* field, std::uint32_t size, void* buffer) {
    if (GetFieldData(address, type, field, size, buffer) == 0)
        return true;
    printFieldDataFailure(type, field, address);
    return false;
}
bool readWord(std::uint64_t address, const char* type, const char* field, std::uint32_t* value) {
    *value = 0;
    return readField(address, type, field, sizeof *value, value);
}
bool rgdbWord(std::uint64_t rgdb, const char* field, std::uint32_t* value) {
    return readWord(rgdb, kRgdbType, field, value);
}
bool groupDisks(std::uint64_t rg, std::uint32_t* count) {
    std::uint16_t disks = 0;
    if (!readField(rg, kGroupType, "num_disks", sizeof disks, &disks))
        return false;
    *count = disks;
    return true;
}

// width bytes at address into a zeroed word of up to 8 bytes; a short read is not reported.
std::uint64_t readRaw(std::uint64_t address, std::uint32_t width) {
    std::uint64_t value = 0;
    std::uint32_t done = 0;
    host::readMemory(address, &value, std::min<std::uint32_t>(width, sizeof value), &done);
    return value;
}

// The 16 drive numbers of the group's disk_set, read as one block; false after the offset text.
bool readDiskSet(std::uint64_t rg, std::int32_t (&disks)[kRgdbMembers64]) {
    std::uint32_t offset = 0;
    if (!lookupOffset(kGroupType, "disk_set", &offset))
        return false;
    // The array is zeroed first, so a short read leaves zeros in the positions not read. The byte
    // count is capped at the array's 64 bytes.
    std::fill(std::begin(disks), std::end(disks), 0);
    const std::uint32_t bytes = std::min<std::uint32_t>(kRgdbMembers64 * GetTypeSize("UINT_32"), sizeof disks);
    std::uint32_t done = 0;
    host::readMemory(rg + offset, disks, bytes, &done);
    return true;
}

// The two INT_16 of mirror_pos as one word, the first in its low half; false after the offset text.
bool readMirrorPosition(std::uint64_t rgdb, std::uint32_t* position) {
    std::uint32_t offset = 0;
    if (!lookupOffset(kRgdbType, "mirror_pos", &offset))
        return false;
    *position = static_cast<std::uint32_t>(readRaw(rgdb + offset, std::min<std::uint32_t>(2 * GetTypeSize("INT_16"), 4)));
    return true;
}

void raid_print_spare_details(std::uint64_t rgdb) {
    out("  The following checkpoints are only used when the hot spare is not swapped.\n");
    std::uint64_t checkpoint = 0;
    // Both checkpoints are read as 8 bytes but printed as their low 32 bits. A failed read of the
    // first one stops before the second is read.
    if (!readField(rgdb, kRgdbType, "degraded_checkpoint[0]", sizeof checkpoint, &checkpoint))
        return;
    out("  DEGRADED chk 0: 0x%08x\n", static_cast<std::uint32_t>(checkpoint));
    checkpoint = 0;
    if (!readField(rgdb, kRgdbType, "degraded_checkpoint[1]", sizeof checkpoint, &checkpoint))
        return;
    out("  DEGRADED chk 1: 0x%08x\n", static_cast<std::uint32_t>(checkpoint));
    out("  Health: %d\n", rgdb_health(rgdb));
    out("  Minor: 0x%x\n", rgdb_minor(rgdb));
    out("  Degraded bitmask: 0x%x\n", rgdb_degraded_bitmask(rgdb));
    out("  Attribute flag: 0x%x\n", rgdb_attribute_flags(rgdb));
    // Only a mask exactly equal to 1 goes on to name the FRU it swapped with.
    if (rgdb_degraded_bitmask(rgdb) != kSwappedIn)
        return;
    const std::uint64_t adm = readTargetPointer(host::getExpression(kAdmDataPointerSymbol), "\"ADM_DATA\"");
    const std::uint32_t drive = rgdb_group(rgdb);
    std::uint32_t offset = 0;
    if (!lookupOffset("ADM_DATA", "fru_tabl", &offset))
        return;
    const std::uint64_t table = readTargetPointer(adm + offset, "\"FRU*\"");
    std::uint32_t hot = 0;
    // The FRU table is indexed by drive times the size of FRU. The hot_fru field of that entry
    // names the partner.
    if (!readWord(table + std::uint64_t(drive) * GetTypeSize("FRU"), "FRU", "hot_fru", &hot))
        return;
    out("  Fru %d (0x%x) has swapped with fru %d (0x%x)\n", drive, drive, hot, hot);
}

void printSpareState(std::uint64_t rgdb, bool proactive) {
    std::uint32_t mask = 0;
    if (!rgdbWord(rgdb, "degraded_bitmask", &mask))
        return;
    out(proactive ? " Proactive Spare is: [%s]\n" : " Hot Spare is: [%s]\n", spareStateName(mask, proactive));
    raid_print_spare_details(rgdb);
}

void raid_print_rg_positions(std::uint64_t rgdb, std::uint64_t rg) {
    out("  position: ");
    std::uint32_t disks = 0;
    if (!groupDisks(rg, &disks))
        return;
    // The rows show the 16 positions the group has room for.
    disks = std::min(disks, kRgdbMembers64);
    for (std::uint32_t i = 0; i < disks; ++i)
        out("%7d |", i);
    out("\n");
    out("            ");
    for (std::uint32_t i = 0; i < disks; ++i) {
        std::uint32_t attributes = 0;
        if (!rgdbWord(rgdb, "attribute_flags", &attributes))
            return;
        // Without the striped-mirror attribute every cell is plain. With it, even positions are
        // marked p and odd ones s; for example, position 3 prints "-----s--|". A failed read
        // mid-row returns without ending the row.
        out("%s", !(attributes & kStripedMirror) ? "--------|" : i % 2 ? "-----s--|" : "-----p--|");
    }
    out("\n");
}

// The cells after "  disks:    ", then the name row.
void printDiskRows(const std::int32_t* disks, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i)
        out("%7d |", disks[i]);
    out("\n");
    out("  names:    ");
    for (std::uint32_t i = 0; i < count; ++i)
        raid_print_disk_name(static_cast<std::uint32_t>(disks[i]));
    out("\n");
}

void raid_print_rg_disks(std::uint64_t rg) {
    out("  disks:    ");
    std::uint32_t count = 0;
    std::int32_t disks[kRgdbMembers64];
    if (!groupDisks(rg, &count) || !readDiskSet(rg, disks))
        return;
    printDiskRows(disks, std::min(count, kRgdbMembers64));
}

// Each primary beside its secondary in the other half of the disk set.
void raid_print_striped_rg_disks(std::uint64_t rg) {
    std::uint32_t count = 0;
    std::int32_t disks[kRgdbMembers64];
    if (!groupDisks(rg, &count) || !readDiskSet(rg, disks))
        return;
    // The first half of the set holds primaries and the second half their secondaries, interleaved
    // here. For example, count 6 gives half 3, and disks a b c d e f print as a d b e c f. An odd
    // count drops the last disk: 7 shows 6.
    const std::uint32_t half = std::min(count / 2, kRgdbMembers64 / 2);
    std::int32_t paired[kRgdbMembers64];
    for (std::uint32_t j = 0; j < half; ++j) {
        paired[2 * j] = disks[j];
        paired[2 * j + 1] = disks[half + j];
    }
    out("  disks:    ");
    printDiskRows(paired, 2 * half);
}

void raid_print_rg_disk_map(std::uint64_t rgdb) {
    // The ADM table pointers are cached before adm_rg_addr resolves the group.
    cacheAdmTablePointers();
    std::uint32_t group = 0;
    if (!rgdbWord(rgdb, "group", &group))
        return;
    std::uint64_t rg = 0;
    adm_rg_addr(group, &rg);
    std::uint32_t disks = 0;
    if (!groupDisks(rg, &disks))
        return;
    out("  total disks:     %2d\n", disks);
    raid_print_rg_positions(rgdb, rg);
    std::uint32_t attributes = 0;
    if (!rgdbWord(rgdb, "attribute_flags", &attributes))
        return;
    if (attributes & kStripedMirror)
        raid_print_striped_rg_disks(rg);
    else
        raid_print_rg_disks(rg);
}

// The drive's partitions that belong to the group, with the unit's checkpoint at position x.
bool printMemberPartitions(std::uint64_t fru, std::uint32_t group, std::uint32_t x) {
    const std::uint32_t slotSize = GetTypeSize("FRU_TBL_PARTITION_TABLE");
    // Unbound slots and partitions whose logical unit belongs to another group are skipped. Any
    // read failure returns false, which ends the caller's member list.
    for (std::uint32_t p = 0; p < kDrivePartitions64; ++p) {
        std::uint32_t offset = 0, lun = 0, owner = 0;
        if (!lookupOffset("FRU", "partition_table", &offset) ||
            !readWord(fru + offset + std::uint64_t(p) * slotSize, "FRU_TBL_PARTITION_TABLE", "lun", &lun))
            return false;
        if (lun == kNone)
            continue;
        std::uint64_t unit = 0;
        adm_lu_addr(lun, &unit);
        if (!readWord(unit, "LOGICAL_UNIT", "group_id", &owner))
            return false;
        if (owner != group)
            continue;
        out("     Part:%2d Lun: %3d(0x%2x)", p, lun, lun);
        std::uint32_t fruInfo = 0, flags = 0;
        std::uint64_t checkpoint = 0;
        if (!lookupOffset("LOGICAL_UNIT", "fru_info", &fruInfo))
            return false;
        // x indexes the unit's GLUT_FRU_INFO array. The result is the member's position in the
        // group, not its index in the RGDB's member list.
        const std::uint64_t position = unit + fruInfo + std::uint64_t(x) * GetTypeSize("GLUT_FRU_INFO");
        if (!readField(position, "GLUT_FRU_INFO", "checkpoint", sizeof checkpoint, &checkpoint) ||
            !readWord(position, "GLUT_FRU_INFO", "flags", &flags))
            return false;
        out(" checkpoint: 0x%08I64X Flags: 0x%04x ", checkpoint, flags);
        if (flags & kNeedsRebuild)
            out("NEEDS_REBUILD ");
        out("\n");
    }
    return true;
}

// A mirror member's counters and its five LBAs, each read as at most 8 bytes.
bool printMirrorDb(std::uint64_t rgdb, std::uint32_t i) {
    const std::uint64_t a = rgdb_fru_mirror_db_addr(rgdb, i);
    std::uint32_t reads = 0, writes = 0, index = 0;
    if (!readWord(a, "RAID_MIRROR_OPT_DB", "rd_io_count", &reads) ||
        !readWord(a, "RAID_MIRROR_OPT_DB", "wr_io_count", &writes) ||
        !readWord(a, "RAID_MIRROR_OPT_DB", "lba_index", &index))
        return false;
    out("    mirror db: rd_io:0x%x wr_io:0x%x index:0x%x\n", reads, writes, index);
    // The five LBAs are read from the start of the record at a, LBA_T apart, and each is printed
    // as its low 32 bits.
    const std::uint32_t lbaSize = GetTypeSize("LBA_T");
    out("    lbas:");
    for (std::uint32_t k = 0; k < kMirrorLbas; ++k)
        out("0x%x ", static_cast<std::uint32_t>(readRaw(a + std::uint64_t(k) * lbaSize, lbaSize)));
    out("\n");
    return true;
}

// The mirrors of a striped-mirror group being listed: a mirror that carries the striped-mirror
// attribute too does not list them again from inside the listing.
bool inMirrorListing = false;

}  // namespace

void raid_print_disk_name(std::uint32_t drive) {
    char name[kDiskNameSize];
    // The number is split by 120 and then by 15. For example, drive 137 gives 137/120 = 1, 17/15 =
    // 1 and 137%15 = 2, which is "1_1_2". A name longer than 7 characters widens its cell.
    std::snprintf(name, sizeof name, "%u_%u_%u", drive / 120, drive % 120 / 15, drive % 15);
    out("%7s |", name);
}

void raid_print_hs_equalize_checkpoint(std::uint64_t rgdb, std::uint32_t position) {
    std::uint32_t minor = 0, drive = 0, mask = 0;
    if (!rgdbWord(rgdb, "minor", &minor) || !rgdbWord(rgdb, "group", &drive) ||
        !rgdbWord(rgdb, "degraded_bitmask", &mask))
        return;
    // The checkpoint is printed only for a disk minor with the swapped-in bit set, and only at
    // member position 1.
    if (!rgdbDiskMinor(minor) || !(mask & kSwappedIn) || position != 1)
        return;
    std::uint64_t fru = 0;
    adm_fru_addr(drive, &fru);
    std::uint32_t hot = 0;
    if (!readWord(fru, "FRU", "hot_fru", &hot) || hot == kNone)
        return;
    std::uint32_t offset = 0;
    if (!lookupOffset("FRU", "partition_table", &offset))
        return;
    // The partner's first partition slot gives the logical unit and its fru_info index. The unit
    // must be of the hot-spare type for the checkpoint to be read at that index.
    std::uint64_t swapped = 0;
    adm_fru_addr(hot, &swapped);
    const std::uint64_t slot = swapped + offset;
    std::uint32_t lun = 0, index = 0, type = 0;
    if (!readWord(slot, "FRU_TBL_PARTITION_TABLE", "lun", &lun) ||
        !readWord(slot, "FRU_TBL_PARTITION_TABLE", "lun_fru_info_index", &index))
        return;
    std::uint64_t unit = 0;
    adm_lu_addr(lun, &unit);
    if (!readWord(unit, "LOGICAL_UNIT", "unit_type", &type) || type != kHotSpareUnit)
        return;
    if (!lookupOffset("LOGICAL_UNIT", "fru_info", &offset))
        return;
    std::uint64_t checkpoint = 0;
    if (!readField(unit + offset + std::uint64_t(index) * GetTypeSize("GLUT_FRU_INFO"), "GLUT_FRU_INFO", "checkpoint",
                   sizeof checkpoint, &checkpoint))
        return;
    out("   HS Equalize checkpoint: 0x%08I64X\n", checkpoint);
}

void raid_print_rgdb_frus(std::uint64_t rgdb) {
    std::uint32_t group = 0, type = 0;
    if (!rgdbWord(rgdb, "group", &group) || !rgdbWord(rgdb, "unit_type", &type))
        return;
    std::uint64_t rg = 0;
    adm_rg_addr(group, &rg);
    // The member accessors below use the offsets this call caches. It must run before the first
    // rgdb_fru_dh_vid.
    rgdb_fru_info_offsets();
    std::uint32_t disks = 0, mirrorPosition = 0;
    std::int32_t diskSet[kRgdbMembers64];
    if (!groupDisks(rg, &disks) || !readDiskSet(rg, diskSet) || !readMirrorPosition(rgdb, &mirrorPosition))
        return;
    // The list ends at the first member whose dh_vid is kNone, or after 16 members.
    for (std::uint32_t i = 0; i < kRgdbMembers64 && rgdb_fru_dh_vid(rgdb, i) != kNone; ++i) {
        if (abortRequested())
            return;
        std::uint32_t minor = 0;
        if (!rgdbWord(rgdb, "minor", &minor))
            return;
        const std::uint32_t vid = rgdb_fru_dh_vid(rgdb, i);
        const std::uint32_t swapped = rgdb_fru_swapped(rgdb, i);
        // Mirror units map member i to (disks/2)*i + mirrorPosition. For example, 8 disks with
        // position 1 put member 1 at x = 5. Other units use i directly.
        const std::uint64_t x =
            type == kRgMirrorUnit ? std::uint64_t(disks / 2) * i + mirrorPosition : std::uint64_t(i);
        // A position past the disk set read shows no drive.
        if (group >= kGroupMinors64 || x >= kRgdbMembers64) {
            out("   fru[%d] vid:0x%x swapped:0x%x\n", i, vid, swapped);
        } else {
            if (rgdbDiskMinor(minor))
                raid_print_hs_equalize_checkpoint(rgdb, i);
            const std::int32_t drive = diskSet[x];
            std::uint64_t fru = 0;
            adm_fru_addr(static_cast<std::uint32_t>(drive), &fru);
            out("   fru[%d] disk:[%d] vid:[0x%x] swapped:[0x%x]\n", i, drive, vid, swapped);
            raid_print_device(vid);
            // A failed partition read ends the whole member list, not only this member.
            if (!printMemberPartitions(fru, group, static_cast<std::uint32_t>(x)))
                return;
        }
        // Mirror minors also print their mirror database, whether or not the member's drive was
        // shown.
        if (rgdbMirrorMinor(minor)) {
            if (abortRequested() || !printMirrorDb(rgdb, i))
                return;
        }
    }
}

void raid_print_rgdb(std::uint64_t rgdb_value, std::uint64_t rgdb) {
    std::uint32_t minor = 0, type = 0, attributes = 0, group = 0;
    if (!rgdbWord(rgdb, "minor", &minor))
        return;
    out("  minor: 0x%x", minor);
    if (!rgdbWord(rgdb, "unit_type", &type) || !rgdbWord(rgdb, "attribute_flags", &attributes))
        return;
    if (type == kRaid5Unit && (attributes & kBandwidth))
        out(" type: 0x%x - RAID 3", type);
    else
        out(" type: 0x%x - %s", type, raid::rg_type_name(type));
    if (!rgdbWord(rgdb, "group", &group))
        return;
    // The minor's range decides how group is shown: as a top-level or striped-mirror group, as a
    // mirror group with its position, or as a disk.
    if (rgdbGroupMinor(minor)) {
        out(attributes & kStripedMirror ? " striped mirror group %#x (%d)\n" : " group: %#x (%d)\n", group, group);
    } else if (rgdbMirrorMinor(minor)) {
        std::uint32_t position = 0;
        if (!readMirrorPosition(rgdb, &position))
            return;
        out(" group: %#x", group);
        out(" position: %#x\n", position);
    } else {
        out(" disk: %#x\n", group);
    }
    std::uint32_t vid = 0, opens = 0, degraded = 0, needsContinue = 0, flags = 0;
    if (!rgdbWord(rgdb, "vid", &vid))
        return;
    raid_print_device(vid);
    if (!rgdbWord(rgdb, "open_count", &opens))
        return;
    out("  open cnt: 0x%x", opens);
    if (!rgdbWord(rgdb, "degraded_bitmask", &degraded))
        return;
    out(" degraded mask: 0x%x", degraded);
    if (!rgdbWord(rgdb, "needs_continue_bitmask", &needsContinue))
        return;
    out(" needs_continue_bitmask: 0x%x", needsContinue);
    if (!rgdbWord(rgdb, "flags", &flags))
        return;
    out(" flags: 0x%08x ", flags);
    raid_print_flag_names(flags, kRgdbFlagNames);
    out("  attribute flags: 0x%08x ", attributes);
    // Minors outside the disk range print no spare state. Only top-level group minors go on to the
    // disk map.
    if (!rgdbDiskMinor(minor)) {
        out("\nNot a hot spare with minor 0x%x!\n", minor);
        if (rgdbGroupMinor(minor))
            raid_print_rg_disk_map(rgdb);
    } else if (type == kRgDiskUnit && (attributes & kProactiveSpare)) {
        printSpareState(rgdb, true);
        // The disk entry's drive number is taken as the group number here.
        raid_print_rg_disk_map(rgdb);
    } else {
        printSpareState(rgdb, false);
    }
    out("\n");
    raid_print_rgdb_frus(rgdb);

    const char* const queues[] = {"active_q", "wait_q"};
    std::uint64_t head[2] = {}, tail[2] = {};
    std::uint32_t count[2] = {};
    // Both queues are read before anything is printed, so a failure on wait_q prints neither line.
    for (int q = 0; q < 2; ++q) {
        std::uint32_t offset = 0;
        if (!lookupOffset(kRgdbType, queues[q], &offset))
            return;
        const std::uint64_t queue = rgdb + offset;
        if (!readField(queue, "RAID_IOTS_QUEUE", "head", sizeof head[q], &head[q]) ||
            !readField(queue, "RAID_IOTS_QUEUE", "tail", sizeof tail[q], &tail[q]) ||
            !readWord(queue, "RAID_IOTS_QUEUE", "count", &count[q]))
            return;
    }
    out("  Active q: head:0x%I64x tail:0x%I64x count:0x%x\n", head[0], tail[0], count[0]);
    out("  Wait q: head:0x%I64x tail:0x%I64x count:0x%x\n", head[1], tail[1], count[1]);
    std::uint32_t offset = 0, busies = 0;
    if (!lookupOffset(kRgdbType, "iots_queue_p", &offset))
        return;
    // iots_queue_p is read as a raw pointer of the target's pointer size, then followed to read
    // busy_count.
    const std::uint64_t resources = readRaw(rgdb + offset, GetTypeSize("RAID_RESOURCE_QUEUE*"));
    if (!readWord(resources, "RAID_RESOURCE_QUEUE", "busy_count", &busies))
        return;
    out("iots_q 0x%p busies:0x%x\n", resources, busies);
    // A striped-mirror group lists its mirror RGDBs. The guard in raid_print_mirror_rgdbs keeps a
    // nested call from listing them again.
    if (attributes & kStripedMirror)
        raid_print_mirror_rgdbs(group);
    out("\n");
}

void raid_print_mirror_rgdbs(std::uint32_t group) {
    if (inMirrorListing)
        return;
    // Cleared also when a field too large for its buffer abandons the command.
    struct Listing {
        Listing() { inMirrorListing = true; }
        ~Listing() { inMirrorListing = false; }
    } listing;
    std::uint64_t rgdb = 0;
    // Mirror k of the group is at minor group + k*kGroupMinors64. For example, group 2 reads
    // kGroupMinors64+2, then 2*kGroupMinors64+2, and so on. The sum is formed in 64 bits so it
    // cannot wrap before the kMinors64 test ends the loop.
    for (std::uint32_t k = 1; k <= kMirrorsListed64; ++k) {
        if (abortRequested())
            break;
        const std::uint64_t minor = group + std::uint64_t(kGroupMinors64) * k;
        if (minor >= kMinors64)
            break;
        if (std::uint64_t address = raid_read_rgdb(&rgdb, static_cast<std::uint32_t>(minor)))
            raid_print_rgdb(address, rgdb);
    }
}

}  // namespace brendl::t64
