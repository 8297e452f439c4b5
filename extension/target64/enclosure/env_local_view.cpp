// !cmenvironlocal of the 64-bit-target flavour: one bus's local environment record, read field by
// field by name.
#include "enclosure/encl_names.h"
#include "enclosure/loop_names.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/command_helpers.h"
#include "framework/help.h"
#include "framework/output.h"
#include "framework/printers.h"
#include "target64/enclosure/environ64.h"
#include "target64/typed_lines.h"

namespace brendl {
namespace t64 {
namespace {

const HelpRecord kHelp[] = {
    {"!cmenvironlocal [bus]\n  Displays the value of cm_environ_local structure \n", kTarget64Flavour},
};
const HelpRegistration registerHelp(kHelp);

// The type of the speed-change record, which sits inside the bus record at the speed_process
// offset.
constexpr const char* kSpeedProcessType = "CM_BUS_ENCL_SPEED_PROCESS";
// The whole 64-bit value that says no enclosure is unstable.
constexpr std::uint64_t kNoUnstableEnclosure = 0xFFFFFFFF;

// Format and field-name pairs, printed in order with fieldLine from the bus record.
const char* const kCountFields[][2] = {
    {" MD Deads Outstanding       :%d\n", "md_deads_outstanding"},
    {" PF Sniffs Outstanding      :%d\n", "pf_sniffs_outstanding"},
    {" Enclosure Map Type         :%d\n", "sendEnclMapData"},
    {" HBA Alpa                   :%d\n", "hbaAlpa"},
    {" Current Bus Speed          :%d\n", "current_bus_speed"},
    {" Possible Bus Speed         :%d\n", "possible_bus_speed"},
};

// Field reads after a failed record read give 0: the view goes on with them.
void startEnvironLocal(std::uint64_t record) {
    if (!startRecord(record, kEnvironLocalType))
        out("Err in Reading CM_ENVIRON_LOCAL at %p\n", record);
}

// The view switches records three times: the bus record, then the embedded speed process, then the
// bus record again. Each printed field belongs to whichever record was started last.
void showEnvironLocal(std::uint32_t bus) {
    // The record's type is asked before the bus number is checked.
    std::uint32_t speedOffset = 0;
    // If the lookup fails, nothing at all is printed for the bus.
    if (!fieldOffset(kEnvironLocalType, "speed_process", &speedOffset))
        return;
    if (!checkNumber("bus", bus, 0, kBackEndBuses - 1))
        return;
    std::uint64_t record = busRecordAddress(bus);
    // The speed process is not a separate object: its address is the bus record plus the member's
    // offset.
    std::uint64_t speedProcess = record + speedOffset;

    startEnvironLocal(record);
    out("cm_environ_local Info for bus %d: \n", bus);
    fieldLine(" Max. Enclosures            :%d\n", "max_enclosures");
    fieldLine(" Number of Encl.            :%d\n", "num_enclosures");
    fieldLine(" Flags                      :0x%08x\n", "flags");
    printFlagBits(8, env_flag_name, low32(fieldValue("flags")));
    fieldLine(" Encl. Status change count  :%d\n", "encl_status_change_count");
    // The PBU state and its SPS name are printed for bus 0 only.
    if (bus == 0) {
        fieldLine(" PBU State                  :%d\n", "pbu_state");
        out(" %s\n", sps_state_name(low32(fieldValue("pbu_state"))));
    }
    for (const auto& line : kCountFields)
        fieldLine(line[0], line[1]);
    fieldYesNo(" Duplicate encl. on this bus:%s\n", "duplicate_encl_address");

    // From here on, the state, encl_count and requested_speed fields are the speed process's, not
    // the bus record's.
    if (!startRecord(speedProcess, kSpeedProcessType))
        out("Err in Reading CM_BUS_ENCL_SPEED_PROCESS at %p\n", speedProcess);
    out(" Speed Process details:\n");
    // The state is read twice: once for its name and once for its number.
    const char* stateName = speed_process_state_name(low32(fieldValue("state")));
    out("\t\t Speed change State     :%d(%s)\n", low32(fieldValue("state")), stateName);
    fieldLine(" \t\t Enclosure Count       :%d\n", "encl_count");
    fieldLine(" \t\t Requested Speed       :%d\n", "requested_speed");

    // The fields below are the bus record's again.
    startEnvironLocal(record);
    fieldLine(" Last encl removal time     :%d\n", "last_time_enclosure_gone");
    fieldLine(" Last drv removal time      :%d\n", "last_time_drive_gone");
    // The whole 64-bit value is compared, so only exactly 0xFFFFFFFF gives the text; any other
    // value is printed as a number.
    if (fieldValue("unstable_encl_address") == kNoUnstableEnclosure)
        out(" Unstable Encl Address      : No enclosure is unstable\n");
    else
        fieldLine(" Unstable Encl Address      :%d\n", "unstable_encl_address");
}

}  // namespace
}  // namespace t64

namespace cmd {

// The first argument is used as the bus number; showEnvironLocal checks it against 0 to 7.
void cmenvironlocal(const Call& call) {
    clearAbort();
    t64::showEnvironLocal(getArgN(call.args, 1));
}

}  // namespace cmd
}  // namespace brendl
