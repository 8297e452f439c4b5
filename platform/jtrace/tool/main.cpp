// jtimage: builds, lists and reads target image files.
#include "tool.h"

#include "jtrace/image_format.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace jtimage {

bool parseNumber(const std::string& text, std::uint64_t* value)
{
    // A 0x prefix counts only with a digit after it, so "0x" alone is read as decimal and fails at
    // the x. Signs, spaces and suffixes are refused.
    bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    std::size_t i = hex ? 2 : 0;
    if (i == text.size()) return false;
    std::uint64_t v = 0;
    unsigned base = hex ? 16 : 10;
    for (; i < text.size(); ++i) {
        char c = text[i];
        unsigned d;
        if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
        else if (hex && c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
        else return false;
        // v * base + d fits in 64 bits exactly when v <= (UINT64_MAX - d) / base. So
        // "18446744073709551615" is accepted and "18446744073709551616" fails.
        if (v > (UINT64_MAX - d) / base) return false;
        v = v * base + d;
    }
    *value = v;
    return true;
}

namespace {

struct Command {
    const char* name;
    int (*run)(int, char**);
    const char* summary;
};
// The table drives both the dispatch in main and the command list printed by printUsage.
constexpr Command kCommands[] = {
    {"create", createCommand, "build an image from PE modules and raw regions"},
    {"list", listCommand, "show an image's regions and driver list"},
    {"read", readCommand, "print bytes of an image's memory"},
};

void printUsage(FILE* to)
{
    std::fprintf(to, "Usage: jtimage COMMAND [ARGUMENTS]\n"
                     "Builds, lists and reads target image files.\n\nCommands:\n");
    for (const Command& c : kCommands) std::fprintf(to, "  %-8s %s\n", c.name, c.summary);
    std::fprintf(to, "\nRun \"jtimage COMMAND --help\" for the arguments of a command.\n");
}

}  // namespace

bool parseSpace(const std::string& text, std::uint32_t* space)
{
    // Names match regardless of case, so "IO" and "Physical" are accepted.
    for (std::uint32_t s : {jtrace::kSpaceVirtual, jtrace::kSpacePhysical, jtrace::kSpaceIo})
        if (strcasecmp(text.c_str(), jtrace::spaceName(s)) == 0) {
            *space = s;
            return true;
        }
    return false;
}

bool isHelp(const std::string& arg) { return arg == "--help" || arg == "-h"; }

int usageError(const char* command, const std::string& text)
{
    std::fprintf(stderr, "jtimage %s: %s\nRun \"jtimage %s --help\" for its usage.\n", command, text.c_str(), command);
    return kExitUsage;
}

int failure(const char* command, const std::string& text)
{
    std::fprintf(stderr, "jtimage %s: %s\n", command, text.c_str());
    return kExitFailed;
}

std::unique_ptr<jtrace::Image> openImage(const char* command, const std::string& path)
{
    std::string error;
    auto image = jtrace::Image::open(path, false, &error);
    if (!image) failure(command, error);
    return image;
}

int plainArguments(int argc, char** argv, const char* command, const char* help, std::vector<std::string>* args)
{
    // Arguments are checked in order, so --help wins only if it comes before any unknown option. A
    // lone "-" is kept as an argument.
    for (int i = 0; i < argc; ++i) {
        std::string arg = argv[i];
        if (isHelp(arg)) {
            std::fputs(help, stdout);
            return kExitOk;
        }
        if (arg.size() > 1 && arg[0] == '-') return usageError(command, "unknown option " + arg);
        args->push_back(arg);
    }
    return kGoOn;
}

}  // namespace jtimage

int main(int argc, char** argv)
{
    using namespace jtimage;
    // Without a command, the usage goes to standard error with the usage status, unlike an
    // explicit --help.
    if (argc < 2) {
        printUsage(stderr);
        return kExitUsage;
    }
    if (isHelp(argv[1])) {
        printUsage(stdout);
        return kExitOk;
    }
    for (const Command& c : kCommands)
        if (std::strcmp(argv[1], c.name) == 0) return c.run(argc - 2, argv + 2);
    std::fprintf(stderr, "jtimage: unknown command \"%s\"\n", argv[1]);
    printUsage(stderr);
    return kExitUsage;
}
