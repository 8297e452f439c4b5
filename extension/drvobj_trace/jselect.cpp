// !jselect: the pattern and switches of the trace output filter, parsed by the flavour's trace
// option rules.
#include "drvobj_trace/trace_bodies.h"
#include "drvobj_trace/trace_filter.h"
#include "drvobj_trace/trace_settings.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/output.h"
#include "framework/profile.h"
#include "framework/strings.h"

#include <string>

namespace brendl {
namespace {

const HelpRecord kHelp[] = {
    {"!jselect -- set regular expression for jtrace/jtail output winnowing\n"
     " [-h] [-i] [-v] [-x] [-I] <regex>\n\n"
     "  -h -- display this message          -x -- filter using regex\n"
     "  -i -- caseless regex compares       -I -- cased regex compares\n"
     "  -v -- skip regex matches\n\n"},
};
const HelpRegistration registerHelp(kHelp);

}  // namespace

namespace cmd {

// Rebuilds the filter from scratch. It drops the old compiled pattern, takes the case mode from
// the jdefault defaults, parses the switches, then makes the rest of the line the pattern and
// compiles it.
void jselect(const Call& call) {
    using namespace trace;
    jtrace_regex_init();
    // Starting from the remembered case mode lets -i or -I override it for this pattern alone.
    viewSettings.caseless = traceDefaults.caseless;
    dropCompiledPattern();
    if (!profile().bodies.trace->parseOptions(call.args, "hIivx", "jselect"))
        return;
    // -v and -x from this command become the defaults, so a later jdefault shows them.
    traceDefaults.skipMatches = viewSettings.skipMatches;
    traceDefaults.filter = viewSettings.filter;

    std::string pattern = skipBlanks(optValue ? optValue : "");
    while (!pattern.empty() && (pattern.back() == ' ' || pattern.back() == '\t'))
        pattern.pop_back();
    // One enclosing pair of double quotes is stripped, so "err" becomes err. A single quote
    // character alone is kept.
    if (pattern.size() >= 2 && pattern.front() == '"' && pattern.back() == '"')
        pattern = pattern.substr(1, pattern.size() - 2);
    // An oversized pattern is refused before compiling. The old pattern was already dropped, so no
    // filter pattern stays compiled.
    if (!setPatternText(pattern.c_str())) {
        out("Pattern longer than %d characters\n", static_cast<int>(kPatternSize - 1));
        return;
    }
    jselect_compile(true);
}

}  // namespace cmd
}  // namespace brendl
