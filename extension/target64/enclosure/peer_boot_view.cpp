// !cmpbinfo of the 64-bit-target flavour: what the local storage processor knows of its peer's
// boot. The peer-boot record and the component status tables are fixed-layout blocks.
#include "target64/enclosure/peer_boot64.h"

#include "enclosure/loop_names.h"
#include "framework/abort.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/target_text.h"
#include "target64/enclosure/environ64.h"
#include "target64/typed_lines.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

namespace brendl {
namespace t64 {
namespace {

const HelpRecord kHelp[] = {
    {"!cmpbinfo\n Displays the Peer Boot information.\n", kTarget64Flavour},
};
const HelpRegistration registerHelp(kHelp);

// PEER_BOOT_INFO as the driver lays it out.
constexpr std::uint32_t kPeerBootSize = 40;
// Byte offsets into the 40-byte PEER_BOOT_INFO block. The code, component and status are read as
// single bytes with info[...]; the others are 32-bit words read through word().
constexpr std::uint32_t kCodeAt = 0;
constexpr std::uint32_t kDescriptionAt = 4;
constexpr std::uint32_t kBootStateAt = 8;
constexpr std::uint32_t kTimeoutAt = 12;
constexpr std::uint32_t kComponentAt = 33;
constexpr std::uint32_t kStatusAt = 34;

// The peer is named the other way round: a local smu_id of kSpaSmuId prints "SPB", and any other
// value prints "SPA".
constexpr std::uint32_t kSmuIdAt = 72;         // inside cm_be_environ
constexpr std::uint32_t kSpaSmuId = 0x603;      // the local SP is SP A
// Each table entry is 8 bytes, and a 32-bit target address of its text sits at byte 4 of the
// entry.
constexpr std::uint32_t kStatusEntrySize = 8;   // a status table entry; its text address at 4
constexpr std::uint32_t kStatusTextAt = 4;
constexpr std::uint32_t kTextRoom = 80;         // bytes of a description or status text
// Progress statuses 0 to 4 index ComponentProgressEntries directly. Exception statuses 128 to 132
// index ComponentExceptionEntries as status - 128, so status 130 reads entry 2, at table + 16.
constexpr std::uint32_t kProgressLast = 4;
constexpr std::uint32_t kExceptionFirst = 128;
constexpr std::uint32_t kExceptionLast = 132;

// The fault/status codes under which the extended information is valid: '%', ',', '-', ':'.
constexpr std::uint32_t kPostCodes[] = {0x25, 0x2C, 0x2D, 0x3A};

// Neutral names until the components' own names are known.
const char* const kComponentNames[kPeerBootComponents] = {
    "Software component 1",  "Software component 2",  "Software component 3",  "Software component 4",
    "Software component 5",  "Software component 6",  "Software component 7",  "Software component 8",
    "Software component 9",  "Software component 10", "Software component 11", "Software component 12",
    "Software component 13", "Software component 14", "Software component 15", "Software component 16",
    "Software component 17", "Software component 18", "Software component 19", "Software component 20",
    "Software component 21", "Software component 22", "Software component 23", "Software component 24",
    "Software component 25", "Software component 26", "Software component 27", "Software component 28",
    "Software component 29", "Software component 30", "Software component 31", "Software component 32",
    "Software component 33", "Software component 34", "Software component 35", "Software component 36",
    "Software component 37", "Software component 38", "Software component 39", "Software component 40",
    "Software component 41", "Software component 42", "Software component 43", "Software component 44",
    "Software component 45", "Software component 46", "Software component 47", "Software component 48",
    "Software component 49", "Software component 50",
};

// Copies 4 bytes at a byte offset with memcpy, so an offset that is not aligned is fine; the value
// comes out in host byte order.
std::uint32_t word(const std::uint8_t* block, std::uint32_t at) {
    std::uint32_t value = 0;
    std::memcpy(&value, block + at, sizeof value);
    return value;
}

// The status text of entry index of table; false after a failed read or a break.
bool readStatusText(const char* table, std::uint32_t index, std::string& text) {
    std::uint8_t entry[kStatusEntrySize] = {};
    std::uint64_t address = host::getExpression(table) + std::uint64_t{index} * kStatusEntrySize;
    if (!readBytes(address, "SW COMPONENT STATUS", entry, sizeof entry))
        return false;
    // The entry's text is reached through a 32-bit pointer and read into at most kTextRoom bytes.
    return readTargetText32(word(entry, kStatusTextAt), "comp status", kTextRoom, text);
}

}  // namespace

// Code 0 and codes above 50 both get the unknown-code text.
const char* peer_boot_component_name(std::uint32_t code) {
    if (code >= 1 && code <= kPeerBootComponents)
        return kComponentNames[code - 1];
    return " *** Unknown Status Code *** ";
}

}  // namespace t64

namespace cmd {

void cmpbinfo(const Call&) {
    using namespace t64;
    clearAbort();
    std::uint8_t info[kPeerBootSize] = {};
    if (!readBytes(host::getExpression("VERIDADOR!cm_peer_boot_info_global"), "PEER_BOOT_INFO", info, sizeof info))
        return;
    std::string description;
    // The description is reached through the 32-bit pointer at offset 4. A failed read here ends
    // the command before anything is printed.
    if (!readTargetText32(word(info, kDescriptionAt), "description", kTextRoom, description))
        return;
    std::uint32_t smuId = 0;
    if (!readBytes(host::getExpression("VERIDADOR!cm_be_environ") + kSmuIdAt, ".smu_id", &smuId, sizeof smuId))
        return;

    std::uint32_t code = info[kCodeAt];
    out("  Peer Boot Information is for %s\n", smuId == kSpaSmuId ? "SPB" : "SPA");
    out("    Fault/Status code : 0x%x\n", code);
    out("      %s\n", description.c_str());
    out("    Boot State : %s\n", peer_boot_state_name(word(info, kBootStateAt)));
    // A timeout of 0 leaves out the line altogether.
    if (word(info, kTimeoutAt) != 0)
        out("      Time out setting: %d minute(s)\n", word(info, kTimeoutAt));
    out("    Extended Information:\n");
    // The extended part is shown only for the four codes in kPostCodes; any other code stops here.
    if (std::find(std::begin(kPostCodes), std::end(kPostCodes), code) == std::end(kPostCodes)) {
        out("       Not Valid during POST\n");
        return;
    }

    std::uint32_t component = info[kComponentAt];
    // Component 0 passes this bound, so it prints the unknown-code text from
    // peer_boot_component_name.
    if (component <= kPeerBootComponents)
        out("      Component Code (0x%x) %s\n", component, peer_boot_component_name(component));
    else
        out("      Component Code (0x%x) is not supported.\n", component);

    std::uint32_t status = info[kStatusAt];
    std::string text;
    if (status <= kProgressLast) {
        if (!readStatusText("VERIDADOR!ComponentProgressEntries", status, text))
            return;
        out("      Component Progress Info (0x%x) %s\n", status, text.c_str());
    } else if (status >= kExceptionFirst && status <= kExceptionLast) {
        if (!readStatusText("VERIDADOR!ComponentExceptionEntries", status - kExceptionFirst, text))
            return;
        out("      Component Exception Info (0x%x) %s\n", status, text.c_str());
    } else {
        // Statuses 5 to 127 and those above 132 reach this line.
        out("      SW Status Code (0x%x) is not supported.\n", status);
    }
}

}  // namespace cmd
}  // namespace brendl
