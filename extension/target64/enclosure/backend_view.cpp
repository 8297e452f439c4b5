// !cmbeenviron of the 64-bit-target flavour: the back-end loop information of one bus.
#include "enclosure/loop_names.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/command_helpers.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/lines.h"
#include "framework/output.h"
#include "framework/printers.h"
#include "target64/enclosure/environ64.h"
#include "target64/typed_lines.h"
#include "target64/typed_read.h"

namespace brendl {
namespace t64 {
namespace {

const HelpRecord kHelp[] = {
    {"!cmbeenviron <bus> \n  Displays the Back End Loop Related Info.\n", kTarget64Flavour},
};
const HelpRegistration registerHelp(kHelp);

constexpr const char* kBusInfoType = "CM_BE_BUS_INFO";
// smu_id of SP A; the whole 64-bit value is compared.
constexpr std::uint64_t kSpaSmuId = 0x603;

// Each row pairs a line format with the CM_BE_BUS_INFO field it prints, in output order.
const char* const kDiscoverCounts[][2] = {
    {" Discover Retries           :%d\n", "discover_retries"},
    {" Discover Count             :%d\n", "discover_count"},
    {" Discover Found             :%d\n", "discover_found"},
    {" Discover Attempts          :%d\n", "discover_attempts"},
    {" Discover Success           :%d\n", "discover_success"},
};

// The bus entry is found by index: cm_be_environ's address, plus its bus field offset, plus bus
// times the CM_BE_BUS_INFO size. With a size of 0x40, bus 2 is 0x80 past the array start.
void showBus(std::uint32_t bus) {
    std::uint64_t environ = host::getExpression("VERIDADOR!cm_be_environ");
    std::uint32_t offset = 0;
    if (!fieldOffset("CM_BE_ENVIRON", "bus", &offset))
        return;
    std::uint64_t entry = environ + offset + std::uint64_t{bus} * GetTypeSize(kBusInfoType);
    // The field lines below follow this open, so a failed open prints its error line and no
    // heading or fields.
    if (!startRecord(entry, kBusInfoType)) {
        out("Err reading the CM_BE_BUS_INFO at %p\n", entry);
        return;
    }
    out("cm_be_environ Info for bus %d: \n", bus);
    fieldLine(" Flags                      :0x%08x\n", "flags");
    printFlagBits(8, be_loop_flag_name, low32(fieldValue("flags")));
    fieldLine(" Bus                        :%d\n", "bus");
    fieldLine(" Timeout Id                 :0x%08x\n", "discover_timeout_id");
    fieldNamedLine(" Discover Mode              :0x%02x\n", "discover_mode", discovery_mode_name);
    for (const auto& line : kDiscoverCounts)
        fieldLine(line[0], line[1]);
    fieldNamedLine(" Fault Symptom              :0x%02x\n", "loop_fault_symptom", loop_fault_symptom_name);
    // SP A is recognised only when smu_id equals kSpaSmuId over all 64 bits; any other value, 0
    // included, prints yesNo(false).
    out(" Is this SP A?              :%s\n", yesNo(fieldValue("smu_id") == kSpaSmuId));
}

}  // namespace
}  // namespace t64

namespace cmd {

// Only a bus that checkNumber accepts, in the range 0 to kBackEndBuses - 1, reaches showBus, so
// the entry address stays within the bus array.
void cmbeenviron(const Call& call) {
    clearAbort();
    std::uint32_t bus = getArgN(call.args, 1);
    // Checked before any symbol or type is asked.
    if (!checkNumber("bus", bus, 0, t64::kBackEndBuses - 1))
        return;
    t64::showBus(bus);
}

}  // namespace cmd
}  // namespace brendl
