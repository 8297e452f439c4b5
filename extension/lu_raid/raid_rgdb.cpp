// !raid_rgdb, !raid_mirror_rgdb, !raid_disk_rgdb, !raid_spares: the RAID-group driver's instance
// records with their members, disk map and spare state.
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/load_init.h"
#include "framework/output.h"
#include "framework/strings.h"
#include "framework/target.h"
#include "framework/walk.h"
#include "lu_raid/adm_image.h"
#include "lu_raid/lu_records.h"
#include "lu_raid/raid_frame.h"

#include <cstring>

namespace brendl {
namespace {

// Prints the RAID-group driver's RGDB records, chosen by minor number: group minors run from 0 to
// groupMinors, mirror minors from there to diskMinorBase, and disk minors from there to minors.
// Each command either lists a whole range through raid_find_rgdbs or reads one RGDB by number and
// hands it to raid_print_rgdb. That printer shows the header, the spare state, the disk map, each
// member with its partitions and the queues, and for a striped mirror the group's mirror RGDBs.
// Drive, unit and group details come from the admin image tables, each entry number checked
// against its table first.
const HelpRecord kHelp[] = {
    {"!raid_disk_rgdb\n   Display RAID GROUP DB information for all disk drivers\n!raid_disk_rgdb <disk>\n   Display "
     "RAID GROUP DB information for the specified disk\n",
     kTarget32Flavours},
    {"!raid_mirror_rgdb\n   Display RAID GROUP DB information for all mirror drivers\n!raid_mirror_rgdb <group>\n   "
     "Display RAID GROUP DB information for the specified mirror group\n",
     kTarget32Flavours},
    {"!raid_rgdb\n   Display RAID GROUP DB information for all top level raid drivers\n!raid_rgdb <group>\n   "
     "Display RAID GROUP DB information for the specified group\n",
     kTarget32Flavours},
    {"!raid_spares\n   Display information for all the bound hot and proactive spares in the Raid group driver\n"
     "!raid_spares\n   Display information for all hot spares\n!raid_spares -s\n   Display information for all "
     "swapped-in hot spares (including proactive spares)\n!raid_spares -p\n   Display information for all proactive "
     "spares\n!raid_spares <disk>\n   Display information for a specific FRU\n",
     kTarget32Flavours},
};
const HelpRegistration registerHelp(kHelp);

// A unit type of 2 with the bandwidth attribute prints as RAID 3; every other type takes its name
// from raid::rg_type_name.
constexpr std::uint32_t kRaid5Type = 2;
// Attribute bits: the striped-mirror bit pairs the disk map into primary and secondary and starts
// the mirror walk; the proactive-spare bit counts only on an RGDB whose unit type is the disk
// type.
constexpr std::uint32_t kStripedMirror = 0x2, kBandwidth = 0x4, kProactiveSpare = 0x20;
// A member vid of all ones ends the member list, and a hot FRU of all ones means there is no
// swapped drive to follow.
constexpr std::uint32_t kNoVid = 0xFFFFFFFF;
constexpr std::uint32_t kNoLun = 0xFFFFFFFF;
// Only a unit of this type lets the HS equalize checkpoint line print.
constexpr std::uint32_t kHotSpareUnit = 0x20000;
// Tested in the flags of the unit's fruInfo entry at the member's slot, not at its disk-set index.
constexpr std::uint32_t kNeedsRebuild = 0x1;
// Disk names are at most "bbbbbbbbbb_e_s".
constexpr std::size_t kDiskNameSize = 40;

// Printing the mirrors of a striped-mirror group: a mirror that carries the attribute too does not
// start the walk again.
bool inMirrorWalk = false;

const LuRaidLayouts& adm() { return luRaidLayouts(); }

// The drive, unit and group entries an RGDB names, each checked against its table first.
bool readFru(std::uint32_t disk, Record& fru) {
    // The table check comes first, so a number outside the FRU table never reaches the read and
    // simply answers false.
    return entryNumber(disk, adm().adm.frus) != kNoEntry && raid_read_adm_fru(disk, fru);
}
bool readUnit(std::uint32_t lun, Record& unit) {
    return entryNumber(lun, adm().adm.units) != kNoEntry && raid_read_adm_lu(lun, unit);
}

// The RAID_GROUP entry of the RGDB's group number for the printers that go on after a failed read:
// false, nothing read, for a number outside the table; after a failed read the entry holds the
// bytes that were read (*kept) and 0 for the rest.
bool readMemberGroup(const Record& rgdb, Record& group, std::uint32_t* kept) {
    std::uint32_t g = rgdb.word(raidDriverLayouts().rgdb.group);
    *kept = 0;
    if (entryNumber(g, adm().adm.groups) == kNoEntry)
        return false;
    // The read's own result is not consulted; callers judge what is usable from *kept, as
    // raid_print_rgdb_frus does before trusting a disk number.
    raid_read_adm_rg(g, group, kept);
    return true;
}

bool proactiveSpare(const Record& rgdb) {
    const RgdbLayout& G = raidDriverLayouts().rgdb;
    // Both tests are needed: the attribute bit alone on a group or mirror RGDB does not make it a
    // proactive spare.
    return rgdb.word(G.unitType) == G.diskType && (rgdb.word(G.attributes) & kProactiveSpare);
}

void printSpareDetails(const Record& rgdb) {
    const RgdbLayout& G = raidDriverLayouts().rgdb;
    // The degraded mask drives both the state name printed by the callers and the swap line below.
    std::uint32_t mask = rgdb.word(G.degradedMask);
    out("  The following checkpoints are only used when the hot spare is not swapped.\n");
    out("  DEGRADED chk 0: 0x%08x\n", static_cast<std::uint32_t>(rgdb.get(G.checkpoint0)));
    out("  DEGRADED chk 1: 0x%08x\n", static_cast<std::uint32_t>(rgdb.get(G.checkpoint1)));
    out("  Health: %d\n", rgdb.word(G.health));
    out("  Minor: 0x%x\n", rgdb.word(G.minor));
    out("  Degraded bitmask: 0x%x\n", mask);
    out("  Attribute flag: 0x%x\n", rgdb.word(G.attributes));
    // The swap line: mask 1 for either kind of spare, mask 2 for a proactive one.
    if (mask != 1 && !(mask == 2 && proactiveSpare(rgdb)))
        return;
    std::uint32_t fruTable = 0;
    // The FRU table base is read from the target rather than through readFru, so the entry for the
    // disk is addressed directly from that base.
    if (!readAdmTablePointer(target32().admTables->fruTable, "FRU", &fruTable))
        return;
    // For a disk RGDB the group field holds the disk number, as raid_print_rgdb shows it under
    // "disk:".
    std::uint32_t disk = rgdb.word(G.group);
    Record fru = fruRecord();
    // The disk number only places the read in the target's table.
    if (!fru.readBlock(std::uint32_t(fruTable + disk * adm().fru.size), "FRU"))
        return;
    // The hot FRU word of the disk's entry is the drive it swapped with; a table at 0x1000 with
    // 0x40-byte entries puts disk 3 at 0x10C0.
    std::uint32_t hot = fru.word(adm().fru.hotFru);
    out("  Fru %d (0x%x) has swapped with fru %d (0x%x)\n", disk, disk, hot, hot);
}

void raid_print_hot_spare_state(const Record& rgdb) {
    out(" Hot Spare is: [%s]\n", raid::hot_spare_state_name(rgdb.word(raidDriverLayouts().rgdb.degradedMask)));
    printSpareDetails(rgdb);
}

void raid_print_proactive_spare_state(const Record& rgdb) {
    out(" Proactive Spare is: [%s]\n",
        raid::proactive_spare_state_name(rgdb.word(raidDriverLayouts().rgdb.degradedMask)));
    printSpareDetails(rgdb);
}

void raid_print_rg_disk_map(const Record& rgdb) {
    const RgdbLayout& G = raidDriverLayouts().rgdb;
    cacheAdmTablePointers();
    Record group = raidGroupRecord();
    std::uint32_t kept = 0;
    // A group number outside the table prints nothing; a group read that failed part way still
    // prints, with the unread fields as 0.
    if (!readMemberGroup(rgdb, group, &kept))
        return;
    std::uint32_t n = raid_group_members(group);
    bool striped = rgdb.word(G.attributes) & kStripedMirror;
    out("  total disks:     %2d\n", group.word(adm().group.numDisks));
    out("  position: ");
    for (std::uint32_t i = 0; i < n; ++i)
        out("%7d |", i);
    out("\n");
    out("            ");
    for (std::uint32_t i = 0; i < n; ++i)
        out("%s", !striped ? "--------|" : i % 2 == 0 ? "-----p--|" : "-----s--|");
    out("\n");
    // A striped mirror shows each primary beside its secondary.
    std::uint32_t order[32];
    std::uint32_t shown = 0;
    if (striped) {
        // With n of 4 the disks show in group order 0, 2, 1, 3; an odd n pairs only n - 1 of them.
        for (std::uint32_t i = 0; i < n / 2; ++i) {
            order[shown++] = raid_group_disk(group, i);
            order[shown++] = raid_group_disk(group, i + n / 2);
        }
    } else {
        for (std::uint32_t i = 0; i < n; ++i)
            order[shown++] = raid_group_disk(group, i);
    }
    out("  disks:    ");
    for (std::uint32_t i = 0; i < shown; ++i)
        out("%7d |", order[i]);
    out("\n");
    out("  names:    ");
    for (std::uint32_t i = 0; i < shown; ++i) {
        char name[kDiskNameSize];
        // The name buffer holds the longest disk name the driver forms, so each name fits its
        // column as written.
        raid_disk_name(order[i], name, sizeof name);
        out("%7s |", name);
    }
    out("\n");
}

void raid_print_hs_equalize_checkpoint(const Record& rgdb, std::uint32_t position) {
    const RgdbLayout& G = raidDriverLayouts().rgdb;
    const LuRaidLayouts& L = adm();
    // Only a disk RGDB with bit 0 of its degraded mask set, and only at member position 1, has a
    // checkpoint line.
    if (!raidDiskMinor(rgdb.word(G.minor)) || !(rgdb.word(G.degradedMask) & 1) || position != 1)
        return;
    Record fru = fruRecord();
    if (!readFru(rgdb.word(G.group), fru))
        return;
    std::uint32_t hot = fru.word(L.fru.hotFru);
    // The same record is reused: after the drive is read, its hot FRU is read into it, and the
    // first partition of that hot drive names the unit.
    if (hot == kNoVid || !readFru(hot, fru))
        return;
    View first = fru.view().element(L.fru.partitions, 0);
    Record unit = logicalUnitRecord();
    // The unit must be readable and of hot-spare type, otherwise the line is dropped without a
    // message.
    if (!readUnit(first.word(L.partition.lun), unit) || unit.word(L.unit.unitType) != kHotSpareUnit)
        return;
    std::uint32_t slot = first.word(L.partition.lunFruInfoIndex);
    // The partition's fruInfo index is checked against the unit's fruInfo table before the element
    // is taken.
    if (entryNumber(slot, L.unit.fruInfo) == kNoEntry)
        return;
    out(" HS Equalize checkpoint: 0x%08I64X\n", unit.view().element(L.unit.fruInfo, slot).get(L.fruInfo.checkpoint));
}

// The units of one member's drive that belong to this group.
void printMemberPartitions(const Record& rgdb, std::uint32_t disk, std::uint32_t index, std::uint32_t position) {
    const LuRaidLayouts& L = adm();
    Record fru = fruRecord();
    if (!readFru(disk, fru))
        return;
    Record unit = logicalUnitRecord();
    std::uint32_t group = rgdb.word(raidDriverLayouts().rgdb.group);
    // Every partition slot of the drive is visited; empty slots, unreadable units and units of
    // another group are passed over silently.
    for (std::uint32_t p = 0; p < L.fru.partitions.count; ++p) {
        std::uint32_t lun = fru.view().element(L.fru.partitions, p).word(L.partition.lun);
        if (lun == kNoLun || !readUnit(lun, unit) || unit.word(L.unit.groupId) != group)
            continue;
        // The checkpoint and flags come from the fruInfo entry at the member's disk-set index,
        // while the rebuild test below uses the member's slot.
        View atDisk = unit.view().element(L.unit.fruInfo, index);
        out("     Part:%2d Lun: %3d(0x%2x)", p, lun, lun);
        out(" checkpoint: 0x%08I64X Flags: 0x%04x ", atDisk.get(L.fruInfo.checkpoint), atDisk.word(L.fruInfo.flags));
        if (unit.view().element(L.unit.fruInfo, position).word(L.fruInfo.flags) & kNeedsRebuild)
            out("NEEDS_REBUILD ");
        out("\n");
    }
}

void raid_print_rgdb_frus(const Record& rgdb) {
    const RgdbLayout& G = raidDriverLayouts().rgdb;
    const LuRaidLayouts& L = adm();
    Record group = raidGroupRecord();
    std::uint32_t kept = 0;
    bool haveGroup = readMemberGroup(rgdb, group, &kept);
    std::uint32_t number = rgdb.word(G.group);
    std::uint32_t minor = rgdb.word(G.minor);
    // members.count bounds both the guard and the loop, so a list with no terminating vid still
    // ends.
    WalkGuard walk(G.members.count);
    for (std::uint32_t i = 0; i < G.members.count && walk.next(); ++i) {
        View member = rgdb.view().element(G.members, i);
        std::uint32_t vid = member.word(G.memberVid);
        if (vid == kNoVid)
            break;
        std::uint32_t swapped = member.word(G.memberSwapped);
        std::uint64_t index = i;
        if (rgdb.word(G.unitType) == G.mirrorType)
            index = std::uint64_t(group.word(L.group.numDisks) / 2) * i + rgdb.word(G.position);
        // The group number must lie in the group minor range, the group entry must exist, and the
        // index must fit both the disk set and the unit's fruInfo table; otherwise only the short
        // line prints.
        bool inGroup = number < raidDriverLayouts().spaces.groupMinors && haveGroup &&
                       index < L.group.diskSet.count && index < L.unit.fruInfo.count;
        if (!inGroup) {
            out("   fru[%d] vid:0x%x swapped:0x%x\n", i, vid, swapped);
        } else {
            raid_print_hs_equalize_checkpoint(rgdb, i);
            std::uint32_t disk = raid_group_disk(group, std::uint32_t(index));
            out("   fru[%d] disk:[%d] vid:[0x%x] swapped:[0x%x]\n", i, disk, vid, swapped);
            raid_print_device(vid);
            // A disk number the failed group read did not reach names no drive.
            const Table& disks = L.group.diskSet;
            // The whole 4-byte disk entry must lie within the bytes read: with offset 0x10 and
            // stride 4, index 3 needs at least 0x20 bytes kept.
            if (std::uint64_t(disks.offset) + disks.stride * index + 4 <= kept)
                printMemberPartitions(rgdb, disk, std::uint32_t(index), i);
        }
        if (raidMirrorMinor(minor)) {
            // The abort test sits in the mirror branch so a long mirror listing can be stopped
            // between members.
            if (abortRequested())
                return;
            out("    mirror db: rd_io:0x%x wr_io:0x%x index:0x%x\n", member.word(G.readIos), member.word(G.writeIos),
                member.word(G.memberIndex));
            out("    lbas:");
            for (std::uint32_t k = 0; k < G.memberLbas.count; ++k)
                out("0x%x ", member.element(G.memberLbas, k).word(u32(0)));
            out("\n");
        }
    }
}

void raid_print_mirror_rgdbs(std::uint32_t group) {
    const RaidNumberSpaces& S = raidDriverLayouts().spaces;
    // A nested call from raid_print_rgdb returns at once, so each mirror prints a single time; the
    // flag is cleared at the end so the next command walks again.
    if (inMirrorWalk)
        return;
    inMirrorWalk = true;
    Record rgdb = rgdbRecord();
    WalkGuard walk(S.mirrorsPerGroup);
    for (std::uint32_t k = 1; k <= S.mirrorsPerGroup && walk.next(); ++k) {
        // The mirrors of group g sit at g + groupMinors * k: with groupMinors 0x100, group 5 gives
        // 0x105, 0x205 and so on until a minor reaches minors.
        std::uint64_t minor = group + std::uint64_t(S.groupMinors) * k;
        if (minor >= S.minors)
            break;
        // A zero address from raid_read_rgdb skips that minor and the walk goes on.
        if (std::uint32_t address = raid_read_rgdb(rgdb, static_cast<std::uint32_t>(minor)))
            raid_print_rgdb(address, rgdb);
    }
    inMirrorWalk = false;
}

void raid_print_hot_spare_rgdb(std::uint32_t disk) {
    const RaidNumberSpaces& S = raidDriverLayouts().spaces;
    // Disk numbers map to minors from diskMinorBase: with base 0x300 and 0x400 minors, disk 0x10
    // is minor 0x310 and disk 0x100 prints nothing.
    if (disk >= S.minors - S.diskMinorBase)
        return;
    Record rgdb = rgdbRecord();
    if (std::uint32_t address = raid_read_rgdb(rgdb, S.diskMinorBase + disk))
        raid_print_rgdb(address, rgdb);
}

void raid_print_spares(std::uint32_t selector) {
    const RaidDriverLayouts& R = raidDriverLayouts();
    const RaidNumberSpaces& S = R.spaces;
    const LuRaidLayouts& L = adm();
    out("showing minors 0x%x to 0x%x\n", S.diskMinorBase, S.minors - 1);
    Record rgdb = rgdbRecord();
    Record fru = fruRecord();
    WalkGuard walk(S.minors - S.diskMinorBase);
    for (std::uint32_t minor = S.diskMinorBase; minor < S.minors && walk.next(); ++minor) {
        std::uint32_t address = raid_read_rgdb(rgdb, minor);
        if (address == 0)
            continue;
        std::uint32_t disk = minor - S.diskMinorBase;
        // Drives missing from the FRU table, or whose first partition has no LUN, are not listed.
        if (!readFru(disk, fru) || fru.view().element(L.fru.partitions, 0).word(L.partition.lun) == kNoLun)
            continue;
        // A nonzero selector also needs a spare link and a degraded-mask bit in common: -s passes
        // 3, so bit 0 or 1, and -p passes 2, so only bit 1.
        if (selector != 0 &&
            (rgdb.word(R.rgdb.spareLink) == 0xFFFFFFFF || (rgdb.word(R.rgdb.degradedMask) & selector) == 0))
            continue;
        // A nonzero answer from raid_find_rgdbs_disk over the group minors for this disk skips it.
        if (raid_find_rgdbs_disk(0, S.groupMinors, disk) != 0)
            continue;
        raid_print_rgdb(address, rgdb);
    }
}

void findOrPrint(const Call& call, std::uint32_t start, std::uint32_t end) {
    clearAbort();
    // No argument lists the command's minor range; an argument is taken as the minor itself.
    if (*skipBlanks(call.args) == '\0') {
        raid_find_rgdbs(start, end);
        return;
    }
    Record rgdb = rgdbRecord();
    if (std::uint32_t address = raid_read_rgdb(rgdb, getArgN(call.args, 1)))
        raid_print_rgdb(address, rgdb);
}

}  // namespace

void raid_print_rgdb(std::uint32_t address, const Record& rgdb) {
    const RgdbLayout& G = raidDriverLayouts().rgdb;
    std::uint32_t minor = rgdb.word(G.minor);
    std::uint32_t type = rgdb.word(G.unitType);
    std::uint32_t attributes = rgdb.word(G.attributes);
    std::uint32_t group = rgdb.word(G.group);
    out("RAID GROUP DB 0x%x\n", address);
    out("  minor: 0x%x", minor);
    if (type == kRaid5Type && (attributes & kBandwidth))
        out(" type: 0x%x - RAID 3", type);
    else
        out(" type: 0x%x - %s", type, raid::rg_type_name(type));
    // The minor's range decides what the group field means: a group number, a mirror's group with
    // its position, or a disk number.
    if (raidGroupMinor(minor)) {
        out(attributes & kStripedMirror ? " striped mirror group %#x (%d)\n" : " group: %#x (%d)\n", group, group);
    } else if (raidMirrorMinor(minor)) {
        out(" group: %#x", group);
        out(" position: %#x\n", rgdb.word(G.position));
    } else {
        out(" disk: %#x\n", group);
    }
    raid_print_device(rgdb.word(G.vid));
    out("  open cnt: 0x%x", rgdb.word(G.openCount));
    out(" degraded mask: 0x%x", rgdb.word(G.degradedMask));
    // The older driver's RGDB has no needs-continue mask.
    if (present(G.needsContinueMask))
        out(" needs_continue_bitmask: 0x%x", rgdb.word(G.needsContinueMask));
    out(" flags: 0x%08x ", rgdb.word(G.flags));
    raid_print_flag_names(rgdb.word(G.flags), raid::rgdb_flag_names());
    out("  attribute flags: 0x%08x ", attributes);
    // Spare state prints only for disk minors; any other minor gets the "Not a hot spare" line
    // instead.
    if (!raidDiskMinor(minor))
        out("\nNot a hot spare with minor 0x%x!\n", minor);
    else if (proactiveSpare(rgdb))
        raid_print_proactive_spare_state(rgdb);
    else
        raid_print_hot_spare_state(rgdb);
    if (raidGroupMinor(minor))
        raid_print_rg_disk_map(rgdb);
    out("\n");
    // Members print after the disk map so the positions they name can be read against it.
    raid_print_rgdb_frus(rgdb);
    out("  Active q: head:0x%x tail:0x%x count:0x%x\n", rgdb.word(G.active.head), rgdb.word(G.active.tail),
        rgdb.word(G.active.count));
    out("  Wait q: head:0x%x tail:0x%x count:0x%x\n", rgdb.word(G.wait.head), rgdb.word(G.wait.tail),
        rgdb.word(G.wait.count));
    const IotsQueueLayout& Q = raidDriverLayouts().iotsQueue;
    Record iotsQueue(Q.size);
    std::uint32_t queueAddress = rgdb.word(G.iotsQueue);
    // An unreadable IOTS queue drops only its busies line; the rest of the record still prints.
    if (iotsQueue.readOnce(queueAddress, "RAID_IOTS_Q"))
        out("iots_q 0x%x busies:0x%x\n", queueAddress, iotsQueue.word(Q.busies));
    // The mirror walk comes last so the group's own lines precede those of its mirrors.
    if (attributes & kStripedMirror)
        raid_print_mirror_rgdbs(group);
    out("\n");
}

namespace cmd {

void raid_rgdb(const Call& call) {
    // Top-level groups are the minors from 0 up to groupMinors.
    findOrPrint(call, 0, raidDriverLayouts().spaces.groupMinors);
}

void raid_mirror_rgdb(const Call& call) {
    const RaidNumberSpaces& S = raidDriverLayouts().spaces;
    // Mirror RGDBs occupy the minors between the group range and the disk range.
    findOrPrint(call, S.groupMinors, S.diskMinorBase);
}

void raid_disk_rgdb(const Call& call) {
    const RaidNumberSpaces& S = raidDriverLayouts().spaces;
    clearAbort();
    if (*skipBlanks(call.args) == '\0') {
        raid_find_rgdbs(S.diskMinorBase, S.minors);
        return;
    }
    std::uint32_t disk = getArgN(call.args, 1);
    // The parsed disk number is echoed before the lookup, so an out-of-range disk still shows what
    // was asked for.
    out("Args: %x\n", disk);
    raid_print_hot_spare_rgdb(disk);
}

void raid_spares(const Call& call) {
    const char* args = call.args;
    // "-s" and "-p" must match the argument text exactly; any other text starting with a dash is
    // rejected, and anything else is taken as a disk number.
    if (*skipBlanks(args) == '\0')
        raid_print_spares(0);
    else if (std::strcmp(args, "-s") == 0)
        raid_print_spares(3);
    else if (std::strcmp(args, "-p") == 0)
        raid_print_spares(2);
    else if (args[0] == '-')
        out("INVALID ARGUMENTS %s\n", args);
    else
        raid_print_hot_spare_rgdb(getArgN(args, 1));
}

}  // namespace cmd
}  // namespace brendl
