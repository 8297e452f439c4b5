// The cache driver data view !ca_cadriver: the CACHE_DRIVER_DATA record of every unit, of one
// unit, or of the system.
#include "cache/caqe_names.h"
#include "cache/caqe_records.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/command_helpers.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/lines.h"
#include "framework/output.h"
#include "framework/printers.h"
#include "framework/strings.h"

namespace brendl {
namespace {

// Help for the command's three forms, offered for the kTarget32Flavours set only.
const HelpRecord kHelp[] = {
    {"!ca_cadriver\n  Display CACHE_DRIVER_DATA for all DVUs\n"
     "!ca_cadriver <DVU>\n  Display CACHE_DRIVER_DATA for the specified DVU\n"
     "!ca_cadriver -1\n  Display CACHE_DRIVER_DATA for the \"system\"\n",
     kTarget32Flavours},
};
// A namespace-scope object, so its constructor receives kHelp during static initialization, before
// any command runs.
const HelpRegistration registerHelp(kHelp);

// The value a -1 argument has when read as an unsigned 32-bit number; it selects the system
// record, which lies outside the unit array.
constexpr std::uint32_t kSystem = 0xFFFFFFFF;  // -1

// Prints the queue header embedded in record at offset. The heading shows its target address, the
// record base plus offset, so a record at 0x1000 with offset 0x20 shows 0x1020.
void queueLines(const View& record, std::uint32_t offset, const char* heading) {
    const CaQueueHeaderLayout& Q = cacheLayouts().queueHeader;
    View header = record.part(offset, Q.size);
    out(heading, static_cast<std::uint32_t>(record.address() + offset));
    out("        Queue Length:\t\t\t\t%d\n", header.word(Q.queueLength));
    out("        Max Queue Length:\t\t\t%d\n", header.word(Q.maxQueueLength));
    out("        Arrivals:\t\t\t\t\t%d\n", header.word(Q.arrivals));
    out("        Queue Busy:\t\t\t\t%d\n", header.word(Q.queueBusy));
}

void ca_print_driver_data(std::uint32_t address) {
    const CacheDriverDataLayout& D = cacheLayouts().driverData;
    Record data(D.size);
    // On a failed read this function prints nothing of the record.
    if (!data.readOnce(address, "CACHE_DRIVER_DATA"))
        return;
    View r = data.view();
    out("CACHE_DRIVER_DATA: 0x%x\n", address);
    out("    Device ID:\t\t\t\t\t0x%x\n", r.word(D.devId));
    out("    Open Count:\t\t\t\t\t%d\n", r.word(D.openCount));
    out("    CD Driver VID:\t\t\t\t0x%x\n", r.word(D.driverVid));
    out("    Lower Driver Busy:\t\t\t%s\n", yesNo(r.flag(D.lowerDriverBusy)));
    queueLines(r, D.waitingForReady, "    Waiting For Ready Q:\t\t\t0x%x\n");
    queueLines(r, D.waitingForCd, "    Waiting For CLN/DRTY Q:\t\t0x%x\n");
    out("    Cache Dirty:\t\t\t\t\t%s\n", yesNo(r.flag(D.cacheDirty)));
    out("    Dirty Outstanding:\t\t\t%d\n", r.word(D.dirtyOutstanding));
    out("    Clean Outstanding:\t\t\t%d\n", r.word(D.cleanOutstanding));
    // Read once for both the hex line and the bit names printed from it.
    std::uint32_t flags = r.word(D.flags);
    out("    Flags:\t\t\t\t\t\t0x%08x\n", flags);
    printFlagBits(8, ca_driver_flag_name, flags);
    out("\n");
}

}  // namespace

namespace cmd {

// Unit i's record lies at the array base plus i times the record size: with a size of 0x40, unit 3
// is at base + 0xC0.
void ca_cadriver(const Call& call) {
    // Cleared first so that a break left from an earlier command does not end this listing at
    // once.
    clearAbort();
    const CacheLayouts& L = cacheLayouts();
    std::uint32_t units = static_cast<std::uint32_t>(host::getExpression("VERIDADOR!ca_driver_data"));
    // No argument, or only blanks, lists every unit in order and stops before the next record once
    // a break is requested.
    if (*skipBlanks(call.args) == '\0') {
        for (std::uint32_t i = 0; i < L.units; ++i) {
            if (abortRequested())
                return;
            ca_print_driver_data(units + L.driverData.size * i);
        }
        return;
    }
    std::uint32_t n = getArgN(call.args, 1);
    if (n == kSystem) {
        ca_print_driver_data(static_cast<std::uint32_t>(host::getExpression("VERIDADOR!sys_cache_data")));
        return;
    }
    // Only the driver's units lie in its array.
    if (!checkNumber("unit", n, 0, static_cast<std::int32_t>(L.units) - 1))
        return;
    ca_print_driver_data(units + L.driverData.size * n);
}

}  // namespace cmd
}  // namespace brendl
