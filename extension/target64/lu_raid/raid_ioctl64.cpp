// !raid_ioctl_log of the 64-bit-target flavour: the ring of the last 15 ioctls a RAID group's RGDB
// received, newest first, each entry read by type and field name.
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/output.h"
#include "framework/strings.h"
#include "framework/walk.h"
#include "lu_raid/raid_bits.h"
#include "lu_raid/raid_error_print.h"
#include "target64/cache/cache64.h"
#include "target64/typed_lines.h"
#include "target64/lu_raid/raid_records64.h"
#include "target64/lu_raid/rgdb64.h"
#include "target64/typed_read.h"

#include <cstdint>

namespace brendl {
namespace t64 {
namespace {

const HelpRecord kHelp[] = {
    {"!raid_ioctl_log <group>\n   Print ioctl log for the given Raid group\n", kRaidViews64},
};
const HelpRegistration registerHelp(kHelp);

constexpr const char* kLogType = "RAID_IOCTL_LOG";
constexpr const char* kEntryType = "RAID_IOCTL_REC";
// The ring's slots.
constexpr std::uint32_t kIoctlSlots = 15;

}  // namespace
}  // namespace t64

namespace cmd {

void raid_ioctl_log(const Call& call) {
    clearAbort();
    if (*skipBlanks(call.args) == '\0') {
        out("\n!raid_ioctl_log <group>\n");
        return;
    }
    std::uint64_t rgdb = 0;
    const std::uint64_t group = t64::raid_read_rgdb(&rgdb, getArgN(call.args, 1));
    std::uint64_t logOffset = 0, entriesOffset = 0;
    if (!t64::cache::offsetOf("RAID_GROUP_DB", "ioctl_log", logOffset))
        return;
    const std::uint64_t log = group + logOffset;
    std::uint32_t next = 0;
    if (!t64::cache::readWord32(log, t64::kLogType, "index", next))
        return;
    // An index beyond the ring is taken as 0: the newest entry is then the last slot.
    std::uint32_t slot = raid_ring_newest(next, t64::kIoctlSlots);
    raid_print_ioctl_heading();
    const std::uint64_t entrySize = t64::GetTypeSize(t64::kEntryType);
    WalkGuard walk(t64::kIoctlSlots);
    for (std::uint32_t i = 0; i < t64::kIoctlSlots && walk.next(); ++i) {
        if (!t64::cache::offsetOf(t64::kLogType, "log", entriesOffset))
            return;
        const std::uint64_t entry = log + entriesOffset + slot * entrySize;
        // A row whose entry cannot be bound is still shown, with 0 for what cannot be read.
        if (!t64::startRecord(entry, t64::kEntryType))
            out("Reading of RAID_IOCTL_REC at %p failed\n", entry);
        const std::uint32_t code = t64::low32(t64::fieldValue("ioctl_type"));
        const std::uint32_t extra = t64::low32(t64::fieldValue("extra_info"));
        const std::uint64_t lba = t64::fieldValue("lba");
        raid_print_ioctl_row(slot, code, lba, extra);
        slot = slot == 0 ? t64::kIoctlSlots - 1 : slot - 1;
    }
}

}  // namespace cmd
}  // namespace brendl
