// !raid_rgdb, !raid_mirror_rgdb, !raid_disk_rgdb and !raid_spares of the 64-bit-target flavour: the
// walks over the driver's minors, the bound spares and the disk-set search.
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/output.h"
#include "framework/strings.h"
#include "framework/walk.h"
#include "target64/lu_raid/adm_access64.h"
#include "target64/lu_raid/rgdb64.h"
#include "target64/lu_raid/status64.h"
#include "target64/typed_read.h"

#include <algorithm>
#include <cstring>

namespace brendl {
namespace t64 {
namespace {

const HelpRecord kHelp[] = {
    {"!raid_disk_rgdb\n   Display RAID GROUP DB information for all disk drivers\n!raid_disk_rgdb <disk>\n   Display "
     "RAID GROUP DB information for the specified disk\n",
     kStatusViews64},
    {"!raid_mirror_rgdb\n   Display RAID GROUP DB information for all mirror drivers\n!raid_mirror_rgdb <group>\n   "
     "Display RAID GROUP DB information for the specified mirror group\n",
     kStatusViews64},
    {"!raid_rgdb\n   Display RAID GROUP DB information for all top level raid drivers\n!raid_rgdb <group>\n   "
     "Display RAID GROUP DB information for the specified group\n",
     kStatusViews64},
    {"!raid_spares\n   Display information for all the bound hot and proactive spares in the Raid group driver\n"
     "!raid_spares\n   Display information for all hot spares\n!raid_spares -s\n   Display information for all "
     "swapped-in hot spares (including proactive spares)\n!raid_spares -p\n   Display information for all proactive "
     "spares\n!raid_spares <disk>\n   Display information for a specific FRU\n",
     kStatusViews64},
};
const HelpRegistration registerHelp(kHelp);

constexpr std::uint32_t kNone = 0xFFFFFFFF;
constexpr std::uint64_t kSearchFailed = ~std::uint64_t(0);

// Sets *value to zero before the read so a failed read leaves 0, prints the field-read failure
// text, and reports success as true.
bool rgdbWord(std::uint64_t rgdb, const char* field, std::uint32_t* value) {
    *value = 0;
    if (GetFieldData(rgdb, "RAID_GROUP_DB", field, sizeof *value, value) == 0)
        return true;
    printFieldDataFailure("RAID_GROUP_DB", field, rgdb);
    return false;
}

// Whether the drive is among the group's first num_disks disk_set entries (at most its 16); false
// with *failed set after a read failure.
bool groupHolds(std::uint64_t rg, std::uint32_t drive, bool* failed) {
    std::uint16_t disks = 0;
    if (GetFieldData(rg, "RAID_GROUP", "num_disks", sizeof disks, &disks) != 0) {
        printFieldDataFailure("RAID_GROUP", "num_disks", rg);
        *failed = true;
        return false;
    }
    // The loop bound is capped at kRgdbMembers64, so a corrupt count above 16 cannot index past
    // set. Each pass re-reads the whole 16-entry disk_set and tests only entry i.
    for (std::uint32_t i = 0; i < std::min<std::uint32_t>(disks, kRgdbMembers64); ++i) {
        std::uint32_t set[kRgdbMembers64] = {};
        if (GetFieldData(rg, "RAID_GROUP", "disk_set", sizeof set, set) != 0) {
            printFieldDataFailure("RAID_GROUP", "disk_set", rg);
            *failed = true;
            return false;
        }
        if (set[i] == drive)
            return true;
    }
    return false;
}

// The spare entry passes the listing's tests: its drive holds a bound partition, its state is
// one the mode asks for, and no top-level group counts the drive among its disks. False with
// *stop set after a failure that ends the listing.
bool listedSpare(std::uint64_t rgdb, std::uint32_t mode, bool* stop) {
    std::uint32_t drive = 0, offset = 0, lun = 0;
    // On a disk-minor RGDB the group field holds the drive number, which selects the FRU and is
    // the value the final search looks for.
    if (!rgdbWord(rgdb, "group", &drive) || !lookupOffset("FRU", "partition_table", &offset)) {
        *stop = true;
        return false;
    }
    std::uint64_t fru = 0;
    adm_fru_addr(drive, &fru);
    // Only the first partition slot of the drive, at offset 0 of partition_table, is examined.
    if (GetFieldData(fru + offset, "FRU_TBL_PARTITION_TABLE", "lun", sizeof lun, &lun) != 0) {
        printFieldDataFailure("FRU_TBL_PARTITION_TABLE", "lun", fru + offset);
        *stop = true;
        return false;
    }
    // An unbound first partition skips this spare quietly, without ending the listing.
    if (lun == kNone)
        return false;
    // Mode 0 lists every bound spare. Otherwise the degraded mask must share a bit with mode. For
    // example, mask 1 gives 1 & 2 = 0, so -p leaves it out, while 1 & 3 = 1, so -s lists it. A
    // spare whose hot_spare_fru is kNone is also left out.
    if (mode != 0) {
        std::uint32_t hotSpare = 0, mask = 0;
        if (!rgdbWord(rgdb, "hot_spare_fru", &hotSpare) || !rgdbWord(rgdb, "degraded_bitmask", &mask) ||
            !rgdbWord(rgdb, "group", &drive)) {
            *stop = true;
            return false;
        }
        if (hotSpare == kNone || (mask & mode) == 0)
            return false;
    } else if (!rgdbWord(rgdb, "group", &drive)) {
        *stop = true;
        return false;
    }
    // Only top-level minors [0, kGroupMinors64) are searched. The spare is listed only when the
    // search returns 0. kSearchFailed is nonzero, so a failed search also leaves the spare out.
    return raid_find_rgdbs_disk(0, kGroupMinors64, drive) == 0;
}

// The one minor named, else every minor of the range.
void namedOrRange(const Call& call, std::uint32_t start, std::uint32_t end) {
    clearAbort();
    // With no argument the whole range is walked. Otherwise the first argument is taken as a minor
    // number.
    if (*skipBlanks(call.args) == '\0') {
        raid_find_rgdbs(start, end);
        return;
    }
    std::uint64_t rgdb = 0;
    // raid_read_rgdb returns 0 for a minor past kMinors64 or an empty table entry, and then
    // nothing is printed.
    if (std::uint64_t address = raid_read_rgdb(&rgdb, getArgN(call.args, 1)))
        raid_print_rgdb(address, rgdb);
}

}  // namespace

void raid_find_rgdbs(std::uint32_t start, std::uint32_t end) {
    // end is exclusive and may equal kMinors64. When start equals end the check passes, the header
    // shows start to start-1, and no minor is read.
    if (start > end || end > kMinors64) {
        out("raid_find_rgdbs error: end:0x%x start:0x%x max:0x%x,\n", end, start, kMinors64);
        return;
    }
    out("showing minors 0x%x to 0x%x\n", start, end - 1);
    WalkGuard walk(end - start);
    // The walk also ends early whenever walk.next() returns false.
    for (std::uint32_t minor = start; minor < end && walk.next(); ++minor) {
        std::uint64_t rgdb = 0;
        if (std::uint64_t address = raid_read_rgdb(&rgdb, minor))
            raid_print_rgdb(address, rgdb);
    }
}

void raid_print_hot_spare_rgdb(std::uint32_t drive) {
    // drive counts from kDiskMinorBase64, not from 0. For example, drive 3 reads minor
    // kDiskMinorBase64 + 3. A drive whose minor would reach kMinors64 prints nothing.
    if (drive >= kMinors64 - kDiskMinorBase64)
        return;
    std::uint64_t rgdb = 0;
    if (std::uint64_t address = raid_read_rgdb(&rgdb, kDiskMinorBase64 + drive))
        raid_print_rgdb(address, rgdb);
}

// The result is the address of the first RGDB in [start, end) whose group's disk set holds drive.
// It is 0 both for no match and for a bad range, and kSearchFailed after a read failure.
std::uint64_t raid_find_rgdbs_disk(std::uint32_t start, std::uint32_t end, std::uint32_t drive) {
    if (start > end || end > kMinors64) {
        out("raid_find_rgdbs_disk error: end:0x%x start:0x%x max:0x%x,\n", end, start, kMinors64);
        return 0;
    }
    // Unlike the listing walks, this search runs without a WalkGuard and clears no abort.
    for (std::uint32_t minor = start; minor < end; ++minor) {
        std::uint64_t rgdb = 0;
        const std::uint64_t address = raid_read_rgdb(&rgdb, minor);
        if (address == 0)
            continue;
        std::uint32_t group = 0;
        if (!rgdbWord(rgdb, "group", &group))
            return kSearchFailed;
        std::uint64_t rg = 0;
        adm_rg_addr(group, &rg);
        bool failed = false;
        if (groupHolds(rg, drive, &failed))
            return address;
        if (failed)
            return kSearchFailed;
    }
    return 0;
}

void raid_print_spares(std::uint32_t mode) {
    out("showing minors 0x%x to 0x%x\n", kDiskMinorBase64, kMinors64 - 1);
    WalkGuard walk(kMinors64 - kDiskMinorBase64);
    for (std::uint32_t minor = kDiskMinorBase64; minor < kMinors64 && walk.next(); ++minor) {
        std::uint64_t rgdb = 0;
        const std::uint64_t address = raid_read_rgdb(&rgdb, minor);
        if (address == 0)
            continue;
        bool stop = false;
        // A spare that fails a test is skipped. A read failure, signalled by stop, ends the whole
        // listing instead.
        if (listedSpare(rgdb, mode, &stop))
            raid_print_rgdb(address, rgdb);
        else if (stop)
            return;
    }
}

}  // namespace t64

namespace cmd {

// Top-level group minors are [0, kGroupMinors64).
void raid_rgdb(const Call& call) { t64::namedOrRange(call, 0, t64::kGroupMinors64); }

// Mirror minors lie between the top-level range and the disk range: [kGroupMinors64,
// kDiskMinorBase64).
void raid_mirror_rgdb(const Call& call) { t64::namedOrRange(call, t64::kGroupMinors64, t64::kDiskMinorBase64); }

void raid_disk_rgdb(const Call& call) {
    clearAbort();
    if (*skipBlanks(call.args) == '\0') {
        t64::raid_find_rgdbs(t64::kDiskMinorBase64, t64::kMinors64);
        return;
    }
    // The argument here is a drive number relative to kDiskMinorBase64, not a minor.
    // raid_print_hot_spare_rgdb adds the base.
    const std::uint32_t drive = getArgN(call.args, 1);
    out("Args: %x\n", drive);
    t64::raid_print_hot_spare_rgdb(drive);
}

void raid_spares(const Call& call) {
    const char* args = call.args;
    // skipBlanks is used only for the empty test. The flags are compared with the whole unskipped
    // text, so "-s " with a trailing blank falls to the '-' case and is rejected. Mode 3 selects
    // mask bits 1 and 2, mode 2 only bit 2.
    if (*skipBlanks(args) == '\0')
        t64::raid_print_spares(0);
    else if (std::strcmp(args, "-s") == 0)
        t64::raid_print_spares(3);
    else if (std::strcmp(args, "-p") == 0)
        t64::raid_print_spares(2);
    else if (args[0] == '-')
        out("INVALID ARGUMENTS %s\n", args);
    else
        t64::raid_print_hot_spare_rgdb(getArgN(args, 1));
}

}  // namespace cmd
}  // namespace brendl
