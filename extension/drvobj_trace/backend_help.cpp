// The help records of the back end's SCB, lock manager and memory-map views and of the MCB
// finders: the same in every flavour.
#include "framework/help.h"

namespace brendl {
namespace {

const HelpRecord kHelp[] = {
    {"!ntbeactivescbs [-t]\n   Display information on active NTBE SCBs\n"},
    {"!ntbedonescbs [-t]\n   Display information on NTBE SCBs being sent up the chain\n"},
    {"!ntbeports\n   Display NTBE SCSI Port to Dravel Bus mappings\n"},
    {"!ntbescb <SCB pointer>\n   Display information on the SCB\n"},
    {"!nlmlock <LOCK_REQUEST pointer>\n  Display information on the specified LOCK_REQUEST\n"},
    {"!nlmlockq\n  Display address of all LOCK_REQUESTS on all NLM lock queues\n"},
    {"!emem <region id or -1 for all>\n  Display memory allocations by memory region (Extended mem = 1)\n"},
    {"!findmcb <disk address or -1 for all MCBs>\n  Find the MCB using the specified disk address\n"},
    {"!findmcbnext <disk address or -1 for all MCBs>\n  Find the MCB using the specified disk address\n"
     "  currently on the free-list in LRU order\n"},
    {"!findmcbmcbrangenext /TBS/\n"},
};
const HelpRegistration registerHelp(kHelp);

}  // namespace
}  // namespace brendl
