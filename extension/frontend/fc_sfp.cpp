// !fcsfpshow and !fcsfpstatus: the pluggable transceiver (SFP) of a Fibre Channel port, from the
// copy of its memory and status the port driver keeps at the end of the port record.
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/output.h"
#include "framework/target_text.h"
#include "frontend/frontend_layouts.h"
#include "frontend/sfp_decode.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

namespace brendl {
namespace {

// Kept on the second platform too, where the commands are absent.
const HelpRecord kHelp[] = {
    {"!fcsfpshow [-h]  <HTD_GDB_PTR>\n   Display an sfp\n          -h     help\n", kTarget32Flavours},
    {"!fcsfpstatus   <htd>\n   Displays SFP status\n", kTarget32Flavours},
};
const HelpRegistration registerHelp(kHelp);

// Shows the port record's and the SFP's addresses and reads the SFP; nothing after a failed read
// (reported). The argument is the port record's address; anything else (a switch too) reads as 0.
std::optional<Record> readSfp(const Call& call, std::uint32_t& port) {
    clearAbort();
    port = getArgN(call.args, 1);
    out("remote_htd_ptr: %x\n", port);
    std::uint32_t address = port + fcLayouts().sfpOffset;
    out("remote_sfp_ptr: %x\n", address);
    Record sfp(fcSfpLayouts().size);
    if (!sfp.readBlock(address, "FC_SFP"))
        return std::nullopt;
    return sfp;
}

}  // namespace

namespace cmd {

void fcsfpshow(const Call& call) {
    const FcSfpLayout& L = fcSfpLayouts();
    std::uint32_t port = 0;
    std::optional<Record> sfp = readSfp(call, port);
    if (!sfp)
        return;
    // Bytes the copy lacks read as zeros.
    std::array<std::uint8_t, kSfpImageBytes> image{};
    View bytes = sfp->view().part(L.image, kSfpImageBytes);
    std::copy(bytes.data(), bytes.data() + bytes.size(), image.begin());
    sfp_print_short_form(image);
    sfp_print_listing(image);
}

void fcsfpstatus(const Call& call) {
    const FcSfpLayout& L = fcSfpLayouts();
    std::uint32_t port = 0;
    std::optional<Record> sfp = readSfp(call, port);
    if (!sfp)
        return;
    // Each text within its room, whether or not it ends there.
    out(" Vendor: %s  \n", sfp->view().text(L.vendor).c_str());
    out(" Zentha PN: %s  \n", sfp->view().text(L.partNumber).c_str());
    sfp_print_status_words({sfp->word(L.conditionSummary), sfp->word(L.unqualSummary), sfp->word(L.alarms),
                            sfp->word(L.warnings)});
    // The port's own iTR texts, as !fcitr shows them. A text that cannot be read whole shows what
    // was read of it; only a break ends the view.
    const FcLayouts& fc = fcLayouts();
    std::string itr;
    if (!readTargetText(port + fc.hwItr.offset, "FC_HTD", fc.hwItr.room, itr) && stickyAbort != 0)
        return;
    out(" HW iTR: %s  \n", itr.c_str());
    if (!readTargetText(port + fc.tableItr.offset, "FC_HTD", fc.tableItr.room, itr) && stickyAbort != 0)
        return;
    out(" Table iTR: %s  \n", itr.c_str());
}

}  // namespace cmd
}  // namespace brendl
