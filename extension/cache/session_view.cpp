// !ca_sessionid: the cache's SessionId, kept in the logical unit after the host units, and the
// cache words of every bound logical unit.
#include "cache/caqe_records.h"
#include "cache/page_records.h"
#include "framework/abort.h"
#include "framework/command.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/output.h"
#include "framework/target.h"
#include "lu_raid/lu_names.h"
#include "lu_raid/lu_records.h"

namespace brendl {
namespace {

const HelpRecord kHelp[] = {
    {"!ca_sessionid \n  Print out Cache SessionID related information\n", kTarget32Flavours},
};
const HelpRegistration registerHelp(kHelp);

// Only this bit of the unit's flags is printed, so the column shows 0 or 8, not 0 or 1.
constexpr std::uint32_t kInvCacheFlag = 0x8;
// A line break follows every third printed entry; skipped units do not count.
constexpr std::uint32_t kEntriesPerLine = 3;

// Logical unit n of the table whose pointer lies at ADM_DATA + glut_tabl.
bool readUnitAt(std::uint32_t adm, std::uint32_t n, Record& unit) {
    // The table pointer is read again for each unit, so each unit costs two target reads, and
    // either failure gives false.
    std::uint32_t field = adm + cachePageLayouts().sysconfig.admGlutTable.offset, table = 0;
    if (!readTargetRecord(field, "LOGICAL_UNIT", &table, sizeof table))
        return false;
    return read_logical_unit(table + luRaidLayouts().unit.size * n, unit);
}

}  // namespace

namespace cmd {

// The session id comes from the unit at index units of the cache layouts. Every unit below
// logicalUnits is then read, so a failed read stops the list part-way.
void ca_sessionid(const Call&) {
    clearAbort();
    out("\nCache related Session ID and other flags/words:\n\n");
    const CacheSysconfigLayout& S = cachePageLayouts().sysconfig;
    const LogicalUnitLayout& G = luRaidLayouts().unit;
    std::uint32_t cacheUnit = cacheLayouts().units;
    std::uint32_t adm = 0;
    if (!readAdmDataAddress(&adm))
        return;
    Record sysconfig(S.size), unit = logicalUnitRecord();
    if (!sysconfig.readOnce(adm + S.offset, "SYSCONFIG") || !readUnitAt(adm, cacheUnit, unit))
        return;
    out("\nCache SessionId=%d\n\n", unit.word(G.sessionId));
    out("LUN Info(Unit:state:CA_Inv_Cache flag:Glut dirty word:CLD dirty word)\n\n");
    if (!readAdmDataAddress(&adm))
        return;
    std::uint32_t printed = 0;
    for (std::uint32_t n = 0; n < cachePageLayouts().logicalUnits; ++n) {
        // A break is checked once per unit, before its read.
        if (abortRequested() || !readUnitAt(adm, n, unit))
            return;
        std::uint32_t state = unit.word(G.state);
        // Units in state 0 are left out, except the cache's own unit, which always appears.
        if (state == 0 && n != cacheUnit)
            continue;
        out("%d:%s:%d:%d:%d, ", n, lu_state_name(state), unit.word(G.flags) & kInvCacheFlag, unit.word(G.dirtyWord),
            unit.word(G.cacheDirtyWord));
        if (++printed % kEntriesPerLine == 0)
            out("\n");
    }
    out("\n\n");
}

}  // namespace cmd
}  // namespace brendl
