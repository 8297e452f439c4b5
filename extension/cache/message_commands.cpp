// The message commands !pmsg and !ca_edmsg (!cedmsg).
#include "cache/caqe_records.h"
#include "cache/message_decoder.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/output.h"
#include "framework/target.h"
#include "framework/walk.h"

namespace brendl {
namespace {

// Both entries register only for the 32-bit target flavours.
const HelpRecord kHelp[] = {
    {"!pmsg <message address> <optional: treat as cache msg>\n"
     "  Display message type and other fields in the message.  If the optional\n"
     "  field is set to a non-zero value, then interpret the message as a cache\n"
     "  message and print more detail\n",
     kTarget32Flavours},
    {"!ca_edmsg <optional print flag (-1 = all, 1 = no print)>\n"
     "  Display the cache messages in the ED event queue.\n",
     kTarget32Flavours},
};
const HelpRegistration registerHelp(kHelp);

// A print flag of -1 keeps every message whatever its VID. The same value is then used as the VID,
// so the filter test in the walk matches everything.
constexpr std::uint32_t kAllMessages = 0xFFFFFFFF;  // -1
// A print flag of exactly 1 counts the matching messages without printing them.
constexpr std::uint32_t kCountOnly = 1;

// Resolves symbol and reads its record; false after the message.
bool readSymbolRecord(const char* symbol, Record& record) {
    // An address of 0 is taken as an unresolved symbol, and the record read is skipped.
    std::uint64_t address = resolveSymbol(symbol);
    return address != 0 && record.readOnce(address, symbol);
}

}  // namespace

namespace cmd {

void pmsg(const Call& call) {
    clearAbort();
    // pmsgUsage selects between two argument conventions per layout. With it, a zero address
    // prints the usage line, and only a second argument of exactly 1 turns on the cache decode.
    // Without it, any non-zero second argument does.
    bool usage = cacheLayouts().forms.pmsgUsage;
    std::uint32_t address = getArgN(call.args, 1);
    if (address == 0 && usage) {
        out("!pmsg <message address> <optional: treat as cache msg>\n");
        return;
    }
    std::uint32_t flag = getArgN(call.args, 2);
    bool cacheMessage = usage ? flag == 1 : flag != 0;
    // Only messageSize bytes are copied, and the decoder works on this copy.
    Record message(cacheLayouts().messages.messageSize);
    if (!message.readOnce(address, "MESSAGE "))
        return;
    out("Message at 0x%x\n", address);
    print_msg_record(message.view(), cacheMessage);
}

void ca_edmsg(const Call& call) {
    clearAbort();
    const CacheLayouts& L = cacheLayouts();
    const CacheMessageLayouts& M = L.messages;
    std::uint32_t flag = getArgN(call.args, 1);
    out("Getting Cache VID from sys_cache_data\n");
    Record driver(L.driverData.size);
    if (!readSymbolRecord("VERIDADOR!sys_cache_data", driver))
        return;
    // Otherwise only messages whose word at the body offset equals the cache driver's devId are
    // kept.
    std::uint32_t vid = flag == kAllMessages ? kAllMessages : driver.word(L.driverData.devId);
    out("Getting messges from the ED event queue for VID = 0x%x\n", vid);
    Record queue(M.edQueueSize);
    if (!readSymbolRecord("VERIDADOR!ED_event_q", queue))
        return;
    std::uint32_t count = queue.word(M.edCount);
    out("ED Event queue has %d entries\n", count);
    if (count == 0) {
        out("Nothing to print, exiting..\n");
        return;
    }
    Record internal(M.internalSize);
    std::uint32_t counted = 0, visited = 0;
    WalkGuard guard;
    // The loop continues while there is a non-zero link or fewer than count entries have been
    // visited, so a chain longer than its count is walked to its end. Example: count 3 and a chain
    // of two elements makes the third pass read address 0, and the command ends. WalkGuard stops
    // cycles and breaks.
    for (std::uint32_t at = queue.word(M.edHead); at != 0 || visited < count; ++visited) {
        if (!guard.next(at)) {
            if (guard.commandOver())
                return;
            break;  // a cycle: the count of what was taken
        }
        // A chain shorter than its count leads to address 0, whose read fails and ends the command.
        if (!internal.readOnce(at, "INTERNAL_MSG"))
            return;
        // The MESSAGE sits inside the internal record at internalMessage, so it is viewed in place
        // without a second target read.
        View message = internal.view().part(M.internalMessage, M.messageSize);
        if (vid == kAllMessages || vid == message.word(u32(M.body))) {
            ++counted;
            if (flag != kCountOnly)
                print_msg_record(message, true);
        }
        at = internal.word(M.internalNext);
    }
    // With -1 no total is printed, because no VID filter applied.
    if (vid != kAllMessages)
        out("The cache has %d messages in ED event queue\n", counted);
}

// Forwards the same call, so both command names take the same arguments.
void cedmsg(const Call& call) { ca_edmsg(call); }

}  // namespace cmd
}  // namespace brendl
