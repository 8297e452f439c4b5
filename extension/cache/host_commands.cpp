// !hostcmds: the head of one LUN's SFE command and execute queues from a copy of the first
// initiator's I-T-L-Q database, each HIQE in the short form of this view.
#include "cache/caqe_records.h"
#include "cache/hiqe_names.h"
#include "drvobj_trace/drvobj_layouts.h"
#include "drvobj_trace/sfe_views.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/output.h"
#include "framework/target.h"
#include "framework/walk.h"

#include <vector>

namespace brendl {
namespace {

const HelpRecord kHelp[] = {
    {"!hostcmds <initiator> <LUN> \n  Print out the SFE ITLQ for specified initiator and LUN including HIQE and CAQE\n",
     kTarget32Flavours},
};
const HelpRegistration registerHelp(kHelp);

// HIQEs shown of each queue at most.
constexpr std::uint32_t kShownPerQueue = 5;

// Reads the HIQE at address into hiqe and prints it; false after the read-failure message, which
// names the record as its queue does.
bool hostcmds_print_hiqe(std::uint32_t address, Record& hiqe, const char* name) {
    const HiqeLayout& H = cacheLayouts().hiqe;
    if (!hiqe.readOnce(address, name))
        return false;
    out("\nHIQE at 0x%x:\n", address);
    out("\tIOPB: 0x%x\n", hiqe.word(H.iopbPtr));
    out("\tInit: 0x%x Lun: 0x%x\n", hiqe.word(H.initiator), hiqe.word(H.luNum));
    out("\tError: 0x%x\t Status Sent: 0x%x\n", hiqe.word(H.scsiErrorInfo), hiqe.word(H.autoStatusSent));
    std::uint32_t opcode = hiqe.word(H.sfeOpcode);
    out("\tOpcode: 0x%x\t", opcode);
    hiqe_print_opcode(opcode);
    std::uint32_t flags = hiqe.word(H.sfeFlags);
    out("\n\tFlags: 0x%x\t", flags);
    for (std::uint32_t bit = 0; bit < 32; ++bit)
        if (flags & (1u << bit))
            out("%s ", hiqe_flag_text(bit));
    out("\n\tLDA: 0x%x\tXferCt: 0x%x\n", hiqe.word(H.sfeStartingLda), hiqe.word(H.sfeTransferCount));
    return true;
}

// Ct/Max and the first HIQEs of one queue; false when the command ends (failed read, break or the
// budget). A cycle ends only this queue's walk. A link of 0 before the count is read like any
// other: its HIQE read fails and ends the command.
bool printQueue(const char* heading, const View& entry, Field head, Field length, Field most, const char* element) {
    std::uint32_t n = entry.word(length);
    out(heading, n, entry.word(most));
    if (n > kShownPerQueue) {
        out("Limiting output to %d elements\n", kShownPerQueue);
        n = kShownPerQueue;
    }
    Record hiqe(cacheLayouts().hiqe.size);
    WalkGuard walk;
    std::uint32_t at = entry.word(head);
    for (std::uint32_t i = 0; i < n; ++i, at = hiqe.word(cacheLayouts().hiqe.sfeNextHiqe)) {
        if (!walk.next(at))
            return !walk.commandOver();
        if (!hostcmds_print_hiqe(at, hiqe, element))
            return false;
    }
    return true;
}

}  // namespace

namespace cmd {

void hostcmds(const Call& call) {
    std::uint32_t initiator = getArgN(call.args, 1);
    std::uint32_t lun = getArgN(call.args, 2);
    clearAbort();
    out("I-T-L Database for Init 0x%x, Target 0x%x:\n", initiator, lun);
    const DrvObjLayouts& D = drvObjLayouts();
    if (initiator >= D.initiators) {
        out("Error: Initiator Number greater then 0x%x \n", D.initiators - 1);
        return;
    }
    if (lun >= D.luEntries) {
        out("Error: Luns Number greater then 0x%x \n", D.luEntries - 1);
        return;
    }
    std::uint32_t base = 0;
    if (!sfe_itlq_db_address(base))
        return;
    // The driver keeps D.units entries of the first initiator; the entries after them read as 0.
    const SfeItlqLayout& Q = D.itlq;
    std::vector<std::uint8_t> table(static_cast<std::size_t>(D.initiators) * D.luEntries * Q.size);
    // In pieces with the break test, so that a break leaves the sticky flag set.
    if (!readTargetBlock(base, "GLUT ARRAY", table.data(), static_cast<std::int32_t>(D.units * Q.size)))
        return;
    View all(table.data(), static_cast<std::uint32_t>(table.size()), base);
    View entry = all.element(Table{0, Q.size, D.initiators * D.luEntries}, initiator * D.luEntries + lun);
    if (!printQueue("\nCMDQ:\n\tCt:  0x%x\n\tMax: 0x%x\n", entry, Q.cmdqHead, Q.cmdqLength, Q.cmdqMax,
                    "HI_QUEUE_ELEMENT"))
        return;
    printQueue("\nEXECQ:\n\tCt:  0x%x\n\tMax: 0x%x\n", entry, Q.execqHead, Q.execqLength, Q.execqMax,
               cacheLayouts().forms.hostcmdsExecqElement);
}

}  // namespace cmd
}  // namespace brendl
