#include "dot_commands.h"

#include "output.h"
#include "source_files.h"

#include <cstring>

namespace trelvo {
namespace {

bool unsupported(const char*)
{
    Jtdprintf("Trelvo -- unsupported command\n");
    return false;
}

struct DotCommand {
    const char* name;
    bool (*action)(const char* arguments);
};

// The names in their table order. Only .source is served so far; the settings and logging
// commands come later and answer as unsupported until then.
const DotCommand cmdArray[] = {
    {"?", unsupported},         {"attach", unsupported},   {"break", unsupported},
    {"connect", unsupported},   {"crash", unsupported},    {"disconnect", unsupported},
    {"help", unsupported},      {"kill", unsupported},     {"list", unsupported},
    {"logappend", unsupported}, {"logclose", unsupported}, {"logopen", unsupported},
    {"logto", unsupported},     {"open", unsupported},     {"opt", unsupported},
    {"refresh", unsupported},   {"reload", unsupported},   {"sleep", unsupported},
    {"source", getSourceLine_init},
    {"start", unsupported},     {"title", unsupported},    {"unload", unsupported},
    {"waitforstr", unsupported}, {"write_disable", unsupported}, {"write_enable", unsupported},
};

}  // namespace

bool JtDotCmd(const char* name, const char* arguments)
{
    for (const DotCommand& c : cmdArray)
        if (std::strcmp(c.name, name) == 0) return c.action(arguments);
    Jtdprintf("Trelvo -- unknown command\n");
    return false;
}

}  // namespace trelvo
