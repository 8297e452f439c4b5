// !jdefault: the remembered defaults of the trace display commands, and the display of them as
// the commands that would reproduce them. The flavour's trace driver is reached through the
// profile's trace bodies.
#include "drvobj_trace/trace_bodies.h"
#include "drvobj_trace/trace_filter.h"
#include "drvobj_trace/trace_settings.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/command_helpers.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/output.h"
#include "framework/profile.h"
#include "framework/strings.h"

namespace brendl {
namespace trace {
namespace {

// The switch table of the jdefault help. Both help records append it after their own ring list, so
// a switch added here shows for every flavour.
#define JDEFAULT_SWITCHES                                                                                         \
    "\n"                                                                                                          \
    "  -4 -- display 4 hex arguments       -C -- display CPU number\n"                                            \
    "  -a -- show all in ring buffer       -A -- display alt buffer\n"                                            \
    "  -c -- jtail display old records     -D -- display internal debug\n"                                        \
    "  -h -- display this message          -F -- restore factory defaults\n"                                      \
    "  -i -- caseless regex compares       -H -- display all j* help\n"                                           \
    "  -n -- display entry numbers         -I -- cased regex compares\n"                                          \
    "  -r -- ring buffer                   -L -- jtrace LAST count\n"                                             \
    "  -s -- jtail sleep time              -P -- suppress process thread id\n"                                    \
    "  -t -- display timestamps            -S -- jtrace SHOW count\n"                                             \
    "  -v -- skip regex matches            -T -- display clock time\n"                                            \
    "  -x -- filter using regex\n"                                                                                \
    "          -V -- version\n"                                                                                   \
    "  no options -- show defaults\n"
// The usage head shared by both help records. The -r ring list differs by flavour and is spliced
// in after it.
#define JDEFAULT_HEAD                                                                                             \
    "!jdefault -- set defaults for jtrace & jtail\n"                                                              \
    " [-4 {on|off}] [-a {on|off}] [-i {on|off}] [-n {on|off}] [-t {on|off}]\n"                                    \
    " [-v {on|off}] [-x {on|off}] [-D {on|off}] [-I {on|off}] [-P {on|off}]\n"                                    \
    " [-C {on|off}] [-T {on|off}] [-h] [-F] [-H] [-V] [-c COUNT] [-s uSEC]\n"

// Two records, chosen by flavour set. The 32-bit target flavours list the shorter ring set;
// Flavour::t64 alone lists the extra rings and "all". Both macros are undefined right after, so
// they reach no later code.
const HelpRecord kHelp[] = {
    {JDEFAULT_HEAD " [-L LAST] [-S SHOW] [-r{std|start|io|user|traffic|eventlog|hcfg|hport|psm}]\n" JDEFAULT_SWITCHES,
     kTarget32Flavours},
    {JDEFAULT_HEAD " [-L LAST] [-S SHOW] [-r{std|start|io|user|traffic|eventlog|hcfg|hport|psm|envpoll|xors|xor|mlu|"
                   "all}]\n" JDEFAULT_SWITCHES,
     flavourSet({Flavour::t64})},
};
// Registers kHelp at static initialization, so printUsage("jdefault") can find the record that
// matches the current flavour.
const HelpRegistration registerHelp(kHelp);

#undef JDEFAULT_HEAD
#undef JDEFAULT_SWITCHES

// Every ring lookup of jdefault goes through the profile's trace bodies. The pointer is
// dereferenced unchecked, so the profile must have bodies.trace set before any path here runs.
const TraceBodies& bodies() { return *profile().bodies.trace; }

// The angle brackets mark the printed values as the current settings.
const char* onOff(bool value) { return value ? "<on>" : "<off>"; }

// The switch texts of the equivalent jtail and jtrace commands, in their order.
struct SwitchTexts {
    // Eleven entries, in the order -4 -a -i -I -n -P -C -t -T -v -x. Each is either the switch
    // with a trailing blank or an empty string, so printing them back to back with %s gives a
    // command line with no doubled blanks.
    const char* t[11];
};
// -i and -I both come from the one caseless flag, so exactly one of them appears. -P appears when
// showThread is off, since -P suppresses the thread id. Example: caseless on, showThread on and
// everything else off gives just "-i ".
SwitchTexts switchTexts(const TraceDefaults& d) {
    return {{d.fourArgs ? "-4 " : "", d.showAll ? "-a " : "", d.caseless ? "-i " : "", d.caseless ? "" : "-I ",
             d.slotNumbers ? "-n " : "", d.showThread ? "" : "-P ", d.cpu ? "-C " : "", d.stamp40 ? "-t " : "",
             d.clockTime ? "-T " : "", d.skipMatches ? "-v " : "", d.filter ? "-x " : ""}};
}

// The on/off switches of jdefault: where each value goes.
bool setOnOff(int letter, bool value) {
    TraceDefaults& d = traceDefaults;
    switch (letter) {
    case '4': d.fourArgs = value; break;
    case 'a': d.showAll = value; break;
    case 'i': d.caseless = value; break;
    // -I stores the inverse of -i in the same flag, so whichever of the two comes later on the
    // command line wins.
    case 'I': d.caseless = !value; break;
    case 'n': d.slotNumbers = value; break;
    case 't': d.stamp40 = value; break;
    // -v writes both skipMatches and filter, so "-v on" also turns on -x and "-v off" also clears
    // it.
    case 'v': d.skipMatches = d.filter = value; break;
    case 'x': d.filter = value; break;
    case 'C': d.cpu = value; break;
    case 'D': d.debug = value; break;
    // -P is phrased as suppression, so the stored showThread is its inverse.
    case 'P': d.showThread = !value; break;
    case 'T': d.clockTime = value; break;
    // Letters with no on/off meaning return false. jdefault ignores the result, since it only
    // passes letters from its own on/off case group.
    default: return false;
    }
    // Only the case switches touch the compiled pattern. They copy caseless into the live view
    // settings and recompile, so the selection pattern uses the new case mode.
    if (letter == 'i' || letter == 'I') {
        viewSettings.caseless = d.caseless;
        jselect_compile(false);
    }
    return true;
}

}  // namespace

// Prints the defaults three ways: as a jdefault line with every value, then as the jselect, jtail
// and jtrace commands that would reproduce them. Returns 0 with nothing printed when the trace
// info can't be found or the ring has no name, and 1 otherwise.
int jdefault_show() {
    if (!bodies().findInfo())
        return 0;
    const TraceDefaults& d = traceDefaults;
    char ring[kTraceRingNameRoom] = {};
    if (!bodies().ringName(d.ring, ring))
        return 0;
    const char* r = ring;
    // -I is shown as the inverse of caseless and -P as the inverse of showThread, matching how
    // setOnOff stores them. So "-I <off>" here means caseless compares.
    out("\n!jdefault [-4 %s] [-a %s] [-i %s] [-n %s] [-t %s] [-v %s]\n"
        "  [-x %s] [-D %s] [-I %s] [-P %s] [-C %s] [-T %s]\n"
        "  [-c %d] [-s %d] [-L %d] [-S %d] [-r %s]\n",
        onOff(d.fourArgs), onOff(d.showAll), onOff(d.caseless), onOff(d.slotNumbers), onOff(d.stamp40),
        onOff(d.skipMatches), onOff(d.filter), onOff(d.debug), onOff(!d.caseless), onOff(!d.showThread), onOff(d.cpu),
        onOff(d.clockTime), static_cast<int>(d.count), static_cast<int>(d.sleep), static_cast<int>(d.last),
        static_cast<int>(d.show), r);
    // The pattern is printed in double quotes, which jselect strips, so the line can be pasted
    // back as a command.
    out("\n!jselect %s%s%s%s\"%s\"\n", d.caseless ? "-i " : "", d.caseless ? "" : "-I ", d.skipMatches ? "-v " : "",
        d.filter ? "-x " : "", patternText());
    SwitchTexts s = switchTexts(d);
    // jtail adds the sleep time and COUNT. Each switch text carries its own trailing blank, so
    // "-s" follows the last one directly.
    out("\n!jtail %s%s%s%s%s%s%s%s%s%s%s-s %d -r %s [COUNT = %d]\n", s.t[0], s.t[1], s.t[2], s.t[3], s.t[4], s.t[5],
        s.t[6], s.t[7], s.t[8], s.t[9], s.t[10], static_cast<int>(d.sleep), r, static_cast<int>(d.count));
    // jtrace uses the same switch texts but takes LAST and SHOW instead of the sleep time and
    // count.
    out("!jtrace  %s%s%s%s%s%s%s%s%s%s%s-r %s [LAST = %d [SHOW = %d]]\n\n", s.t[0], s.t[1], s.t[2], s.t[3], s.t[4],
        s.t[5], s.t[6], s.t[7], s.t[8], s.t[9], s.t[10], r, static_cast<int>(d.last), static_cast<int>(d.show));
    return 1;
}

}  // namespace trace

namespace cmd {

using namespace trace;

// With no switch it only shows the defaults. Otherwise each switch is applied in order. A bad
// on/off value, an unknown ring, -h, -H or a parser error ends the command, and switches applied
// before that stay applied.
void jdefault(const Call& call) {
    static const char kLetters[] = "4:a:c:hi:n:r:s:t:v:x:C:D:FHI:L:P:S:T:V";
    // The option parser keeps its position between calls, so it is reset before the first strOpt
    // of each command.
    resetOptionParser();
    int c = strOpt(call.args, kLetters);
    // -1 from the very first call means the command line has no switch at all.
    if (c == -1) {
        jdefault_show();
        return;
    }
    for (; c != -1; c = strOpt(call.args, kLetters)) {
        TraceDefaults& d = traceDefaults;
        switch (c) {
        case '4': case 'a': case 'i': case 'n': case 't': case 'v': case 'x':
        case 'C': case 'D': case 'I': case 'P': case 'T': {
            // A negative result ends the command. Only a result of exactly 1 counts as on.
            int value = parseOnOff(optValue);
            if (value < 0)
                return;
            setOnOff(c, value == 1);
            break;
        }
        // Each number is the first numeric argument of the switch's value and is stored with no
        // range check here.
        case 'c': d.count = getArgN(optValue, 1); break;
        case 's': d.sleep = getArgN(optValue, 1); break;
        case 'L': d.last = getArgN(optValue, 1); break;
        case 'S': d.show = getArgN(optValue, 1); break;
        // -r needs the trace info to turn a name into a ring number. A failed lookup or unknown
        // name ends the command and leaves the stored ring as it was.
        case 'r': {
            if (!bodies().findInfo())
                return;
            int ring = bodies().ringByName(optValue ? optValue : "");
            if (ring < 0)
                return;
            d.ring = static_cast<std::uint32_t>(ring);
            break;
        }
        // Parsing continues after -F, so later switches override the restored values. Example: "-F
        // -t on" gives the factory settings with timestamps on.
        case 'F': jdefault_factory_reset(); break;
        case 'V': out("%s: trace display, built %s %s, version %d\n", "jdefault", __DATE__, __TIME__, 1300); break;
        // -h and -H print usage and end the command, so any switches after them are ignored.
        case 'h': printUsage("jdefault"); return;
        case 'H':
            printUsage("jdefault");
            printUsage("jselect");
            printUsage("jtail");
            printUsage("jtrace");
            return;
        // strOpt's two error codes are reported with the command name. Any other letter it returns
        // is reported without one.
        case ':':
        case '?': reportSwitch(c, "jdefault"); return;
        default: reportSwitch(c, nullptr); return;
        }
    }
}

}  // namespace cmd
}  // namespace brendl
