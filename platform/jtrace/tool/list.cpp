// jtimage list: the regions and the driver list of an image.
#include "tool.h"

#include "jtrace/image.h"
#include "jtrace/image_format.h"

#include <cstdio>

namespace jtimage {
namespace {

const char kHelp[] =
    "Usage: jtimage list IMAGE\n"
    "Shows the regions of IMAGE (space, base, length, file offset) and its driver list\n"
    "(load base, module file path).\n";

}  // namespace

int listCommand(int argc, char** argv)
{
    std::vector<std::string> args;
    // plainArguments returns kGoOn only when no --help or unknown option was met; any other value
    // is the exit status.
    if (int status = plainArguments(argc, argv, "list", kHelp, &args); status != kGoOn) return status;
    if (args.empty()) return usageError("list", "IMAGE is missing");
    if (args.size() > 1) return usageError("list", "more than one IMAGE given");
    auto image = openImage("list", args[0]);
    // openImage has already printed why the image could not be opened.
    if (!image) return kExitFailed;
    std::printf("image version %u\n", image->version());
    std::printf("regions (%zu):\n", image->regions().size());
    // Regions and drivers print in the order the image gives them. The file offset tells where a
    // region's data starts in IMAGE.
    for (const jtrace::Region& r : image->regions())
        std::printf("  %-8s  base 0x%016llx  length 0x%016llx  file offset 0x%llx\n", jtrace::spaceName(r.space),
                    static_cast<unsigned long long>(r.base), static_cast<unsigned long long>(r.length),
                    static_cast<unsigned long long>(r.fileOffset));
    std::printf("drivers (%zu):\n", image->drivers().size());
    for (const jtrace::Driver& d : image->drivers())
        std::printf("  0x%016llx  %s\n", static_cast<unsigned long long>(d.loadBase), d.path.c_str());
    return kExitOk;
}

}  // namespace jtimage
