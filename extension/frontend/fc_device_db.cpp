// !fcgetgdb, !fcgetoswdeviceentry, !fcgetgidinfo, !fcddblist, !fcddbshow, !fcddblog: the Fibre
// Channel port driver's OS-wrapper and topology databases, the device manager's database with its
// DDB queues and the last name-server answers, and one DDB with its frames and state log. They
// use no symbols: the engineer gives the first record's address.
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/command_helpers.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/output.h"
#include "framework/walk.h"
#include "frontend/fc_names.h"
#include "frontend/fc_reads.h"
#include "frontend/frontend_layouts.h"

#include <algorithm>

namespace brendl {
namespace {

const HelpRecord kHelp[] = {
    {"!fcgetgdb   <osw_db_addr>\n   Display TGDB from the OSW DB which is found in jtrace rstart log\n",
     kTarget32Flavours},
    {"!fcgetoswdeviceentry   <osw_db_addr> < device index>\n   Display OSW device entry at <device index>\n",
     kTarget32Flavours},
    {"!fcgetgidinfo   <dvm_addr>\n   Display the last name server query the array made\n", kTarget32Flavours},
    {"!fcddblist   <addr>\n   Display all ddbs on free list from a dvm gdb ptr\n", kTarget32Flavours},
    {"!fcddbshow   <addr>\n   Display a ddb\n", kTarget32Flavours},
    {"!fcddblog   <addr>\n   Display the log of a ddb\n", kTarget32Flavours},
};
const HelpRegistration registerHelp(kHelp);

constexpr const char* kDots = "\t.\n\t.\n\t.\n";
// A state-log entry: state byte, event byte. A state of kUnwritten marks an entry never written.
constexpr std::uint32_t kLogEntry = 2;
constexpr std::uint32_t kUnwritten = 255;

void printGidAnswer(const View& dvm, const char* heading, Field count, const Table& entries) {
    out("%s", heading);
    // The copy holds entries.count entries of an answer; a larger count shows those.
    std::uint32_t shown = std::min(dvm.word(count), entries.count);
    for (std::uint32_t i = 0; i < shown; ++i)
        out("   Entry: %x\n", dvm.element(entries, i).word(u32(0)));
}

// One queue of DDBs under the walk guard, exactly its count long: a link of 0 before the count is
// read like any other and fails. A failed read, a break or a queue that comes back on itself ends
// this list only.
void listDdbs(const View& dvm, const char* heading, const FcQueue& queue) {
    const FcLayouts& L = fcLayouts();
    out("%s", heading);
    WalkGuard walk;
    std::uint32_t address = dvm.word(queue.first);
    for (std::uint32_t left = dvm.word(queue.count); left != 0; --left) {
        if (!walk.next(address))
            return;
        Record ddb(L.ddbSize);
        if (!ddb.readBlock(address, "FC_DDB"))
            return;
        out("%s DHandle 0x%x, Nport id 0x%x,UL login context %d, Port Name 0x%x:%x, Node Name 0x%x:%x ,STATE:%s\n",
            fc_dvm_mode_name(ddb.word(L.currentMode)).c_str(), address, ddb.word(L.addressId),
            ddb.word(L.ulLoginContext), ddb.word(L.portNameHigh), ddb.word(L.portNameLow), ddb.word(L.nodeNameHigh),
            ddb.word(L.nodeNameLow), fc_dvm_state_name(ddb.word(L.deviceState)).c_str());
        address = ddb.word(L.ddbNext);
    }
}

// A frame's bytes as groups of four, a line end after each 128 and after the last.
void printFrame(const View& ddb, const FcBytes& frame) {
    View bytes = ddb.part(frame.offset, frame.size);
    for (std::uint32_t i = 0; i < bytes.size(); ++i) {
        out("%02x", bytes.data()[i]);
        if (i > 0 && i % 128 == 127)
            out("\n");
        else if (i > 0 && i % 4 == 3)
            out(",");
    }
    out("\n");
}

// The DDB at argument 1 and its "DDB ADDRESS" line.
bool readDdb(const Call& call, Record& ddb) {
    if (!readFcArgument(call, ddb, "FC_DDB"))
        return false;
    out("DDB ADDRESS %x\n", static_cast<std::uint32_t>(ddb.address()));
    return true;
}

}  // namespace

namespace cmd {

void fcgetgdb(const Call& call) {
    const FcLayouts& L = fcLayouts();
    Record tgdb(L.tgdbSize);
    if (!readFcTopology(call, tgdb))
        return;
    out("DVM_DB_PTR %x\n", tgdb.word(L.dvmDb));
    out("EXM_DB_PTR %x\n", tgdb.word(L.exmDb));
    out("CFG_DB_PTR %x\n", tgdb.word(L.cfgDb));
    out("DIAG_DB_PTR %x\n", tgdb.word(L.diagDb));
    out("HTD_GDB_PTR %x\n", tgdb.word(L.htdDb));
    Record htd(L.htdSize);
    if (!htd.readBlock(tgdb.word(L.htdDb), "FC_HTD"))
        return;
    out("SFQ_BASE_PTR %x\n", htd.word(L.sfqBase));
}

void fcgetoswdeviceentry(const Call& call) {
    const FcLayouts& L = fcLayouts();
    // The copy holds the entries of the table only; the index is checked before any read.
    std::int32_t index = static_cast<std::int32_t>(getArgN(call.args, 2));
    if (!checkNumber("device index", index, 0, static_cast<std::int32_t>(L.devices.count) - 1))
        return;
    Record osw(L.oswSize);
    if (!readFcArgument(call, osw, "CPD_OSW_DB"))
        return;
    View entry = osw.view().element(L.devices, static_cast<std::uint32_t>(index));
    out("Device Handle:        %x\n", entry.word(L.deviceHandle));
    out("Login Context:        %x\n", entry.word(L.loginContext));
    out("Target login context: %x\n", entry.word(L.targetLoginContext));
    out("Alias Index:          %x\n", entry.word(L.aliasIndex));
    out("Redirection Index:    %x\n", entry.word(L.redirectionIndex));
    out("Login Pend Callbacks  %x\n", entry.word(L.loginPendCbs));
    out("Logged in Callbacks   %x\n", entry.word(L.loggedInCbs));
    out("Prev Logged In CBs    %x\n", entry.word(L.prevLoggedInCbs));
    out("Keep Logged In CBs    %x\n", entry.word(L.keepLoggedInCbs));
    out("TGT Login Assoc CBs   %x\n", entry.word(L.tgtLoginAssocCbs));
    static const char* const kFlagLines[] = {
        "Flags.in_use              =    %x\n", "Flags.permanent_dev       =    %x\n",
        "Flags.boot_device         =    %x\n", "Flags.system_drive        =    %x\n",
        "Flags.visible_to_nt       =    %x\n", "Flags.indis_logged_out    =    %x\n",
        "Flags.relogging_in        =    %x\n", "Flags.Unsol TGT login Recd=    %x\n",
    };
    std::uint32_t flags = entry.word(L.deviceFlags);
    for (std::uint32_t bit = 0; bit < std::size(kFlagLines) && bit < L.deviceFlagBits; ++bit)
        out(kFlagLines[bit], (flags >> bit) & 1);
}

void fcgetgidinfo(const Call& call) {
    const FcLayouts& L = fcLayouts();
    Record dvm(L.dvmSize);
    if (!readFcArgument(call, dvm, "FC_DVM_GDB"))
        return;
    printGidAnswer(dvm.view(), "From GID_FT query:\n", L.gidFtCount, L.gidFt);
    printGidAnswer(dvm.view(), "From GID_PT query:\n", L.gidPtCount, L.gidPt);
}

void fcddblist(const Call& call) {
    const FcLayouts& L = fcLayouts();
    Record dvm(L.dvmSize);
    if (!readFcArgument(call, dvm, "FC_DVM_GDB"))
        return;
    const struct {
        const char* heading;
        const FcQueue& queue;
    } lists[] = {
        {"Free DUAL MODE ddbs\n", L.freeDualDdbs},
        {"Free TARGET MODE ddbs\n", L.freeTargetDdbs},
        {"Free INITIATOR MODE ddbs\n", L.freeInitiatorDdbs},
        {"Active DDBs\n", L.activeDdbs},
    };
    for (const auto& list : lists) {
        listDdbs(dvm.view(), list.heading, list.queue);
        // The spent walk budget ends the command: the later lists were not read.
        if (walkBudgetSpent())
            return;
    }
    out("%s", kDots);
}

void fcddbshow(const Call& call) {
    const FcLayouts& L = fcLayouts();
    Record ddb(L.ddbSize);
    if (!readDdb(call, ddb))
        return;
    out("ADDRESS_ID :%x\n", ddb.word(L.addressId));
    std::uint32_t flags = ddb.word(L.ddbFlags);
    out("FLAGS\t\t:%x\n", flags);
    for (const FcFlagLine& flag : fc_dvm_device_flag_lines())
        if (flags & flag.bit)
            out("%s", flag.line);
    out("STATE      :%s\n", fc_dvm_state_name(ddb.word(L.deviceState)).c_str());
    out("CURRENT EXCHANGE CONTEXT : %x\n", ddb.word(L.exchangeContext));
    out("SEC ERROR  :%x\n", ddb.word(L.secError));
    out("DESIRED DISC MODE  :%s\n", fc_dvm_mode_name(ddb.word(L.desiredMode)).c_str());
    out("CURRENT_DISC_MODE  :%s\n", fc_dvm_mode_name(ddb.word(L.currentMode)).c_str());
    out("TARGET QUEUE DEPTH :%x\n", ddb.word(L.targetQueueDepth));
    out("INIT QUEUE DEPTH   :%x\n", ddb.word(L.initQueueDepth));
    out("LAST PLOGI FRAME: \n");
    printFrame(ddb.view(), L.lastPlogi);
    out("LAST PRLI FRAME: \n");
    printFrame(ddb.view(), L.lastPrli);
    out("LAST FLOGI FRAME: \n");
    printFrame(ddb.view(), L.lastFlogi);
    out("%s", kDots);
}

void fcddblog(const Call& call) {
    const FcLayouts& L = fcLayouts();
    Record ddb(L.ddbSize);
    if (!readDdb(call, ddb))
        return;
    View log = ddb.view().part(L.stateLog.offset, L.stateLog.size);
    std::uint32_t previous = kUnwritten;
    auto entry = [&](std::uint32_t position) {
        std::uint32_t state = log.word(u8(position));
        std::uint32_t event = log.word(u8(position + 1));
        if (state != previous)
            out("\nSTATE: %s\n", fc_dvm_state_name(state).c_str());
        if (const char* name = fc_dvm_event_name(event))
            out("---- %s\n", name);
        else
            out("---- %x\n", event);
        previous = state;
    };
    // Oldest first: from the next entry to be written to the end of the log (an odd index leaves
    // a last entry that would run past the log), then from the start up to the index.
    std::uint32_t index = ddb.word(L.stateLogIndex);
    for (std::uint32_t position = index; position + kLogEntry <= log.size(); position += kLogEntry) {
        std::uint32_t state = log.word(u8(position));
        if (state == kUnwritten)
            break;
        if (state == 0 && log.word(u8(position + 1)) == 0) {
            out("Possible invalid log State 0, Event 0, Restarting at beginning of log\n");
            break;
        }
        entry(position);
    }
    for (std::uint32_t position = 0; position < index && position + kLogEntry <= log.size(); position += kLogEntry)
        entry(position);
    out("%s", kDots);
}

}  // namespace cmd
}  // namespace brendl
