// !aep and !aepaa: the auto-assign target queue and the units with an auto-assign outstanding.
#include "cache/caqe_records.h"
#include "drvobj_trace/drvobj_layouts.h"
#include "drvobj_trace/frontend_names.h"
#include "framework/abort.h"
#include "framework/command.h"
#include "framework/host.h"
#include "framework/lines.h"
#include "framework/output.h"
#include "framework/target.h"
#include "framework/walk.h"

namespace brendl {
namespace {

// Entry unit of the per-unit table at symbol; false after the read-failure message naming name.
bool unitWord(const char* symbol, std::uint32_t unit, const char* name, std::uint32_t& value) {
    // The table holds one 32-bit word per unit, so entry unit lies 4 bytes per unit past the
    // symbol's value. For example, unit 3 is read at the symbol plus 12. The 64-bit sum is cut to
    // a 32-bit target address.
    std::uint64_t address = host::getExpression(symbol) + 4ull * unit;
    return readTargetRecord(static_cast<std::uint32_t>(address), name, &value, sizeof value);
}

}  // namespace

namespace cmd {

// The AEP database is read once. The queue then starts at its targetQueue word and follows each
// HIQE's aepNext link until a zero link. A failed read, or a stop from the walk guard, ends the
// listing.
void aep(const Call&) {
    clearAbort();
    const AepLayout& A = drvObjLayouts().aep;
    Record db(A.dbSize);
    if (!db.readOnce(host::getExpression("VERIDADOR!AEP_DB"), "AEP_DB_TYPE"))
        return;
    out("AEP-Target:\n");
    const HiqeLayout& H = cacheLayouts().hiqe;
    Record hiqe(H.size);
    WalkGuard walk;
    for (std::uint32_t at = db.word(A.targetQueue); at != 0; at = hiqe.word(H.aepNext)) {
        if (!walk.next(at) || !hiqe.readOnce(at, "HI_QUEUE_ELEMENT"))
            return;
        std::uint32_t state = hiqe.word(H.aepState);
        out("\tAEP-HIQE: 0x%x state 0x%x (%s)\n", at, state, aep_state_name(state));
    }
}

// Each of the luEntries units is checked in order. A zero active word means nothing is
// outstanding, so the completion word is not read. Any failed read ends the command.
void aepaa(const Call&) {
    clearAbort();
    out("AEP Outstanding Auto-Assignments:\n");
    std::uint32_t units = drvObjLayouts().luEntries;
    WalkGuard walk(units);
    for (std::uint32_t unit = 0; unit < units; ++unit) {
        std::uint32_t active = 0, complete = 0;
        // walk.next() takes no address here: each unit only counts against the guard, which is
        // sized to the unit count.
        if (!walk.next() || !unitWord("VERIDADOR!AEP_auto_active", unit, "HI_QUEUE_ELEMENT *", active))
            return;
        if (active == 0)
            continue;
        if (!unitWord("VERIDADOR!AEP_auto_assign_complete", unit, "BOOL", complete))
            return;
        out("    LU: %d, HIQE: 0x%x, Complete: %s\n", unit, active, yesNo(complete != 0));
    }
}

}  // namespace cmd
}  // namespace brendl
