/*
 * Runs the dot commands typed after '.'. JtDotCmd finds the name in cmdArray and calls its action
 * with the arguments, passing an empty string in place of null; the same entry carries the help
 * lines that .help prints. .opt reads and sets the boolean settings listed in optArray, and .title
 * composes a terminal title with RemoteHost in place of %target%. .write_enable and .write_disable
 * switch Jt_writeEnabled, which the prompt and command logging also read. The log commands forward
 * to JtDotLogOpen, JtDotLogClose and JtDotLogTo.
 */
#include "dot_commands.h"

#include "callbacks.h"
#include "console_device.h"
#include "host_build.h"
#include "logging.h"
#include "output.h"
#include "service.h"
#include "source_files.h"
#include "startup.h"
#include "trace_device.h"
#include "util/strings.h"

#include "console/console.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace trelvo {

// Set through .opt optionalbang.
bool Jt_optionalBang = false;
char Jt_title[kTitleSize] = "";

namespace {

// Every unimplemented command lands here: a message, and false as the command's result.
bool unsupported(const char*)
{
    Jtdprintf("Trelvo -- unsupported command\n");
    return false;
}

// Only .logappend passes true to JtDotLogOpen.
bool logAppend(const char* arguments) { return JtDotLogOpen(arguments, true); }
bool logOpen(const char* arguments) { return JtDotLogOpen(arguments, false); }
bool logClose(const char*) { return JtDotLogClose(); }

// Takes no arguments and always succeeds, whatever the role.
bool writeDisable(const char*)
{
    Jt_writeEnabled = false;
    return true;
}

// Only a console on the storage processor itself may write to the target. When its image
// could not be opened for writing, the first .write_enable says so; writes then fail with their
// own message.
bool writeEnable(const char* arguments)
{
    // Static, so the read-only notice appears at most once per process, however often writes are
    // re-enabled.
    static bool toldReadOnly = false;
    // Without writeEnableAnyRole, only invocation types 'l' and 'L' may proceed; the rest get the
    // unsupported message and false.
    char role = invokeType;
    // A build may let every console lift its own gate; a server refuses observers' writes anyway.
    if (!hostBuild().writeEnableAnyRole && role != 'l' && role != 'L') return unsupported(arguments);
    // The warning event is logged for each permitted .write_enable, before the flag changes.
    if (hostBuild().commandEvents) logCommandEvent(kEventWarning, ".write_enable");
    Jt_writeEnabled = true;
    DevIntf* back = backDevice();
    std::string why;
    // The check applies only when the back device is the trace device; an empty reason gets a
    // default text.
    if (!toldReadOnly && back && back->type == kJtraceDevice && !jtraceWritable(back, &why)) {
        Jtdprintf("Trelvo -- the target image is open read-only, writes will fail: %s\n",
                  why.empty() ? "not opened for writing" : why.c_str());
        toldReadOnly = true;
    }
    return true;
}

const char* const kNotImplemented[] = {"This command is not implemented by Trelvo"};
const char* const kHelpHelp[] = {".help or .?", "  display dot command summary", ".help <COMMAND> or .? <COMMAND>",
                                 "  display detailed help about specified dot COMMAND"};
const char* const kLogAppendHelp[] = {
    ".logappend [FILENAME]", "  sends Trelvo output to log file.  If logging is on, closes current file",
    "  and appends Trelvo output to FILENAME.  Default name is \"Trelvo.log\""};
const char* const kLogCloseHelp[] = {".logclose", "  stops sending Trelvo output to log file and closes the log file"};
const char* const kLogOpenHelp[] = {".logOpen [FILENAME]",
                                    "  sends Trelvo output to log file.  If logging, closes current file.",
                                    "  If FILENAME exists its contents are replaced by new logging output.",
                                    "  Default name is \"Trelvo.log\""};
const char* const kLogToHelp[] = {".logto {con|file|both}", "  selects where output is sent during logging.",
                                  "  'con'  means console only [suspend loggging to file]",
                                  "  'file' means file only [silently log]", "  'both' means to console and to file."};
const char* const kOptHelp[] = {".opt <arg>", " sets Trelvo internal state.",
                                " 'optionalbang {on|off}' means '!' is / is not optional before extension",
                                "                         dll commands"};
const char* const kTitleHelp[] = {".title <TEXT>", "  sets Trelvo window title to <TEXT>.",
                                  "  If no <TEXT> specified, title is cleared"};
const char* const kWriteDisableHelp[] = {".write_disable", "  prevents Trelvo from altering target memory.  Not in WinDbg"};
const char* const kWriteEnableHelp[] = {".write_enable", "  permits Trelvo to alter target memory.  Not in WinDbg"};

struct HelpText {
    const char* const* lines;
    std::size_t count;
};
// The line count comes from the array's size, so a help array can grow without a count to update.
template <std::size_t N>
constexpr HelpText help(const char* const (&lines)[N])
{
    return {lines, N};
}

struct DotCommand {
    const char* name;
    bool (*action)(const char* arguments);
    HelpText help;
};

// The names in their table order; the lookup compares them exactly.
const DotCommand cmdArray[] = {
    {"?", JtDotHelp, help(kHelpHelp)},
    {"attach", unsupported, help(kNotImplemented)},
    {"break", unsupported, help(kNotImplemented)},
    {"connect", unsupported, help(kNotImplemented)},
    {"crash", unsupported, help(kNotImplemented)},
    {"disconnect", unsupported, help(kNotImplemented)},
    {"help", JtDotHelp, help(kHelpHelp)},
    {"kill", unsupported, help(kNotImplemented)},
    {"list", unsupported, help(kNotImplemented)},
    {"logappend", logAppend, help(kLogAppendHelp)},
    {"logclose", logClose, help(kLogCloseHelp)},
    {"logopen", logOpen, help(kLogOpenHelp)},
    {"logto", JtDotLogTo, help(kLogToHelp)},
    {"open", unsupported, help(kNotImplemented)},
    {"opt", JtDotOpt, help(kOptHelp)},
    {"refresh", unsupported, help(kNotImplemented)},
    {"reload", unsupported, help(kNotImplemented)},
    {"sleep", unsupported, help(kNotImplemented)},
    {"source", getSourceLine_init, help(kNotImplemented)},
    {"start", unsupported, help(kNotImplemented)},
    {"title", JtDotTitle, help(kTitleHelp)},
    {"unload", unsupported, help(kNotImplemented)},
    {"waitforstr", unsupported, help(kNotImplemented)},
    {"write_disable", writeDisable, help(kWriteDisableHelp)},
    {"write_enable", writeEnable, help(kWriteEnableHelp)},
};

// Linear and case-sensitive: only an exact name matches, with no abbreviation.
const DotCommand* findDotCommand(const char* name)
{
    for (const DotCommand& c : cmdArray)
        if (std::strcmp(c.name, name) == 0) return &c;
    return nullptr;
}

// Printed line by line by .help without an argument; it lists only some of the commands in
// cmdArray.
const char* const kSummary[] = {
    ".? [command]           -- Display this help text [help on command]",
    ".help [command]        -- Display this help text [help on command]",
    ".logappend [filename]  -- Append to the log file",
    ".logclose              -- Close the log file",
    ".logopen [filename]    -- Open the log file",
    ".logto {con|file|both} -- select output during logging",
    ".title <text>          -- Set the debugger window title to text",
    ".write_disable         -- prevent debugger from writing to target memory",
    ".write_enable          -- permit debugger from writing to target memory",
};

// Matched through cmpStr2abbrev; the item, mark included, is also what .opt prints.
struct Option {
    const char* item;  // with its abbreviation mark
    bool* setting;
};
// commandrepeat switches Jt_retRepeat, which makes an empty line repeat the previous command.
const Option optArray[] = {{"com|mandrepeat", &Jt_retRepeat}, {"opt|ionalbang", &Jt_optionalBang}};
constexpr int kOptionCount = sizeof optArray / sizeof optArray[0];
// on/off starts at this column: "com|mandrepeat" is 14 characters, so 16 blanks follow it; kBlanks
// holds 30, enough for any positive pad.
constexpr int kOptionColumn = 30;
// Longer arguments are cut by snprintf before tokenizing.
constexpr std::size_t kOptArgumentSize = 128;

constexpr const char* kTargetMark = "%target%";

}  // namespace

bool JtDotCmd(const char* name, const char* arguments)
{
    const DotCommand* c = findDotCommand(name);
    if (!c) {
        Jtdprintf("Trelvo -- unknown command\n");
        return false;
    }
    // An unknown name returns false; null arguments become an empty string so no action sees null.
    return c->action(arguments ? arguments : "");
}

bool JtDotHelp(const char* arguments)
{
    const char* name = skipWSP(arguments ? arguments : "");
    if (!*name) {
        for (const char* line : kSummary) Jtdprintf("%s\n", line);
        return true;
    }
    // The leading dot is optional, so ".help logclose" and ".help .logclose" match the same entry;
    // an unknown name still returns true.
    if (*name == '.') ++name;
    const DotCommand* c = findDotCommand(name);
    if (!c) {
        Jtdprintf("Trelvo -- unknown command\n");
        return true;
    }
    for (std::size_t i = 0; i < c->help.count; ++i) Jtdprintf("%s\n", c->help.lines[i]);
    return true;
}

void JtDotOpt_showItem(int index)
{
    static const char kBlanks[] = "                              ";
    const char* item = optArray[index].item;
    int pad = kOptionColumn - static_cast<int>(std::strlen(item));
    Jtdprintf("%s%.*s", item, pad > 0 ? pad : 0, kBlanks);
    Jtdprintf("%s\n", *optArray[index].setting ? "on" : "off");
}

bool JtDotOpt(const char* arguments)
{
    char copy[kOptArgumentSize];
    std::snprintf(copy, sizeof copy, "%s", arguments ? arguments : "");
    char* save = nullptr;
    const char* word = strtok_r(copy, " \t", &save);
    // No first word lists every option with its state.
    if (!word) {
        for (int i = 0; i < kOptionCount; ++i) JtDotOpt_showItem(i);
        return true;
    }
    int index = -1;
    // The first item that matches wins, so optArray's order settles overlaps.
    for (int i = 0; i < kOptionCount && index < 0; ++i)
        if (cmpStr2abbrev(word, optArray[i].item)) index = i;
    if (index < 0) {
        Jtdprintf("Trelvo -- unknown argument to .opt\n");
        return false;
    }
    const char* value = strtok_r(nullptr, " \t", &save);
    if (!value) {
        JtDotOpt_showItem(index);
        return true;
    }
    // matchOnOff gives a negative value for neither word; 1 sets the option and any other
    // non-negative value clears it. Words after the value are ignored.
    int onOff = matchOnOff(value);
    if (onOff < 0) {
        Jtdprintf("Trelvo -- expecting 'on' or 'off', found '%s'\n", value);
        return false;
    }
    *optArray[index].setting = onOff == 1;
    return true;
}

bool JtDotTitle(const char* text)
{
    // Null or empty text returns at once, leaving Jt_title and the terminal as they were.
    if (!text || !*text) return true;
    // Only the first kTitleSize - 1 characters are used and only the first %target% is replaced:
    // "x%target%y" gives "Trelvo <x" then RemoteHost then "y>".
    std::string given(text, strnlen(text, kTitleSize - 1));
    std::string title = "Trelvo <";
    std::size_t mark = given.find(kTargetMark);
    if (mark == std::string::npos) {
        title += given;
    } else {
        title += given.substr(0, mark);
        title += RemoteHost;
        title += given.substr(mark + std::strlen(kTargetMark));
    }
    title += ">";
    // The title reaches the terminal inside a control sequence: printable characters only.
    dotNonAscii(title.data(), title.data(), title.size());
    // The composed title is cut to fit Jt_title before it is sent.
    std::snprintf(Jt_title, sizeof Jt_title, "%s", title.c_str());
    console::setTitle(Jt_title);
    return true;
}

}  // namespace trelvo
