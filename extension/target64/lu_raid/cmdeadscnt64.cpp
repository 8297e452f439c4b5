// !cmdeadscnt of the 64-bit-target flavour: the drive-death notifications still outstanding, per
// back-end bus and per RAID-group member, read by type and field name.
#include "framework/command.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "lu_raid/deads_line.h"
#include "lu_raid/status_shared.h"
#include "target64/lu_raid/status64.h"
#include "target64/typed_read.h"

#include <algorithm>

namespace brendl {
namespace t64 {
namespace {

const HelpRecord kHelp[] = {
    {"!cmdeadscnt\n  Display Deads count information  for FRUs, Buses, Groups\n", kStatusViews64},
};
const HelpRegistration registerHelp(kHelp);

// A 4-byte field; false after the failure text.
bool readWordField(std::uint64_t record, const char* type, const char* field, std::uint32_t* value)
{
    *value = 0;
    if (GetFieldData(record, type, field, sizeof *value, value) == 0)
        return true;
    printFieldDataFailure(type, field, record);
    return false;
}

bool readTableField(const char* field, std::uint64_t* table)
{
    *table = 0;
    if (GetFieldData(admDataAddress, "ADM_DATA", field, sizeof *table, table) == 0)
        return true;
    printFieldDataFailure("ADM_DATA", field, admDataAddress);
    return false;
}

}  // namespace
}  // namespace t64

namespace cmd {

void cmdeadscnt(const Call&)
{
    using namespace t64;
    const std::uint64_t environ = host::getExpression(kEnvironLocalSymbol64);
    out("CM Deads Count: \n\n");
    out("Bus based deads Count:[Bus--md_deads_outstanding] \n");
    const std::uint32_t environSize = GetTypeSize("CM_ENVIRON_LOCAL");
    DeadsLine line;
    for (std::uint32_t bus = 0; bus < kStatusBuses; ++bus) {
        std::uint32_t deads = 0;
        if (!readWordField(environ + std::uint64_t(bus) * environSize, "CM_ENVIRON_LOCAL", "md_deads_outstanding",
                           &deads))
            return;
        if (deads != 0) {
            line.append(bus, deads);
            if (line.length() >= kBusLineFlush)
                line.flush();
        }
    }
    if (!line.empty())
        line.flush();
    out("\n");

    // A pointer that cannot be read leaves the address 0; the table reads below then say so.
    std::uint64_t adm = 0;
    std::uint32_t got = 0;
    host::readMemory(host::getExpression(kAdmDataPointerSymbol), &adm, sizeof adm, &got);
    admDataAddress = adm;
    std::uint64_t groupTable = 0, fruTable = 0;
    if (!readTableField("raid_group_tabl", &groupTable) || !readTableField("fru_tabl", &fruTable))
        return;
    out("Group Based Deads Count[Group:::fru--fru_deads_in_progress] \n");
    std::uint32_t diskSet = 0;
    if (GetFieldOffset("RAID_GROUP", "disk_set", &diskSet) != 0) {
        printFieldOffsetFailure("disk_set", "RAID_GROUP");
        return;
    }
    const std::uint32_t groupSize = GetTypeSize("RAID_GROUP");
    const std::uint32_t memberSize = std::min<std::uint32_t>(GetTypeSize("UINT_32"), 4);
    const std::uint32_t fruSize = GetTypeSize("FRU");
    for (std::uint32_t g = 0; g < kRaidGroups64; ++g) {
        const std::uint64_t group = groupTable + std::uint64_t(g) * groupSize;
        if (GetShortField(group, "RAID_GROUP", kShortRecord) != 0) {
            out("Error reading RAID_GROUP at %p\n", group);
            return;
        }
        if (GetShortField(0, "state_flags", kShortField) == 0)
            continue;
        // A damaged count is cut at the members a group can have.
        const std::uint64_t members =
            std::min<std::uint64_t>(GetShortField(0, "num_disks", kShortField), kGroupMembers64);
        line = DeadsLine();
        line.start(g);
        bool counted = false;
        for (std::uint32_t k = 0; k < members; ++k) {
            std::uint32_t drive = 0;
            std::uint32_t read = 0;
            if (memberSize == 0 ||
                !host::readMemory(group + diskSet + std::uint64_t(k) * memberSize, &drive, memberSize, &read) ||
                read != memberSize)
                continue;  // no drive number: nothing to count for this member
            std::uint32_t deads = 0;
            // The drive number only places the read in the target's table.
            if (!readWordField(fruTable + std::uint64_t(drive) * fruSize, "FRU", "fru_deads_in_progress", &deads))
                return;
            if (deads != 0) {
                line.append(drive, deads);
                counted = true;
                if (line.length() >= kGroupLineFlush)
                    line.flush();
            }
        }
        if (!line.empty() && counted)
            line.flush();
    }
    out("\n");
}

}  // namespace cmd
}  // namespace brendl
