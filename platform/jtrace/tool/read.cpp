// jtimage read: bytes of an image's memory as hexadecimal lines.
#include "tool.h"

#include "jtrace/image.h"
#include "jtrace/image_format.h"

#include <cctype>
#include <cstdio>
#include <vector>

namespace jtimage {
namespace {

// Bounds the buffer allocated for one read to 1 MiB.
constexpr std::uint64_t kMaxLength = 1 << 20;

const char kHelp[] =
    "Usage: jtimage read IMAGE SPACE ADDRESS LENGTH\n"
    "Prints LENGTH bytes (at most 1048576) at ADDRESS in SPACE (virtual, physical or io)\n"
    "of IMAGE, 16 bytes a line: the address, the bytes in hexadecimal, then as text.\n"
    "Fails when any of the bytes is outside the image's regions.\n";

void dump(std::uint64_t address, const std::vector<std::uint8_t>& bytes)
{
    // Each line shows up to 16 bytes. A short last line is padded with three spaces per missing
    // byte, so its text column lines up. For example, 20 bytes at 0x1000 print as lines starting
    // at 0x1000 and 0x1010, the second with 4 bytes.
    for (std::size_t at = 0; at < bytes.size(); at += 16) {
        std::printf("%016llx ", static_cast<unsigned long long>(address + at));
        std::string text;
        for (std::size_t i = at; i < at + 16; ++i) {
            if (i < bytes.size()) {
                std::printf(" %02x", bytes[i]);
                text += std::isprint(bytes[i]) ? static_cast<char>(bytes[i]) : '.';
            } else {
                std::printf("   ");
            }
        }
        std::printf("  %s\n", text.c_str());
    }
}

}  // namespace

int readCommand(int argc, char** argv)
{
    std::vector<std::string> args;
    if (int status = plainArguments(argc, argv, "read", kHelp, &args); status != kGoOn) return status;
    if (args.size() != 4) return usageError("read", "needs IMAGE SPACE ADDRESS LENGTH");
    std::uint32_t space = 0;
    std::uint64_t address = 0, length = 0;
    if (!parseSpace(args[1], &space)) return usageError("read", "SPACE must be virtual, physical or io, not \"" + args[1] + "\"");
    if (!parseNumber(args[2], &address)) return usageError("read", "ADDRESS is not a number: \"" + args[2] + "\"");
    // LENGTH is checked before the image is opened or the buffer allocated.
    if (!parseNumber(args[3], &length) || length > kMaxLength)
        return usageError("read", "LENGTH must be a number up to 1048576: \"" + args[3] + "\"");
    auto image = openImage("read", args[0]);
    if (!image) return kExitFailed;
    // A LENGTH of 0 gives an empty buffer and prints no lines.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    // The read succeeds or fails as a whole, so no bytes are printed when any of them lies outside
    // the regions.
    if (!image->read(space, address, bytes.data(), bytes.size())) {
        char text[96];
        std::snprintf(text, sizeof text, "%llu bytes at %s 0x%llx are not all in the image",
                      static_cast<unsigned long long>(length), jtrace::spaceName(space), static_cast<unsigned long long>(address));
        return failure("read", text);
    }
    dump(address, bytes);
    return kExitOk;
}

}  // namespace jtimage
