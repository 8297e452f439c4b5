// !cm_localstate: the configuration manager's own record CM_LOCAL, short or verbose.
#include "cmdb/cmdb_layouts.h"
#include "cmdb/cmdb_names.h"
#include "cmdb/local_state.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/output.h"
#include "framework/target.h"

namespace brendl {
namespace {

// Any nonzero verbosity, not only 1, selects verbose mode.
const HelpRecord kHelp[] = {
    {"!cm_localstate <verbosity>\n   Print out information about the cm_local structure.\n"
     "   Verbosity: 0 - Short mode, only some fields\n"
     "              1 - Verbose mode, all fields\n",
     kTarget32Flavours},
};
const HelpRegistration registerHelp(kHelp);

// The symbol is resolved on every call, never cached.
constexpr const char* kCmLocal = "VERIDADOR!cm_local";

// A line of two fields of the verbose part.
struct PairLine {
    // Each format takes exactly two %x values.
    const char* format;
    // Pointers to members let one table drive all six two-field lines against whichever
    // CmLocalLayout is current.
    Field CmLocalLayout::*first;
    Field CmLocalLayout::*second;
};
// Rows print in this order. The first format opens with a blank line to separate the verbose part
// from the short part.
const PairLine kTimeoutLines[] = {
    {"\nPeer Sniff Timeout cnt:    0x%x  Peer Sniff Timeout id: 0x%x\n", &CmLocalLayout::peerSniffTimeoutCnt,
     &CmLocalLayout::peerSniffTimeoutId},
    {"Peer Sniff Active cnt:     0x%x   Peer Sniff Active max: 0x%x\n", &CmLocalLayout::peerSniffActiveCount,
     &CmLocalLayout::peerSniffActiveMax},
    {"Environ Sniff Timeout cnt: 0x%x   Environ Sniff Timeout id: 0x%x\n", &CmLocalLayout::environSniffTimeoutCnt,
     &CmLocalLayout::environSniffTimeoutId},
    {"Environ Unsol Timeout cnt: 0x%x   Environ Unsol Timeout id: 0x%x\n", &CmLocalLayout::environUnsolTimeoutCnt,
     &CmLocalLayout::environUnsolTimeoutId},
    {"Fru Sniff Timeout cnt:     0x%x   Fru Sniff Timeout id: 0x%x\n", &CmLocalLayout::fruSniffTimeoutCnt,
     &CmLocalLayout::fruSniffTimeoutId},
    {"Clock Update Timeout cnt:  0x%x   Clock Update Timeout id: 0x%x\n", &CmLocalLayout::clockUpdateTimeoutCnt,
     &CmLocalLayout::clockUpdateTimeoutId},
};

// Prints the timeout pairs, then the descriptors, scoreboards, queues, device ids and lock, then
// one line per db_fru_numbers element, with the count taken from the layout.
void printVerbose(const View& c, const CmLocalLayout& L) {
    for (const PairLine& line : kTimeoutLines)
        out(line.format, c.word(L.*line.first), c.word(L.*line.second));
    out("\nr3m_fd: 0x%x     pio_fd: 0x%x        zov_fd: 0x%x\n", c.word(L.r3mFd), c.word(L.pioFd), c.word(L.zovFd));
    out("aep_fd: 0x%x       bem_fd: 0x%x        cmi_fd: 0x%x\n", c.word(L.aepFd), c.word(L.bemFd), c.word(L.cmiFd));
    out("cm_fd:  0x%x       cm_init_fd: 0x%x\n", c.word(L.cmFd), c.word(L.cmInitFd));
    out("\nCM Scoreboard: 0x%x  Oneshot Scoreboard: 0x%x  Be_reply Scoreboard: 0x%x\n", c.word(L.cmScoreboard),
        c.word(L.oneshotScoreboard), c.word(L.beReplyScoreboard));
    out("Host Request Queue: 0x%x  Peer Message Queue: 0x%x\n", c.word(L.hostRequestQueue),
        c.word(L.peerMessageQueue));
    out("Orig sys config: 0x%x\n", c.word(L.origSysconfig));
    out("\nSys Cache Vid: 0x%x  Sys Dsa Vid: 0x%x\n", c.word(L.sysCacheVid), c.word(L.sysDsaVid));
    out("Sys Log Vid: 0x%x  dd_ms_vid: 0x%x\n", c.word(L.sysLogVid), c.word(L.ddMsVid));
    out("Peer Queue Lock: 0x%x\n", c.word(L.peerQueueLock));
    out("\n");
    for (std::uint32_t i = 0; i < L.dbFruNumbers.count; ++i)
        out("db_fru_numbers[%d] = 0x%x\n", i, c.element(L.dbFruNumbers, i).word(u32(0)));
}

}  // namespace

// Prints the name only, with no line end, so the caller can place it right after "State(0x%x): ".
void cm_print_cm_state(const View& local) { out("%s", cm_state_name(local.word(cmdbLayouts().local.state))); }
void cm_print_peer_state(const View& local) {
    out("%s", cm_peer_state_name(local.word(cmdbLayouts().local.peerState)));
}
void cm_print_peer_death_reason(const View& local) {
    out("%s", cm_peer_death_reason_name(local.word(cmdbLayouts().local.peerDeathReason)));
}

// The short part is always printed. The state, peer state, peer death reason and cache state each
// show as the raw word followed by its name.
void cm_localstate_print(const View& c, std::uint32_t address, bool verbose) {
    const CmLocalLayout& L = cmdbLayouts().local;
    out("CM_LOCAL(0x%x):\nState(0x%x): ", address, c.word(L.state));
    cm_print_cm_state(c);
    out(",  Flags: 0x%x\nChassis Type: 0x%x,   Hours Since Last Resend: 0x%x\n", c.word(L.flags),
        c.word(L.chassisType), c.word(L.hoursSinceLastResend));
    out("CM Revision: 0x%x\n", c.word(L.cmRevision));
    out("\nPeer State(0x%x): ", c.word(L.peerState));
    cm_print_peer_state(c);
    out("\nPeer Death Reason(0x%x): ", c.word(L.peerDeathReason));
    cm_print_peer_death_reason(c);
    out("\nPeer CM Revision: 0x%x Peer Death Message: 0x%x\n", c.word(L.peerCmRevision), c.word(L.peerDeathMessage));
    out("Peer Initing Flags: 0x%x\n", c.word(L.peerInitingFlags));
    out("\nCache State(0x%x): ", c.word(L.cacheState));
    // The cache state's name is printed inline, with no helper like the other three.
    out("%s", cm_cache_state_name(c.word(L.cacheState)));
    out("\n\nMax Fru Num: 0x%x Valid Frus: 0x%x DB Frus: 0x%x\n", c.word(L.maxFruNum), c.word(L.numValidFrus),
        c.word(L.numDbFrus));
    out("Frus Spinning up: 0x%x Frus Powering Up: 0x%x\n", c.word(L.frusSpinningUp), c.word(L.frusPoweringUp));
    out("APLU Dependent Frus Powering Up: 0x%x\n", c.word(L.apluFrusPoweringUp));
    out("Frus Core Required: 0x%x Frus Init Removed: 0x%x Max Encl Allowed: 0x%x\n", c.word(L.frusCoreReq),
        c.word(L.frusInitRemoved), c.word(L.maxEnclAllowed));
    // Verbose lines are appended after the short part, never in place of it.
    if (verbose)
        printVerbose(c, L);
}

namespace cmd {

void cm_localstate(const Call& call) {
    std::uint32_t verbosity = getArgN(call.args, 1);
    // A result of 0 means the symbol did not resolve, and the command prints nothing more.
    std::uint64_t address = resolveSymbol(kCmLocal);
    if (address == 0)
        return;
    Record local(cmdbLayouts().local.size);
    if (!local.readOnce(address, kCmLocal))
        return;
    // The resolved address is cut to 32 bits for the heading only.
    cm_localstate_print(local.view(), static_cast<std::uint32_t>(address), verbosity != 0);
}

}  // namespace cmd
}  // namespace brendl
