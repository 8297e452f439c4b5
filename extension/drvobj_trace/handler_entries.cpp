// !dh, !dh_ios and !bmcount: the same arguments and loops in every flavour over the device handler
// and buffer manager that the profile's handler bodies reach; and the help records of the
// device-handler, buffer-manager and scoreboard commands, which every flavour has.
#include "drvobj_trace/handler_bodies.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/profile.h"
#include "framework/walk.h"

namespace brendl {
namespace {

const HelpRecord kHelp[] = {
    {"!dh <FRU or -1 for all FRUs>\n  Display the device handler information of the FRU, or the alive FRUs\n"},
    {"!dh_ios <fru>\n  Display the DDRBs queued on the FRU, or on all FRUs\n"},
    {"!ddrb <ddrb ptr>\n  Display ddrb\n"},
    {"!dh_free_queue\n  Display all freed DH DDRBs\n"},
    {"!dh_free_scbs\n  Display all freed DH SCBs\n"},
    {"!bm\n  Display Buffer Manager count information and who allocated\n"},
    {"!bmcount\n  Display Buffer Manager count information\n"},
    {"!findbmreq <callback searching for or -1 for all BM-Req-Blks>\n  Find the BM-Req-Blks associated with the "
     "specified callback,\n  scan the TOTAL list\n"},
    {"!findbmreqinuse <callback searching for or -1 for all BM-Req-Blks>\n  Find the BM-Req-Blks associated with "
     "the specified callback,\n  scan the BM-Req-Blks currently allocated\n"},
    {"!findbmreqnext <callback searching for or -1 for all BM-Req-Blks>\n  Find the BM-Req-Blks associated with "
     "the specified callback,\n  scan the BM-Req-Blks currently on the free-list in LRU order\n"},
    {"!scbd <scoreboard pointer>\n   Display information on the scoreboard\n"},
};
const HelpRegistration registerHelp(kHelp);

const HandlerBodies& bodies() { return *profile().bodies.handler; }

}  // namespace

namespace cmd {

void dh(const Call& call) {
    clearAbort();
    const std::uint32_t fru = getArgN(call.args, 1);
    if (fru != kAllFrus) {
        bodies().printDevInfo(fru);
        return;
    }
    WalkGuard frus(bodies().aliveFrus());
    for (std::uint32_t n = 0; frus.next(); ++n)
        bodies().printAliveLine(n);
}

void dh_ios(const Call& call) { bodies().iosScan(call.args[0] == '\0' ? kAllFrus : getArgN(call.args, 1)); }

void bmcount(const Call&) {
    clearAbort();
    bodies().printControlGroups(true);
    bodies().printIdGroups(true);
}

}  // namespace cmd
}  // namespace brendl
