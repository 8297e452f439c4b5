// !spstat and !spsinfo: the storage processor's status at a glance, from the snapshot.
#include "enclosure/encl_names.h"
#include "enclosure/env_layouts.h"
#include "framework/abort.h"
#include "framework/command.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/output.h"
#include "framework/profile.h"
#include "lu_raid/adm_snapshot.h"
#include "lu_raid/spstat_slots.h"
#include "lu_raid/status_shared.h"

namespace brendl {
namespace {

// Both entries are limited to the 32-bit-target flavours, the only ones these commands serve.
const HelpRecord kHelp[] = {
    {"!spstat \n  Display ctlcmd spstat \n", kTarget32Flavours},
    {"!spsinfo \n  Display ctlcmd spsinfo \n", kTarget32Flavours},
};
const HelpRegistration registerHelp(kHelp);

void printCacheUsage() {
    // The three counts start zeroed. spstat_cache_page_counts fills them, and the print reads them
    // back in the same order.
    SpstatPageCounts a{}, b{}, u{};
    spstat_cache_page_counts(&a, &b, &u);
    spstat_print_page_counts(a, b, u);
}

// SP A's SPS first: the local one on SP A, the peer's on SP B.
void printSpsLines() {
    char textA[kSpsTextRoom], textB[kSpsTextRoom];
    // The local SP decides which index feeds which line. On SP B, index 1 is SP A's SPS, so line A
    // still describes SP A.
    int spb = spstat_local_is_spb();
    const LuRaidBodies& bodies = luRaidLayouts().bodies;
    bodies.spsText(spb ? 1 : 0, textA);
    bodies.spsText(spb ? 0 : 1, textB);
    out("SPS A: %s\n", textA);
    out("SPS B: %s", textB);
}

void printXpe() {
    const EnclosureLayouts& E = *target32().enclosure;
    View xpe = environLocalCopy().part(E.environLocal.xpe, E.environLocal.size);
    out("\n\nxPE EnclState: %s - %s\n", encl_state_abbrev(xpe.word(E.xpe.state)),
        encl_fault_symptom_abbrev(xpe.word(E.xpe.faultSymptom)));
    // Only the labels change with the local SP. The same 'a' and 'b' arguments are passed either
    // way.
    out(spstat_local_is_spb() ? "\nxPE Power Supplies:\tPSB0: %s\tPSB1: %s\n"
                              : "\nxPE Power Supplies:\tPSA0: %s\tPSA1: %s\n",
        spstat_xpe_ps_state('a'), spstat_xpe_ps_state('b'));
    out("xPE Peer Power Supplies: %s\n", spstat_xpe_peer_ps_state());
}

}  // namespace

void newest_spstat_environment() {
    printXpe();
    // Static, so the enclosure table is neither rebuilt on the stack nor left stale:
    // spstat_build_encl_table rewrites every entry on each call.
    static SpstatEncl enclosures[kSpstatEnclosures];
    spstat_build_encl_table(enclosures);
    spstat_print_slot_map(enclosures);
}

namespace cmd {

void spstat(const Call&) {
    // Clears any earlier abort before the snapshot load starts.
    clearAbort();
    out("About to start transfering DRAVEL globals\n");
    // When the load fails, the command stops after the progress line, and nothing from
    // spstatCopies is printed.
    if (!loadSpstatSnapshot())
        return;
    out("SP %c\n", spstat_local_is_spb() ? 'B' : 'A');
    out("Statistics Logging: %s\t PEER SP: %s\n", spstatCopies.log_enabled ? "ENABLED" : "DISABLED",
        spstat_peer_sp_state_name());
    out("WRITE CACHE: %s\t\t READ CACHE: %s\n", spstat_write_cache_state_name(), spstat_read_cache_state_name());
    printCacheUsage();
    out("Requests Complete: %d\n", spstatCopies.requests_complete);
    printSpsLines();
    // The environment section comes from the flavour's bodies. For one flavour this is
    // newest_spstat_environment.
    luRaidLayouts().bodies.spstatEnvironment();
}

void spsinfo(const Call&) {
    // spsinfo never calls loadSpstatSnapshot, so it prints whatever spstatCopies holds from the
    // last load.
    out(spstat_local_is_spb() ? "Information on SPS for SPB\n" : "Information on SPS for SPA\n");
    char text[kSpsTextRoom];
    luRaidLayouts().bodies.spsText(0, text);
    out("  State/Configuration  : %s\n", text);
    out("ZOV Caching Status - ");
    print_zov_caching_status(spstatCopies.zov_caching_status);
}

}  // namespace cmd
}  // namespace brendl
