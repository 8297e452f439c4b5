// !trc: the trace control words of the driver modules, by component and by group.
#include "framework/args.h"
#include "framework/command.h"
#include "framework/command_helpers.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/state.h"
#include "framework/strings.h"
#include "framework/target.h"

#include <cctype>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace brendl {
namespace trc {
namespace {

constexpr const char* kHelpText =
    "!trc {c_lear|d_efault|l_ist|sh_ow|se_t} ...\n"
    "  clear {-c comp | -g group} -f flag\n"
    "  default [-c [comp]] -f [flag]] [-g [group]] [-D {on|off}] [-F] [-V]\n"
    "  set {-c comp | -g group} -f flag\n"
    "  show {-c comp | -g group}";
constexpr const char* kOptionText =
    "  -c component              -D display internal debug\n"
    "  -f flag                   -F restore factory defaults\n"
    "  -g group                  -V version\n"
    "  -h show this help text    -H show all help text\n";
constexpr const char* kClearSetText =
    "valid combinations for '!trc clear' and '!trc set' options are:\n"
    "  '!trc xxx -c <comp>  -f <flag>'  // clear/set flag bits in component\n"
    "  '!trc xxx -g <group> -f <flag>'  // clear/set flag bits in group\n";
constexpr const char* kListText1 =
    "valid combinations for '!trc list' options are:\n"
    "  '!trc list -c'             // list all components\n"
    "  '!trc list -g'             // list all groups";
constexpr const char* kListText2 =
    "  '!trc list -c <comp>  -f'  // list all flags in component\n"
    "  '!trc list -g <group> -f'  // list all flags in group\n"
    "  '!trc list -g <group> -c'  // list all components in group\n";
constexpr const char* kShowText =
    "valid combinations for '!trc show' options are:\n"
    "  '!trc show -c <comp>'      // show flag settings for component\n"
    "  '!trc show -g <group>'     // show flag settings for group\n";

// The usage record, registered for the 32-bit target flavours.
const HelpRecord kHelp[] = {{kHelpText, kTarget32Flavours}};
const HelpRegistration registerHelp(kHelp);

// The console host's file cache table: entries of this size, at most this many.
constexpr std::uint32_t kCacheEntrySize = 272;
constexpr std::uint32_t kMaxCacheEntries = 256;
// What a control word shows in place of its value, which is never read.
constexpr std::uint32_t kUnreadWord = 0xBAD1BAD1;

// Same order as kCommands, because the index of the matching row is used as the Subcommand.
enum Subcommand { kClear, kDefault, kList, kSet, kShow };
struct CommandRow {
    const char* name;
    const char* options;
};
// Each name is written as prefix|rest for matchAbbrev, so "se" and "sh" are the shortest forms of
// set and show. In the option strings, a letter followed by ':' needs a value and one followed by
// '::' takes an optional value.
const CommandRow kCommands[] = {
    {"c|lear", "c:f:g:hH"}, {"d|efault", "c::D:Ff::g::hHV"}, {"l|ist", "c::fg::hH"},
    {"se|t", "c:f:g:hH"},   {"sh|ow", "c:g:hH"},
};

struct Component {
    const char* name;
    std::uint32_t possible;
};
struct Module {
    const char* group;  // null: the module carries no group
    std::span<const Component> components;
};
// The modules trc can reach. Nothing in this system fills it.
const std::span<const Module> TrcModuleList{};

using Name = std::optional<std::string>;  // empty: no value written

// Names remembered by '!trc default' between commands; each run's options start from them.
struct TrcDefaults {
    Name component, flag, group;
    bool debug = false;
};
TrcDefaults defaults;
const ResetHook resetDefaults([] { defaults = TrcDefaults{}; });

// The got flags record that a switch was given, even without a value. The Names start as the
// remembered defaults, and a switch given without a value empties its Name.
struct TrcOptions {
    bool gotComp = false, gotFlag = false, gotGroup = false, factoryReset = false;
    Name comp, flag, group;
};

bool named(const Name& n) { return n.has_value(); }
const char* text(const Name& n) { return n ? n->c_str() : ""; }

std::string upper(const std::string& s) {
    std::string u = s;
    for (char& c : u)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

void printHelp() { out("%s%s", kHelpText, kOptionText); }

// The file cache table must be readable in full. A size above kMaxCacheEntries, or a failed read,
// prints the message and returns false. For example, 256 entries need 69632 bytes.
bool loadModuleList() {
    std::uint64_t table = host::getExpression("Jt_fileCache");
    std::uint64_t entries = host::getExpression("Jt_fileCacheSize");
    host::getExpression("Jt_bufSize");
    if (entries <= kMaxCacheEntries) {
        std::vector<std::uint8_t> buffer(static_cast<std::size_t>(entries) * kCacheEntrySize);
        if (readTargetBlockAt(table, "<trelvo cache table>", buffer.data(), static_cast<std::int32_t>(buffer.size())))
            return true;
    }
    out("Unable to get a list of modules to search for TRC control words\n");
    return false;
}

const Module* findGroup(const std::string& name) {
    // The given name is upper-cased, and the module's group is compared as it is written.
    std::string u = upper(name);
    for (const Module& m : TrcModuleList)
        if (m.group && u == m.group)
            return &m;
    return nullptr;
}

void showLine(const char* name, std::uint32_t possible) {
    // The current value always shows kUnreadWord.
    out("%s:%scurrent=0x%08X; possible=0x%08X\n", name, " ", kUnreadWord, possible);
}

// Reports every broken rule, not just the first, then prints the valid forms once. Giving both -c
// and -g, or neither, fails the first rule.
bool checkClearSet(const TrcOptions& o) {
    bool ok = true;
    if (o.gotComp == o.gotGroup) {
        out("Please enter exactly one of '-c component' or '-g group'\n");
        ok = false;
    }
    if (o.gotComp && !named(o.comp)) {
        out("Please enter a component name following '-c'\n");
        ok = false;
    }
    if (o.gotGroup && !named(o.group)) {
        out("Please enter a group name following '-g'\n");
        ok = false;
    }
    if (!o.gotFlag || !named(o.flag)) {
        out("Please enter a flag name following '-f'\n");
        ok = false;
    }
    if (!ok)
        out("\n%s", kClearSetText);
    return ok;
}

// list needs -c or -g. A -f needs a named -c or -g. A -g with -c needs a group name and no
// component name, which asks for that group's components.
bool checkList(const TrcOptions& o) {
    bool ok = true;
    if (!o.gotComp && !o.gotGroup) {
        out("Please enter at least one '-c [component]' or '-g [group]'\n");
        ok = false;
    }
    if (o.gotComp && o.gotFlag && !named(o.comp)) {
        out("Please enter '-c component' with '-f'\n");
        ok = false;
    }
    if (o.gotGroup && o.gotFlag && !named(o.group)) {
        out("Please enter '-g group' with '-f'\n");
        ok = false;
    }
    if (o.gotGroup && o.gotComp && !named(o.group)) {
        out("Please enter '-g group' with '-c'\n");
        ok = false;
    }
    if (o.gotGroup && o.gotComp && named(o.group) && named(o.comp)) {
        out("Please enter '-g group' with '-c' without component following\n");
        ok = false;
    }
    if (!ok)
        out("\n%s%s", kListText1, kListText2);
    return ok;
}

// Passes when either switch has its name. Both named also passes, and doShow then takes the
// component.
bool checkShow(const TrcOptions& o) {
    bool ok = true;
    if (!o.gotComp && !o.gotGroup) {
        out("Please enter one of the following\n");
        ok = false;
    }
    if (o.gotComp && !named(o.comp)) {
        out("Please enter '-c component'\n");
        ok = false;
    }
    if (o.gotGroup && !named(o.group)) {
        out("Please enter '-g group'\n");
        ok = false;
    }
    if (!ok)
        out("\n%s", kShowText);
    return ok;
}

// How a control word is changed is not known here: clear and set check their names only.
void doClearSet(const TrcOptions& o, const char* logicError) {
    // Once checkClearSet has passed, one of these always holds, so the logicError text shows only
    // when that check was not run first.
    bool byComponent = o.gotComp && named(o.comp) && o.gotFlag && named(o.flag);
    bool byGroup = o.gotGroup && named(o.group) && o.gotFlag && named(o.flag);
    if (!byComponent && !byGroup)
        out("%s", logicError);
}

void doDefault(const TrcOptions& o) {
    // Any of -c, -f, -g or -F changes the remembered names and prints nothing. -F is applied first
    // so that names given with it survive. -D alone, or no switch, shows the defaults.
    if (o.gotComp || o.factoryReset || o.gotFlag || o.gotGroup) {
        if (o.factoryReset)
            defaults = TrcDefaults{};
        if (o.gotComp)
            defaults.component = o.comp;
        if (o.gotFlag)
            defaults.flag = o.flag;
        if (o.gotGroup)
            defaults.group = o.group;
        return;
    }
    // Names that were never set print as empty text.
    const char* c = text(defaults.component);
    const char* g = text(defaults.group);
    const char* f = text(defaults.flag);
    out("!trc clear/set [-c %s] [-g %s] [-f %s]\n", c, g, f);
    out("!trc default [-c %s] [-D %s] [-g %s] [-f %s]\n", c, defaults.debug ? "<on>" : "<off>", g, f);
    out("!trc list [-c %s] [-g %s] [-f %s]\n", c, g, f);
    out("!trc show [-c %s] [-g %s]\n", c, g);
}

void doList(const TrcOptions& o) {
    // Each branch matches one form accepted by checkList: -c alone lists all components, -g alone
    // lists all groups, and -g group with an empty -c lists that group's components.
    if (o.gotComp && !named(o.comp) && !o.gotGroup) {
        bool any = false;
        for (const Module& m : TrcModuleList)
            for (const Component& c : m.components) {
                out("%s\n", c.name);
                any = true;
            }
        if (!any)
            out("Unable to find any component\n");
    } else if (o.gotGroup && !named(o.group) && !o.gotComp) {
        bool any = false;
        for (const Module& m : TrcModuleList)
            if (m.group) {
                out("%s\n", m.group);
                any = true;
            }
        if (!any)
            out("Unable to find any groups\n");
    } else if (named(o.group) && o.gotGroup && o.gotComp && !named(o.comp)) {
        const Module* m = findGroup(*o.group);
        if (!m || m->components.empty()) {
            out("Unable to find any components for group '%s'\n", o.group->c_str());
            return;
        }
        for (const Component& c : m->components)
            out("%s\n", c.name);
    } else if ((o.gotGroup && named(o.group) && o.gotFlag) || (o.gotComp && named(o.comp) && o.gotFlag)) {
        // Flags are not listed: their names are not known here.
    } else {
        out("logic error in doList()\n");
    }
}

void doShow(const TrcOptions& o) {
    if (o.gotComp && named(o.comp)) {
        // Component names are compared in upper case, and the upper-cased name is what is printed.
        std::string u = upper(*o.comp);
        for (const Module& m : TrcModuleList)
            for (const Component& c : m.components)
                if (u == c.name) {
                    showLine(u.c_str(), c.possible);
                    return;
                }
        out("Unable to find component '%s'\n", u.c_str());
    } else if (o.gotGroup && named(o.group)) {
        const Module* m = findGroup(*o.group);
        if (!m || m->components.empty()) {
            out("Unable to find any components for group '%s'\n", o.group->c_str());
            return;
        }
        for (const Component& c : m->components)
            showLine(c.name, c.possible);
    } else {
        out("logic error in doShow()\n");
    }
}

}  // namespace
}  // namespace trc

namespace cmd {

void trc(const Call& call) {
    using namespace trc;
    // Runs before any switch is parsed, so even -h prints nothing but the failure when the table
    // cannot be read.
    if (!loadModuleList())
        return;
    TrcOptions o;
    o.comp = defaults.component;
    o.flag = defaults.flag;
    o.group = defaults.group;

    // The first word is the subcommand. Everything after the first blank or tab is handed to
    // strOpt.
    std::string word = skipBlanks(call.args);
    std::string options;
    std::size_t end = word.find_first_of(" \t");
    if (end != std::string::npos) {
        options = word.substr(end + 1);
        word.erase(end);
    }
    int cmd = -1;
    // The first row that matchAbbrev accepts wins.
    for (std::size_t i = 0; i < std::size(kCommands); ++i)
        if (matchAbbrev(word.c_str(), kCommands[i].name)) {
            cmd = static_cast<int>(i);
            break;
        }
    if (cmd < 0) {
        out("Unknown subcommand '%s'\n%s\n%s", word.c_str(), kHelpText, kOptionText);
        return;
    }
    const CommandRow& row = kCommands[cmd];
    if (defaults.debug)
        out("cmdP='%s', cmd=%d, cmdTable[cmd].nameP='%s', arg='%s', .optP='%s'\n", word.c_str(), cmd, row.name,
            options.c_str(), row.options);

    resetOptionParser();
    // Switches are parsed with the chosen row's letter string, so a letter valid for one
    // subcommand is unknown in another.
    for (int c; (c = strOpt(options.c_str(), row.options)) != -1;) {
        // optLetter is used for the ':' and '?' reports, because c then holds the report code
        // rather than the letter.
        auto letter = static_cast<unsigned>(static_cast<unsigned char>(optLetter));
        switch (c) {
        case 'c':
        case 'f':
        case 'g': {
            // Binds the given flag and the Name of whichever of the three switches came, so one
            // block handles all three.
            bool& given = c == 'c' ? o.gotComp : c == 'f' ? o.gotFlag : o.gotGroup;
            Name& name = c == 'c' ? o.comp : c == 'f' ? o.flag : o.group;
            // A repeated switch ends the command with the help text.
            if (given) {
                out("Switch supplied more than once: '-%c' (0%02o)\n", c, static_cast<unsigned>(c));
                printHelp();
                return;
            }
            given = true;
            // No value, which the '::' letters of the default and list rows allow, leaves the Name
            // empty.
            name = optValue ? Name(optValue) : Name();
            break;
        }
        case 'D': {
            // -D changes the remembered debug flag at once. An invalid value prints a message, and
            // parsing goes on.
            int value = parseOnOff(optValue);
            if (value < 0)
                out("Invalid value: -D expects 'on' or 'off'\n");
            else
                defaults.debug = value == 1;
            break;
        }
        case 'F': o.factoryReset = true; break;
        case 'h': printHelp(); return;
        case 'H': out("%s%s\n%s\n%s%s\n%s\n", kHelpText, kOptionText, kClearSetText, kListText1, kListText2, kShowText); return;
        case 'V': out("%s: trace control words, built %s %s, version %d\n", "trc", __DATE__, __TIME__, 1300); return;
        case ':':
            out("Missing value for switch -%c:(0%03o)\n", static_cast<int>(letter), letter);
            printHelp();
            return;
        case '?':
            printUnknownSwitch(static_cast<char>(letter));
            printHelp();
            return;
        default: out("Unexpected return value from strOpt() -- 0x%08X\n", static_cast<unsigned>(c)); return;
        }
    }
    // With debug on, the parsed switches are shown before the subcommand runs; a Name without a
    // value shows as *NULL*.
    if (defaults.debug) {
        auto tf = [](bool b) { return b ? "true" : "false"; };
        out("parsed: got_comp='%s', got_flag='%s', got_group='%s'\n", tf(o.gotComp), tf(o.gotFlag), tf(o.gotGroup));
        auto shown = [](const Name& n) { return n ? n->c_str() : "*NULL*"; };
        if (o.gotComp)
            out("\t-c '%s'\n", shown(o.comp));
        if (o.gotFlag)
            out("\t-f '%s'\n", shown(o.flag));
        if (o.gotGroup)
            out("\t-g '%s'\n", shown(o.group));
    }
    // clear and set share one check and one action, and differ only in their logic error text.
    switch (cmd) {
    case kClear:
        if (checkClearSet(o))
            doClearSet(o, "logic error in doClear()\n");
        break;
    case kDefault: doDefault(o); break;
    case kList:
        if (checkList(o))
            doList(o);
        break;
    case kSet:
        if (checkClearSet(o))
            doClearSet(o, "logic error in doSet()\n");
        break;
    case kShow:
        if (checkShow(o))
            doShow(o);
        break;
    }
}

}  // namespace cmd
}  // namespace brendl
