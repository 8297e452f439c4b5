// !cmglobalplatformlimits of the 64-bit-target flavour: the platform limits record with the LUN
// bound of the run-time configuration.
#include "enclosure/encl_names.h"
#include "framework/abort.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "target64/enclosure/environ64.h"
#include "target64/typed_lines.h"
#include "target64/runtime_config.h"

#include <iterator>

namespace brendl {
namespace t64 {
namespace {

const HelpRecord kHelp[] = {
    {"!cmglobalplatformlimits \n  Displays the platform limits global variable\n", kTarget64Flavour},
};
const HelpRegistration registerHelp(kHelp);

constexpr const char* kLimitsType = "CM_GLOBAL_PLATFORM_LIMITS";

// The per-bus arrays: one 32-bit entry a bus, read 4 bytes at a time.
struct BusArray {
    const char* field;
    const char* format;
};
const BusArray kBusArrays[] = {
    {"max_allowed_enclosures", "\t Max. Allowed Enclosures: %d\n"},
    {"max_drives", "\t Max. Allowed Drives: %d\n"},
    {"min_drives", "\t Minimum Drives needed: %d\n"},
};
constexpr std::uint32_t kBusEntryBytes = 4;

void showLimits() {
    std::uint64_t limits = host::getExpression("VERIDADOR!cm_global_platform_limits");
    std::uint32_t luns = ccr_host_lun_count();
    if (!startRecord(limits, kLimitsType))
        out("Err reading the CM_GLOBAL_PLATFORM_LIMITS at %p\n", limits);
    out("Platform Limits Information \n");
    out("Max. allowed LUNs            :%d\n", luns);
    std::uint32_t platform = low32(fieldValue("licensed_platform_type"));
    out("Licensed Platform Type       :%d (%s)\n", platform, platform_type_name(platform));
    fieldLine("Licensed Bus Count           :%d\n", "licensed_be_bus_count");
    fieldYesNo("High Availability Enabled    :%s\n", "enable_ha");

    std::uint32_t offsets[std::size(kBusArrays)] = {};
    for (std::size_t a = 0; a < std::size(kBusArrays); ++a)
        if (!fieldOffset(kLimitsType, kBusArrays[a].field, &offsets[a]))
            return;
    fieldLine("\t Max Fru Count             :%d\n", "max_fru_count");
    // The arrays hold one entry for each of the flavour's buses: a larger count stops there.
    for (std::uint32_t bus = 0; bus < kBackEndBuses && bus < fieldValue("licensed_be_bus_count"); ++bus) {
        out("For Bus :%d\n", bus);
        for (std::size_t a = 0; a < std::size(kBusArrays); ++a)
            out(kBusArrays[a].format, readWord(limits + offsets[a] + std::uint64_t{bus} * kBusEntryBytes));
        out("\n");
    }
}

}  // namespace
}  // namespace t64

namespace cmd {

void cmglobalplatformlimits(const Call&) {
    clearAbort();
    t64::showLimits();
}

}  // namespace cmd
}  // namespace brendl
