// !cmenclflt of the 64-bit-target flavour: why a disk enclosure's fault LED is on.
#include "enclosure/encl_names.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/command_helpers.h"
#include "framework/help.h"
#include "framework/output.h"
#include "target64/enclosure/env_names64.h"
#include "target64/enclosure/environ64.h"
#include "target64/typed_lines.h"
#include "target64/typed_read.h"

#include <cstring>

namespace brendl {
namespace t64 {
namespace {

const HelpRecord kHelp[] = {
    {"!cmenclflt [encl_addr]\n  Display the reason why the encl fault light is on.\n", kTarget64Flavour},
};
const HelpRegistration registerHelp(kHelp);

// The type whose field offsets printPairs looks up for the BOOL pairs of the read-state data.
constexpr const char* kReadType = "LCC_ReadB";
// The write data as the LCC write-data view decodes it: the fault LED request at byte 16.
constexpr std::uint32_t kWriteStateBytes = 124;
// memcpy takes the 4-byte request out of the byte image, whatever its alignment.
constexpr std::uint32_t kFaultLedRequest = 16;

// A pair of BOOLs of the read data: element 0 (side A) and element 1 (side B).
struct PairLine {
    // The field is a two-element BOOL array; first formats element 0 and second formats element 1,
    // which lies one BOOL size further on.
    const char* field;
    const char* first;
    const char* second;
};
const PairLine kFanPairs[] = {
    {"single_fan_fault", "SingleFltA %d,", "SingleFltB %d,"},
    {"mult_fan_fault", "MultiFltA %d,", "MultiFltB %d\n"},
};
const PairLine kSupplyPairs[] = {
    {"ps_fault", "\tPsFltA %d,", " PsFltB %d,"},
    {"thermal_fault", " ThermalFltA %d,", " ThermalFltB %d\n"},
};
const PairLine kCablePair = {"mc_cable_fault", "\tMcCableFltA %d,", " McCableFltB %d\n"};

// The pairs' offsets asked first, then their lines; false after the offset text.
template <std::size_t N>
bool printPairs(std::uint64_t read, const PairLine (&pairs)[N], std::uint64_t boolSize) {
    // Every offset is looked up before anything is printed, so a failed lookup leaves no partial
    // pair lines.
    std::uint32_t offsets[N] = {};
    for (std::size_t p = 0; p < N; ++p)
        if (!fieldOffset(kReadType, pairs[p].field, &offsets[p]))
            return false;
    for (std::size_t p = 0; p < N; ++p) {
        out(pairs[p].first, readWord(read + offsets[p]));
        out(pairs[p].second, readWord(read + offsets[p] + boolSize));
    }
    return true;
}

// The order matters: range check, descriptor address, read and write offsets, presence, the LED
// request from the write-state image, then the reasons. The detail pairs come last.
void enclosureFault(std::uint32_t encl) {
    out("\n");
    if (!checkNumber("encl.", encl, 0, kEnclosures - 1))
        return;
    std::uint64_t desc = 0;
    if (!enclosureDescAddress(encl, &desc))
        return;
    // Shows the slot within the bus, not the enclosure number; for example, 19 shows as 3.
    out("The enclosure requested is %d\n", encl % kEnclosureSlots);
    std::uint32_t readOffset = 0, writeOffset = 0;
    if (!fieldOffset(kEnclDescType, "read_state", &readOffset) ||
        !fieldOffset(kEnclDescType, "write_state", &writeOffset))
        return;
    std::uint64_t read = desc + readOffset, write = desc + writeOffset;
    if (!startRecord(desc, kEnclDescType))
        out("Err reading the CM_ENCL_DESC at %p\n", desc);
    // Unlike !cmencldesc, an unstable enclosure gets no exception here: state 0 always stops the
    // view.
    if (fieldValue("state") == 0) {
        out("Enclosure %d is not present\n", encl);
        return;
    }
    if (!startRecord(write, "LCC_WB"))
        out("Err reading the LCC_WB at %p\n", write);
    unsigned char image[kWriteStateBytes] = {};
    if (!readBytes(write, "LCC_WB", image, sizeof image))
        return;
    std::uint32_t request = 0;
    std::memcpy(&request, image + kFaultLedRequest, sizeof request);
    // When the request is 0, the LED is reported OFF and the reason word is not read.
    if (request == 0) {
        out("VDX Fault LED status : OFF\n");
        return;
    }
    out("VDX Fault LED status : ON\n");
    // The descriptor is opened again because the LCC_WB startRecord replaced it as the current
    // record.
    if (!startRecord(desc, kEnclDescType))
        out("Err reading the CM_ENCL_DESC at %p\n", desc);
    std::uint64_t reasons = fieldValue("faultLedReason");
    if (reasons == 0) {
        out("Environmental did not turn on Fault LED\n");
        return;
    }
    // The text lives in the shared reason buffer and is printed at once, before any other builder
    // can overwrite it.
    out("%s", encl_fault_led_reasons(low32(reasons)));
    out("Additional Info related to VDX Fault LED:\n\t");
    std::uint64_t boolSize = GetTypeSize("BOOL");
    // If the fan pairs fail, the supply pairs, the state line and the cable pair are not printed
    // either.
    if (!printPairs(read, kFanPairs, boolSize) || !printPairs(read, kSupplyPairs, boolSize))
        return;
    out("\tVDX Enclosure State %s\n", encl_state_name(low32(fieldValue("state"))));
    // The single cable pair is wrapped in a one-element array so that it fits printPairs' array
    // parameter.
    const PairLine cable[] = {kCablePair};
    printPairs(read, cable, boolSize);
}

}  // namespace
}  // namespace t64

namespace cmd {

// The argument goes straight in as an unsigned enclosure number; there is no all-enclosures form,
// and checkNumber rejects anything above 63.
void cmenclflt(const Call& call) {
    clearAbort();
    t64::enclosureFault(getArgN(call.args, 1));
}

}  // namespace cmd
}  // namespace brendl
