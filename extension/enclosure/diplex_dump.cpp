// The lines of a diplex pipe message shared by the views of both target widths.
#include "enclosure/diplex_dump.h"

#include "enclosure/lcc_names.h"
#include "framework/output.h"

namespace brendl {
namespace {

constexpr std::uint8_t kDiplexRequest = 0x80, kPollRequest = 1;
constexpr int kBytesPerLine = 16;

}  // namespace

// Only a read-queue message (kind 4) looks past byte 0. A request with 0x80 in byte 1 is named by
// its byte-5 kind; any other read-queue message is named as the reply to the command in byte 1.
void diplex_print_command(const std::vector<std::uint8_t>& data, std::uint32_t kind) {
    if (kind != kDiplexReadQueue)
        out("\tCommand            : %s\n", lcc_cmd_name(data[0]));
    else if (data[1] == kDiplexRequest)
        out("\tCommand            : %s\n", data[5] == kPollRequest ? "DIPLEX POLL REQUEST" : "DIPLEX UNKNOWN REQUEST");
    else
        out("\tCommand            : %s REPLY\n", lcc_cmd_name(data[1]));
}

void diplex_print_data(const std::vector<std::uint8_t>& data, std::uint32_t count, std::uint32_t offset) {
    out("\tData (pipe's data) :");
    for (std::uint32_t i = 0; i < count; ++i) {
        // Example with count 5 and offset 3: " 0x.. 0x.. 0x.. ( 0x.. 0x..". The closing " )"
        // follows below.
        if (i == offset)
            out(" (");
        out(" 0x%02x", data[i]);
        // After every sixteenth byte, a new line starts, indented by 28 spaces.
        if (i % kBytesPerLine == kBytesPerLine - 1)
            out("\n%28s", "");
    }
    // With offset at or beyond count, no " (" was printed, so no " )" is printed either.
    if (count > offset)
        out(" )");
}

}  // namespace brendl
