// !cmdeadscnt: where the configuration manager still has drive-death notifications outstanding,
// per back-end bus and per RAID-group member, read from the target record by record.
#include "enclosure/env_layouts.h"
#include "framework/command.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/output.h"
#include "framework/profile.h"
#include "framework/record.h"
#include "framework/target.h"
#include "lu_raid/deads_line.h"
#include "lu_raid/lu_records.h"
#include "msfmt/msfmt.h"

#include <cstring>

namespace brendl {
namespace {

// The command's help text, offered only on the 32-bit target flavours.
const HelpRecord kHelp[] = {
    {"!cmdeadscnt\n  Display Deads count information  for FRUs, Buses, Groups\n", kTarget32Flavours},
};
const HelpRegistration registerHelp(kHelp);

// Symbol of the per-bus environment array; the same string also serves as the label for the block
// read.
constexpr const char* kEnvironLocal = "VERIDADOR!cm_environ_local";
}  // namespace

namespace cmd {

// Prints buses with outstanding deads first. It then prints each used RAID group with those member
// drives whose FRU record shows deads in progress. Each output line is flushed once it passes its
// length limit.
void cmdeadscnt(const Call&) {
    const EnclosureLayouts& E = *target32().enclosure;
    const LuRaidLayouts& L = luRaidLayouts();
    std::uint64_t environ = resolveSymbol(kEnvironLocal);
    if (environ == 0)
        return;
    // Every bus's record, in one piece.
    const std::uint32_t busSize = E.environLocal.size;
    // One block covers every bus; bus b's record starts at b times busSize.
    Record env(E.buses * busSize);
    if (!env.readBlock(environ, kEnvironLocal))
        return;

    out("CM Deads Count: \n\n");
    out("Bus based deads Count:[Bus--md_deads_outstanding] \n");
    DeadsLine line;
    for (std::uint32_t bus = 0; bus < E.buses; ++bus) {
        View record = env.view().part(bus * busSize, busSize);
        // Buses with a zero count add nothing to the line.
        if (std::uint32_t deads = record.word(E.environLocal.mdDeadsOutstanding)) {
            line.append(bus, deads);
            // The item is appended before the length is checked, so a flushed line can run past 65
            // characters.
            if (line.length() >= kBusLineFlush)
                line.flush();
        }
    }
    // Prints the partial line left after the last bus.
    if (!line.empty())
        line.flush();
    out("\n");

    // If either table pointer cannot be read, the command ends after the bus section.
    std::uint32_t groupTable = 0, fruTable = 0;
    if (!readAdmTablePointer(target32().admTables->raidGroupTable, "RAID_GROUP", &groupTable) ||
        !readAdmTablePointer(target32().admTables->fruTable, "FRU", &fruTable))
        return;
    out("Group Based Deads Count[Group:::fru--fru_deads_in_progress] \n");
    Record group = raidGroupRecord();
    Record fru = fruRecord();
    // Any failed group read ends the whole command. Groups whose state flags are zero are treated
    // as unused and skipped.
    for (std::uint32_t g = 0; g < L.adm.groups.count; ++g) {
        if (!read_raid_group(groupTable + g * L.group.size, group))
            return;
        if (group.word(L.group.stateFlags) == 0)
            continue;
        // Each group starts a fresh line with its group number and the ::: separator.
        line = DeadsLine();
        line.start(g);
        bool counted = false;
        std::uint32_t members = group.word(L.group.numDisks);
        // The member count is clipped to the capacity of the disk set, so a corrupt count never
        // indexes past the array.
        if (members > L.group.diskSet.count)
            members = L.group.diskSet.count;
        for (std::uint32_t k = 0; k < members; ++k) {
            std::uint32_t d = group.view().element(L.group.diskSet, k).word(u32(0));
            // The drive number only places the read in the target's table.
            if (!fru.readBlock(std::uint32_t(fruTable + d * L.fru.size), "FRU"))
                return;
            if (std::uint32_t deads = fru.word(L.fru.deadsInProgress)) {
                line.append(d, deads);
                counted = true;
                if (line.length() >= kGroupLineFlush)
                    line.flush();
            }
        }
        // A group whose members all show zero deads prints nothing, not even its prefix.
        if (!line.empty() && counted)
            line.flush();
    }
    out("\n");
}

}  // namespace cmd
}  // namespace brendl
