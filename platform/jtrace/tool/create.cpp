// jtimage create: PE modules mapped at their load base, raw regions from files.
#include "tool.h"

#include "jtrace/image_builder.h"
#include "jtrace/image_format.h"
#include "jtrace/pe_module.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

namespace jtimage {
namespace {

const char kHelp[] =
    "Usage: jtimage create OUTPUT [--module BASE:FILE]... [--region SPACE:BASE:FILE]...\n"
    "Builds the target image OUTPUT.\n"
    "\n"
    "  --module BASE:FILE        map the PE module FILE at load address BASE in virtual\n"
    "                            memory, as the loader lays it out, and list FILE among\n"
    "                            the loaded drivers with that load base\n"
    "  --region SPACE:BASE:FILE  map the bytes of FILE at BASE in SPACE (virtual,\n"
    "                            physical or io); holes of a sparse FILE stay holes\n"
    "\n"
    "Numbers are decimal or 0x-prefixed hexadecimal. Regions of one space must not overlap.\n"
    "OUTPUT is replaced only when the whole image was written.\n";

// Splits "a:b:rest" into count fields before the rest; the rest (a path) may hold colons.
bool splitFields(const std::string& text, std::size_t count, std::string* fields)
{
    // Each field runs up to the next colon, so only the last field may hold colons. With count 1,
    // "0x10000:/a:b.sys" gives "0x10000" and "/a:b.sys". fields needs room for count + 1 strings.
    std::size_t at = 0;
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t colon = text.find(':', at);
        if (colon == std::string::npos) return false;
        fields[i] = text.substr(at, colon - at);
        at = colon + 1;
    }
    fields[count] = text.substr(at);
    return !fields[count].empty();
}

int addModule(jtrace::ImageBuilder* b, const std::string& arg)
{
    std::string f[2];
    std::uint64_t base = 0;
    if (!splitFields(arg, 1, f) || !parseNumber(f[0], &base))
        return usageError("create", "--module takes BASE:FILE, not \"" + arg + "\"");
    // The absolute path serves both to read the module and as its driver list entry, so the entry
    // does not depend on the working directory.
    char resolved[PATH_MAX];
    if (!::realpath(f[1].c_str(), resolved)) return failure("create", f[1] + ": no such file");
    jtrace::PeModule module;
    std::string error;
    if (!jtrace::mapPeModule(resolved, base, &module, &error)) return failure("create", error);
    // The whole mapped image, gaps between sections included, becomes one virtual region at the
    // load base.
    b->addBytes(jtrace::kSpaceVirtual, base, std::move(module.memory));
    b->addDriver(resolved, base);
    return kExitOk;
}

int addRegion(jtrace::ImageBuilder* b, const std::string& arg)
{
    std::string f[3];
    std::uint32_t space = 0;
    std::uint64_t base = 0;
    if (!splitFields(arg, 2, f) || !parseSpace(f[0], &space) || !parseNumber(f[1], &base))
        return usageError("create", "--region takes SPACE:BASE:FILE with SPACE virtual, physical or io, not \"" + arg + "\"");
    std::string error;
    // The region path is passed as given; the builder takes the file's size now and reads its data
    // only at write time.
    if (!b->addFile(space, base, f[2], &error)) return failure("create", error);
    return kExitOk;
}

}  // namespace

int createCommand(int argc, char** argv)
{
    jtrace::ImageBuilder builder;
    std::string output;
    // Options and OUTPUT may come in any order. A lone "-" counts as OUTPUT, not as an option.
    for (int i = 0; i < argc; ++i) {
        std::string arg = argv[i];
        if (isHelp(arg)) {
            std::fputs(kHelp, stdout);
            return kExitOk;
        }
        bool module = arg == "--module", region = arg == "--region";
        if (module || region) {
            // Each option takes the next argument as its value, even one starting with a dash.
            if (i + 1 == argc) return usageError("create", arg + " needs a value");
            // The first module or region that fails ends the command before anything is written.
            int status = module ? addModule(&builder, argv[++i]) : addRegion(&builder, argv[++i]);
            if (status != kExitOk) return status;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return usageError("create", "unknown option " + arg);
        } else if (output.empty()) {
            output = arg;
        } else {
            return usageError("create", "more than one OUTPUT given");
        }
    }
    if (output.empty()) return usageError("create", "OUTPUT is missing");
    std::string error;
    // Nothing is written until every module and region has been accepted.
    if (!builder.write(output, &error)) return failure("create", error);
    return kExitOk;
}

}  // namespace jtimage
