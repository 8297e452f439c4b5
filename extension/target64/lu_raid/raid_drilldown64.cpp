// The request drill-down of a 64-bit target: one request followed from the LUN driver through the
// bind driver and the RAID-group driver (over hot spares and mirrors) to the disk's request
// blocks, each driver's records one level deeper than those above them.
#include "framework/output.h"
#include "framework/walk.h"
#include "target64/lu_raid/bd_requests64.h"
#include "target64/lu_raid/dh_requests64.h"
#include "target64/lu_raid/raid_requests64.h"
#include "target64/lu_raid/rgdb64.h"
#include "target64/printers64.h"
#include "target64/typed_read.h"

namespace brendl::t64 {
namespace {

constexpr const char* kRgdb = "RAID_GROUP_DB";
constexpr const char* kFruInfo = "RAID_FRU_INFO";
constexpr std::uint32_t kMinorUnread = 0xFFFFFFFF;  // no minor this flavour has

// The device of a drive position, as the next level names it.
struct Position {
    std::uint32_t unitType = 0, attributes = 0, swapped = 0, vid = 0;
};

// The FRUTS's position in the group's member array; false after the failure text.
bool readPosition(std::uint64_t rgdb, std::uint64_t fruts, Position* p) {
    const std::uint32_t stride = GetTypeSize(kFruInfo);
    std::uint32_t fruDb = 0, position = 0;
    if (!raidFieldOffset(kRgdb, "fru_db", &fruDb) || !raidWord(rgdb, kRgdb, "unit_type", &p->unitType) ||
        !raidWord(rgdb, kRgdb, "attribute_flags", &p->attributes) ||
        !raidWord(fruts, "RAID_FRU_TS", "position", &position))
        return false;
    const std::uint64_t entry = rgdb + fruDb + std::uint64_t(position) * stride;
    return raidWord(entry, kFruInfo, "swapped", &p->swapped) && raidWord(entry, kFruInfo, "dh_vid", &p->vid);
}

}  // namespace

void raid_print_iots_for_request(std::uint32_t minor, std::uint64_t request_id, std::uint32_t level) {
    std::uint64_t rgdb = 0;
    if (raid_read_rgdb(&rgdb, minor) == 0)
        return;
    std::uint32_t queueOffset = 0;
    std::uint64_t iots = 0;
    if (!raidFieldOffset(kRgdb, "active_q", &queueOffset) ||
        !raidQuad(rgdb + queueOffset, "RAID_IOTS_QUEUE", "tail", &iots))
        return;
    WalkGuard guard;
    while (iots != 0 && guard.next(iots)) {
        std::uint32_t iorbOffset = 0, commonOffset = 0;
        std::uint64_t id = 0;
        if (!raidFieldOffset("RAID_IOTS", "iorb", &iorbOffset) || !raidQuad(iots + iorbOffset, "IORB", "request_id", &id))
            return;
        if (id == request_id)
            raid_print_iots(iots, kModeTraverse, level);
        if (!raidFieldOffset("RAID_IOTS", "common", &commonOffset) ||
            !raidQuad(iots + commonOffset, "RAID_COMMON", "prev_ptr", &iots))
            return;
    }
}

std::uint32_t bd_print_bdts_for_request(std::uint32_t unit, std::uint64_t request_id, std::uint32_t level) {
    const std::uint64_t bddb = bd_bddb_ptr(unit);
    if (bddb == 0)
        return 0;
    std::uint64_t bdts = 0;
    const char* queue = nullptr;
    bd_find_bdts_for_request(bddb, request_id, &bdts, &queue);
    if (bdts == 0)
        return 0;
    printIndent(level);
    out("bdts found on %s queue\n", queue ? queue : "");
    std::uint32_t group = 0;
    // Without the unit's group there is no RAID group to search below the BD_TS.
    const bool haveGroup = bd_bddb_group(bddb, &group);
    bd_print_bdts_chain(bdts, level);
    if (haveGroup)
        raid_print_iots_for_request(group, bdts, level + 1);
    return 1;
}

void raid_print_fruts_next_level(std::uint64_t fruts, std::uint32_t level) {
    std::uint32_t group = kNoGroup;
    std::uint64_t rgdb = 0;
    raid_fruts_group(fruts, &group);
    if (group == kNoGroup || raid_read_rgdb(&rgdb, group) == 0) {
        out("\n");
        return;
    }
    Position p;
    if (!readPosition(rgdb, fruts, &p))
        return;
    if (p.vid == kNoDevice) {
        printIndent(level);
        out("group: %d type: %d swapped: %d dh_vid: 0x%x", group, p.unitType, p.swapped, p.vid);
        out("\n");
        return;
    }
    char name[kDeviceNameChars + 1] = {};
    std::uint32_t minor = kMinorUnread;
    read_device(p.vid, name, &minor);
    // Its failure text has ended the line; without the minor nothing below can be found.
    if (minor == kMinorUnread)
        return;
    printIndent(level);
    out("\n");
    const char* next = p.swapped != 0                                ? "Next level is a hot spare: vid: 0x%x name: %s minor: 0x%x"
                       : (p.attributes & kStripedMirrorAttribute) != 0 ? "Next level is a mirror: vid: 0x%x name: %s minor: 0x%x"
                                                                        : nullptr;
    printIndent(level);
    if (next != nullptr) {
        out(next, p.vid, name, minor);
        out("\n");
        raid_print_iots_for_request(minor, fruts, level);
        return;
    }
    out("Next level is the DH: vid: 0x%x name: %s minor: 0x%x", p.vid, name, minor);
    if (dh_print_fru_ddrbs(minor, fruts, level) == 0)
        out("\n");
}

}  // namespace brendl::t64
