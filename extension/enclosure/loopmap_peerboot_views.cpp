// !cmloopmapinfo (a bus's last loop command and one slot of its loop map) and !cmpbinfo (the
// peer storage processor's boot).
#include "enclosure/backend.h"
#include "enclosure/environ_local.h"
#include "framework/flavour_sets.h"
#include "enclosure/loop_names.h"
#include "framework/target_text.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"

#include <algorithm>
#include <string>

namespace brendl {
namespace {

// !cmloopmapinfo is offered for the 32-bit-target flavours and !cmpbinfo only for the newest
// flavour.
const HelpRecord kHelp[] = {
    {"!cmloopmapinfo <bus_num> <slot>\n"
     " Displays the LoopMap related Info for a particular slot on the specified bus.\n",
     kTarget32Flavours},
    {"!cmpbinfo\n Displays the Peer Boot information.\n", kNewestFlavour},
};
const HelpRegistration registerHelp(kHelp);

// The fault/status codes under which the extended information is valid.
constexpr std::uint32_t kPostCodes[] = {0x25, 0x2C, 0x2D, 0x3A};

// The name of entry index of a driver name table: the entry, then its text.
bool readTableName(const char* table, std::uint32_t index, const char* entryName, const char* textName,
                   std::string& name) {
    const PeerBootLayout& L = enclosureLayouts().peerBoot;
    // Entry index lies nameEntrySize * index bytes past the table symbol: with 8-byte entries,
    // index 3 is at +24.
    Record entry(L.nameEntrySize);
    std::uint64_t address = host::getExpression(table);
    if (!entry.readOnce(static_cast<std::uint32_t>(address + std::uint64_t{L.nameEntrySize} * index), entryName))
        return false;
    // The entry holds the target address of its text, which is read with at most textRoom bytes.
    return readTargetText(entry.word(L.nameEntryText), textName, L.textRoom, name);
}

}  // namespace

namespace cmd {

void cmloopmapinfo(const Call& call) {
    clearAbort();
    std::uint32_t bus = getArgN(call.args, 1);
    std::uint32_t slot = getArgN(call.args, 2);
    const LoopCommandLayout& L = enclosureLayouts().loopCommand;
    // The bus is checked before the slot, and both before any read.
    if (!checkBus(bus))
        return;
    if (slot >= L.slots.count) {
        out("Enter a value for slot between 0 and %d\n", L.slots.count - 1);
        return;
    }
    Record loop(L.size);
    // LoopMap is an array of one L.size record per bus, so bus n is read at n * L.size past its
    // start.
    std::uint64_t address = host::getExpression("VERIDADOR!LoopMap") + std::uint64_t{L.size} * bus;
    if (!loop.readOnce(static_cast<std::uint32_t>(address), "CPD_CM_LOOP_COMMAND"))
        return;
    View v = loop.view();
    // The slot's state is the first word of its element in the slots table.
    std::uint32_t slotState = v.element(L.slots, slot).word(u32(0));
    out(" CM Loop CMD Info for bus : %d\n\n", bus);
    out(" Command Type     :0x%x\n", v.word(L.commandType));
    out("\t\t%s\n", loop_command_name(v.word(L.commandType)));
    out(" IOCTL Status     :0x%x\n", v.word(L.ioctlStatus));
    out("\t\t%s\n", loop_command_status_name(v.word(L.ioctlStatus)));
    out(" Discover Status  :0x%x\n", v.word(L.discoverStatus));
    // The discover status and the loop-fail status share one name table.
    out("\t\t%s\n", loop_status_name(v.word(L.discoverStatus)));
    out(" Loop Fail Status :0x%x\n", v.word(L.loopFailStatus));
    out("\t\t%s\n", loop_status_name(v.word(L.loopFailStatus)));
    out(" Command Port     :%d\n", v.word(L.commandPort));
    out(" CPD CM Slot      :0x%x\n", slotState);
    out("\t\t%s\n", loop_slot_state_name(slotState));
}

void cmpbinfo(const Call&) {
    clearAbort();
    const EnclosureLayouts& layouts = enclosureLayouts();
    const PeerBootLayout& L = layouts.peerBoot;
    Record info(L.size);
    if (!info.readOnce(host::getExpression("VERIDADOR!cm_peer_boot_info_global"), "PEER_BOOT_INFO"))
        return;
    std::string description;
    // The description is held by address, so a second read fetches its text.
    if (!readTargetText(info.word(L.description), "description", L.textRoom, description))
        return;
    const BeEnvironLayout& be = layouts.beEnviron;
    // The smu_id is read from the first element of the buses table inside the back-end
    // environment.
    std::uint64_t smuAddress = beEnvironAddress() + be.buses.offset + be.smuId.offset;
    Record smu(be.smuId.width);
    if (!smu.readOnce(static_cast<std::uint32_t>(smuAddress), ".smu_id"))
        return;

    std::uint32_t code = info.word(L.code);
    // When the smu_id read equals spAMarker the peer is named SPB; any other value names it SPA.
    out("  Peer Boot Information is for %s\n", smu.word(u32(0)) == be.spAMarker ? "SPB" : "SPA");
    out("    Fault/Status code : 0x%x\n", code);
    out("      %s\n", description.c_str());
    out("    Boot State : %s\n", peer_boot_state_name(info.word(L.bootState)));
    // The timeout line appears only when the setting is nonzero.
    if (info.word(L.timeout) != 0)
        out("      Time out setting: %d minute(s)\n", info.word(L.timeout));
    out("    Extended Information:\n");
    if (std::find(std::begin(kPostCodes), std::end(kPostCodes), code) == std::end(kPostCodes)) {
        out("       Not Valid during POST\n");
        return;
    }

    std::uint32_t component = info.word(L.component);
    std::string name;
    // Component codes at or above L.components are reported unsupported without reading the name
    // table.
    if (component < L.components) {
        if (!readTableName("VERIDADOR!ComponentEntries", component, "SW COMPONENT", "comp id name", name))
            return;
        out("      Component Code (0x%x) %s\n", component, name.c_str());
    } else {
        out("      Component Code (0x%x) is not supported.\n", component);
    }

    std::uint32_t status = info.word(L.status);
    if (status < L.progressCodes) {
        if (!readTableName("VERIDADOR!ComponentProgressEntries", status, "SW COMPONENT STATUS", "comp status", name))
            return;
        out("      Component Progress Info (0x%x) %s\n", status, name.c_str());
    } else if (status - L.exceptionFirst < L.exceptionCodes) {
        if (!readTableName("VERIDADOR!ComponentExceptionEntries", status - L.exceptionFirst, "SW COMPONENT STATUS",
                           "comp status", name))
            return;
        out("      Component Exception Info (0x%x) %s\n", status, name.c_str());
    } else {
        out("      SW Status Code (0x%x) is not supported.\n", status);
    }
}

}  // namespace cmd
}  // namespace brendl
