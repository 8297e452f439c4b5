/*
 * Picks the handler for one standard command word by walking kStdRows in order and running the
 * first row whose matcher accepts the word. The display and enter rows read a format index from
 * the letter after 'd' or 'e' through getStd_suffix, which uses the host build's suffix table when
 * it has one and the built-in table otherwise. Display parses its range into the shared global
 * range and refuses trailing text. Unsupported and unknown words both go to JtBangCmd while
 * Jt_optionalBang is set, and otherwise print a message and return 0.
 */
#include "std_commands.h"

#include "display_commands.h"
#include "dot_commands.h"
#include "dt_command.h"
#include "enter_commands.h"
#include "extensions.h"
#include "host_build.h"
#include "output.h"
#include "source_files.h"
#include "std_values.h"

#include <cstring>
#include <iterator>

namespace trelvo {
namespace {

// Each entry maps every character in its letters string to one format index, and getStd_suffix
// takes the first entry that contains the letter. So "db" gives kFormatByte (1), "dd" and "d "
// give kFormatInt, and "dc" gives kFormatUnsupported, which isDisplay rejects because it is
// negative.
const StdSuffix kSuffixes[] = {{" d", kFormatInt}, {"a", kFormatAscii}, {"b", kFormatByte}, {"w", kFormatShort},
                            {"q", kFormatQuad}, {"cistu", kFormatUnsupported}};

// Passes the whole word and the rest of the line to the extension runner only while
// Jt_optionalBang is set.
int unsupportedCommand(const char* word, const char* rest)
{
    if (Jt_optionalBang) return JtBangCmd(word, rest);
    Jtdprintf("Trelvo -- unsupported command\n");
    return 0;
}

int unknownCommand(const char* word, const char* rest)
{
    if (Jt_optionalBang) return JtBangCmd(word, rest);
    Jtdprintf("Trelvo -- unknown command\n");
    return 0;
}

int question(const char*, const char* rest) { return JtStdQM(rest); }
int dt(const char*, const char* rest) { return JtStdDt(rest); }
int help(const char*, const char* rest) { return JtStdHelp(rest); }
// The file name is the word after its first two characters "$<", so "$<cmds.txt" opens "cmds.txt";
// rest is ignored.
int commandFile(const char* word, const char*) { return getSourceLine_init(word + 2); }

int display(const char* word, const char* rest)
{
    // The range goes into the shared global range, so "d" with no address continues at the current
    // first address.
    const char* left = getStd_range(rest, &range);
    if (!left) {
        Jtdprintf("Trelvo -- invalid range specification\n");
        return 0;
    }
    if (getStd_junk(left)) {
        Jtdprintf("Trelvo -- extraneous characters on command line\n");
        return 0;
    }
    // The suffix is known to be non-negative here because isDisplay accepted the word; a bare "d"
    // gives kFormatInt.
    return JtStdDisplay(getStd_suffix(word[1]), &range);
}

int enter(const char* word, const char* rest) { return JtStdEnter(getStd_suffix(word[1]), rest); }

// Compares only strlen(prefix) characters, so the word may be longer than the prefix.
bool startsWith(const char* word, const char* prefix) { return std::strncmp(word, prefix, std::strlen(prefix)) == 0; }

// "?." is left out here so that it reaches isUnsupported.
bool isQuestion(const char* w) { return w[0] == '?' && w[1] != '.'; }
bool isDt(const char* w) { return hostBuild().dtCommand && std::strcmp(w, "dt") == 0; }
bool isDisplay(const char* w) { return w[0] == 'd' && getStd_suffix(w[1]) >= 0; }
bool isEnter(const char* w) { return w[0] == 'e' && getStd_suffix(w[1]) >= 0; }
bool isHelp(const char* w) { return std::strcmp(w, "help") == 0; }
bool isCommandFile(const char* w) { return startsWith(w, "$<"); }
bool isUnsupported(const char* w)
{
    if (w[0] == '#' || w[0] == '%' || w[0] == '$' || startsWith(w, "?.")) return true;
    // Every word starting with 'f' is unsupported except one whose second character is 'i'; such a
    // word reaches the last row.
    if (w[0] == 'f') return w[1] != 'i';
    // A bare "q" is not unsupported here and so reaches the last row.
    if (w[0] == 'q') return w[1] != '\0';
    // The check for '\0' is needed because strchr matches the terminating null, which would make
    // an empty word unsupported.
    return w[0] != '\0' && std::strchr("bcgklmnprstuxz", w[0]) != nullptr;
}
bool always(const char*) { return true; }

// One dispatch row: a predicate on the command word and the handler that runs it. Row order
// matters, for example isDt sits before isDisplay so that "dt" is claimed when the build enables
// it.
struct StdRow {
    bool (*matches)(const char* word);
    int (*run)(const char* word, const char* rest);
};
// First match wins.
const StdRow kStdRows[] = {
    {isQuestion, question},       {isDt, dt},       {isDisplay, display},
    {isEnter, enter},             {isHelp, help},   {isCommandFile, commandFile},
    {isUnsupported, unsupportedCommand},            {always, unknownCommand},
};

const char* const kHelpSummary[] = {
    "? <SYMBOL>      -- display SYMBOL value",
    ".<CMD> [<ARGS>] -- execute dot command",
    "!<CMD> {<ARGS>} -- execute extension command",
    "d<X> <RANGE>    -- display memory contents",
    "dt <SYMBOL>     -- dump symbolic type information",
    "e<X> <RANGE>    -- enter memory contents",
    "help            -- help",
    "q               -- quit debugger",
};

}  // namespace

int getStd_suffix(char letter)
{
    // '\0' is handled first because strchr matches the terminating null of any letters string; a
    // bare "d" or "e" therefore gets kFormatInt whatever table is in use.
    if (letter == '\0') return kFormatInt;
    const HostBuild& build = hostBuild();
    const StdSuffix* table = build.suffixes ? build.suffixes : kSuffixes;
    // suffixCount is read only when the build supplies its own table.
    std::size_t count = build.suffixes ? build.suffixCount : std::size(kSuffixes);
    for (std::size_t i = 0; i < count; ++i)
        if (std::strchr(table[i].letters, letter)) return table[i].index;
    return kFormatNone;
}

int JtStdCmd(const char* word, const char* rest)
{
    // A null rest becomes "" so that every handler can parse it. The last row always matches, so
    // the loop returns before the final return 0.
    if (!rest) rest = "";
    for (const StdRow& row : kStdRows)
        if (row.matches(word)) return row.run(word, rest);
    return 0;
}

int JtStdHelp(const char* text)
{
    // Any non-blank argument makes help print nothing and return 0; a null text counts as blank.
    if (getStd_junk(text)) return 0;
    const HostBuild& build = hostBuild();
    const char* const* lines = build.stdHelp ? build.stdHelp : kHelpSummary;
    std::size_t count = build.stdHelp ? build.stdHelpCount : std::size(kHelpSummary);
    for (std::size_t i = 0; i < count; ++i) Jtdprintf("%s\n", lines[i]);
    return 1;
}

}  // namespace trelvo
