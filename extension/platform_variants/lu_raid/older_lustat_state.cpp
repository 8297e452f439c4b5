// The older drivers' state column of !lustat: their own expansion texts, and the broken and ready
// cells of eight characters with the owner mark inside.
#include "platform_variants/lu_raid/older_unit_bodies.h"

#include "framework/output.h"
#include "lu_raid/lustat.h"
#include "lu_raid/status_shared.h"

namespace brendl::older_source {
namespace {

constexpr std::uint32_t kLuExpanding = 0x40000;
constexpr std::uint32_t kExpansionHalted = 0x1, kExpansionXl = 0x8;
constexpr std::uint32_t kRgExpandingOrDefragmenting = 0xC;

}  // namespace

void lustatState(std::uint32_t n, const View& u, const View& r, char owner) {
    const LuRaidLayouts& L = luRaidLayouts();
    std::uint32_t state = u.word(L.unit.state);
    std::uint32_t groupStatus = r.word(L.group.statusFlags);
    // The marked form when the unit's owner is the local SP.
    bool marked = owner == (spstat_local_is_spb() ? 'B' : 'A');
    auto cell = [marked](const char* plain, const char* mark) { out("%s", marked ? mark : plain); };
    bool halted = groupStatus & kExpansionHalted;
    if (u.word(L.unit.flags) & kLuExpanding) {
        if (state == 5 || state == 6) {
            if (halted) {
                out("%s", "EXP:HALTED");
            } else if (groupStatus & kExpansionXl) {
                out("%s", "EXP:XL  ");
            } else {
                // A unit without capacity has nothing expanded yet.
                std::uint64_t capacity = u.get(L.unit.capacity);
                std::uint64_t percent = capacity == 0 ? 0 : r.get(L.group.logicalExpChkpt) * 100 / capacity;
                out("EXP:%2d%% ", static_cast<std::uint32_t>(percent));
            }
        } else if (halted) {
            cell("EXP:HLTRDY", "EXP:HLTRDY*");
        } else {
            cell("EXP:RDY", "EXP:RDY*");
        }
        return;
    }
    bool groupExpandsIt = (r.word(L.group.stateFlags) & kRgExpandingOrDefragmenting) && r.word(L.group.expLun) == n;
    if (!groupExpandsIt && state == 2) {
        cell("  BRK   ", "  BRK*  ");
        return;
    }
    if (!groupExpandsIt && state == 3) {
        cell("  RDY   ", "  RDY*  ");
        return;
    }
    // Every other state as the newer drivers show it.
    newest_lustat_state(n, u, r, owner);
}

}  // namespace brendl::older_source
