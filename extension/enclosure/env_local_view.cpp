// !cmenvironlocal: the fields of one bus's local environment record.
#include "enclosure/encl_names.h"
#include "enclosure/environ_local.h"
#include "framework/flavour_sets.h"
#include "framework/lines.h"
#include "enclosure/loop_names.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/output.h"
#include "framework/printers.h"

namespace brendl {
namespace {

const HelpRecord kHelp[] = {
    {"!cmenvironlocal [bus]\n  Displays the value of cm_environ_local structure \n", kTarget32Flavours},
};
const HelpRegistration registerHelp(kHelp);

// The unstable-address field holds this value when no enclosure is unstable, and the view prints a
// sentence for it instead of a number.
constexpr std::uint32_t kNoUnstableEnclosure = 0xFFFFFFFF;

}  // namespace

namespace cmd {

// Reads the bus named by the first argument and prints its local environment record, one line per
// field. fieldLine and yesNoLine receive the layout's Field, so a field the flavour's record lacks
// (kNoField) prints no line.
void cmenvironlocal(const Call& call) {
    clearAbort();
    // checkBus prints its prompt and the command ends for a bus beyond the flavour's last one.
    std::uint32_t bus = getArgN(call.args, 1);
    if (!checkBus(bus))
        return;
    // The record is full size, not the one-bus read size, because each field of the whole bus
    // record may be shown here.
    Record env = environLocalRecord();
    if (!readEnvironLocal(bus, env))
        return;
    const EnvironLocalLayout& L = enclosureLayouts().environLocal;
    View v = env.view();

    out("cm_environ_local Info for bus %d: \n", bus);
    fieldLine(" Max. Enclosures            :%d\n", v, L.maxEnclosures);
    fieldLine(" Number of Encl.            :%d\n", v, L.numEnclosures);
    out(" Flags                      :0x%08x\n", v.word(L.flags));
    // The hex word above is followed by its bits decoded through env_flag_name.
    printFlagBits(8, env_flag_name, v.word(L.flags));
    fieldLine(" Encl. Status change count  :%d\n", v, L.statusChangeCount);
    // The standby-power state is shown for bus 0 alone, and only where the flavour's record has
    // the field. Its number comes first, then its whole word decoded by sps_state_name.
    if (bus == 0 && present(L.pbuState)) {
        out(" PBU State                  :%d\n", v.word(L.pbuState));
        out(" %s\n", sps_state_name(v.word(L.pbuState)));
    }
    fieldLine(" MD Deads Outstanding       :%d\n", v, L.mdDeadsOutstanding);
    fieldLine(" PF Sniffs Outstanding      :%d\n", v, L.pfSniffsOutstanding);
    fieldLine(" Enclosure Map Type         :%d\n", v, L.enclMapType);
    fieldLine(" HBA Alpa                   :%d\n", v, L.hbaAlpa);
    fieldLine(" Current Bus Speed          :%d\n", v, L.currentBusSpeed);
    fieldLine(" Possible Bus Speed         :%d\n", v, L.possibleBusSpeed);
    yesNoLine(" Duplicate encl. on this bus:%s\n", v, L.duplicateEnclAddress);
    // The heading and the state line depend on the state field alone. The count and
    // requested-speed lines still test their own fields through fieldLine.
    if (present(L.speedState)) {
        out(" Speed Process details:\n");
        out("\t\t Speed change State     :%d(%s)\n", v.word(L.speedState), speed_process_state_name(v.word(L.speedState)));
        fieldLine(" \t\t Enclosure Count       :%d\n", v, L.speedEnclCount);
        fieldLine(" \t\t Requested Speed       :%d\n", v, L.requestedSpeed);
    }
    fieldLine(" Last encl removal time     :%d\n", v, L.lastEnclosureGone);
    fieldLine(" Last drv removal time      :%d\n", v, L.lastDriveGone);
    // For example, 0xFFFFFFFF prints the no-enclosure sentence, while 5 prints ":5".
    if (present(L.unstableEnclAddress)) {
        std::uint32_t unstable = v.word(L.unstableEnclAddress);
        if (unstable == kNoUnstableEnclosure)
            out(" Unstable Encl Address      : No enclosure is unstable\n");
        else
            out(" Unstable Encl Address      :%d\n", unstable);
    }
}

}  // namespace cmd
}  // namespace brendl
