// The names of the LCC request codes and request states, for the views of both target widths.
#include "enclosure/lcc_names.h"

#include "enclosure/flavour_rows.h"
#include "framework/names.h"

namespace brendl {
namespace {

// Request codes and their names. Rows carrying a flavour set apply only where that set matches, so
// code 98 is named only for the t64 flavour.
const NameRow kLccCommands[] = {
    {17, "LCC POLL "},
    {18, "LCC READ"},
    {19, "LCC WRITE"},
    {20, "LCC SERIAL DATA READ"},
    {21, "LCC FLASH"},
    {22, "LCC BROADCAST"},
    {24, "LCC MICROCODE DOWNLOAD"},
    {25, "LCC MICROCODE UPDATE"},
    {26, "LCC PING"},
    {29, "LCC DRIVE POWERDOWN"},
    {30, "LCC DRIVE RESET"},
    {32, "LCC ENABLE ENCL DL"},
    {33, "LCC DISABLE ENCL DL"},
    {34, "LCC COMPLETE ENCL DL"},
    {35, "LCC ENCL DL STATUS REQ"},
    {37, "LCC EXTENDED READ"},
    {38, "LCC DRIVE POWER OFF"},
    {39, "LCC DRIVE POWER UP"},
    {43, "LCC RETURN ENCL STATUS"},
    {44, "LCC APPLY CONTROL"},
    {45, "LCC EXT MICROCODE DOWNLOAD 1"},
    {46, "LCC EXT MICROCODE DOWNLOAD 2"},
    {47, "LCC EXT MICROCODE DOWNLOAD 3"},
    {48, "LCC EXT MICROCODE DOWNLOAD 4"},
    {49, "LCC EXT MICROCODE DOWNLOAD 5"},
    {50, "LCC EXT MICROCODE DOWNLOAD 6"},
    {51, "LCC EXT MICROCODE DOWNLOAD 7"},
    {64, "LCC PURGE"},
    {80, "LCC MICROCODE DOWNLOAD INITIATE"},
    {81, "LCC MICROCODE DOWNLOAD STATUS"},
    {82, "LCC MICROCODE DOWNLOAD ABORT"},
    {83, "LCC MICROCODE MULTI CMD FOR UPDATE, PING, BROADCAST"},
    {96, "XPE READ"},
    {97, "XPE WRITE"},
    {98, "XPE POLL", flavourSet({Flavour::t64})},
    {104, "LCC IOCTL"},
    {241, "LCC SERIAL DATA WRITE"},
    {242, "LCC DEBUG (8-byte)", kBesideSecondPlatform},
    {242, "LCC DEBUG", kSecondPlatform},
    {245, "LCC DEBUG (5-byte)", kBesideSecondPlatform},
};

// Request states 0 to 4, in the order a request passes through them.
const NameRow kRequestStatus[] = {
    {0, "LCC_REQUEST_IDLE"},    {1, "LCC_REQUEST_WAITING"}, {2, "LCC_REQUEST_PROCESSING"},
    {3, "LCC_REQUEST_ABORTED"}, {4, "LCC_REQUEST_DONE"},
};

}  // namespace

// A code with no row, such as 23, gets "Unknown Command".
const char* lcc_cmd_name(std::uint32_t code) { return nameOf(kLccCommands, code, "Unknown Command"); }

// A state outside 0 to 4 gets "Unknown Command Status".
const char* lcc_request_status_name(std::uint32_t status) {
    return nameOf(kRequestStatus, status, "Unknown Command Status");
}

}  // namespace brendl
