// !cm_rg_busy_log: the configuration manager's ring of busy-state changes of units and RAID groups,
// each with the place in the driver's source that made it.
#include "cmdb/cmdb_layouts.h"
#include "cmdb/cmdb_names.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/command_helpers.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/strings.h"
#include "framework/target.h"
#include "framework/target_text.h"
#include "framework/walk.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace brendl {
namespace {

const HelpRecord kHelp[] = {
    {"!cm_rg_busy_log <lines> [<-rg> <rg#>]\n   Print CM raid group busy log\n"
     "   lines: number of lines to display (most recent)\n"
     "   -rg <rg#>  : Only display information for indicated raidgroup.\n",
     kTarget32Flavours},
};
const HelpRegistration registerHelp(kHelp);

constexpr const char* kCommand = "cm_rg_busy_log";
constexpr const char* kIndexSymbol = "VERIDADOR!CM_rg_busy_index";
constexpr const char* kLogSymbol = "VERIDADOR!CM_rg_busy_log";
// The printed source path starts at the first occurrence of this text in the record's path string.
constexpr const char* kPathStart = "dravel";
constexpr const char* kInvalidPath = "invalid pathname";
constexpr const char* kRule = "--------------------------------------------------------\n";
// These are sentinel values of Arguments::group: no -rg filter, or a rejected switch that stops
// the command before the ring is read.
constexpr std::int32_t kNoFilter = -1, kBadOption = -2;

struct Arguments {
    std::uint32_t lines = 0;  // 0: the whole ring
    bool linesGiven = false;
    std::int32_t group = kNoFilter;
};

// How many characters a lines value of 1-4096 takes; a larger or negative one takes its whole
// token, so that the option scan starts behind it.
std::size_t linesLength(const char* text, std::uint32_t lines) {
    // Example: 250 is at most 999, so 3 characters are skipped. 5000 passes every limit, so none
    // are skipped.
    static const std::uint32_t kLimits[] = {9, 99, 999, 4096};
    if (static_cast<std::int32_t>(lines) < 0)
        return std::strcspn(text, " \t");
    for (std::size_t digits = 0; digits < std::size(kLimits); ++digits)
        if (lines <= kLimits[digits])
            return digits + 1;
    return 0;
}

Arguments scan(const char* text) {
    Arguments a;
    a.lines = getArgN(text, 1);
    a.linesGiven = a.lines != 0;
    const char* rest = a.linesGiven ? text + linesLength(text, a.lines) : text;
    strOpt("", "");
    for (int option; (option = strOpt(rest, "r")) != -1;) {
        const char* word = skipBlanks(rest);
        std::size_t length = std::strcspn(word, " \t");
        // Only a token exactly "-rg" followed by at least two more characters is accepted. The
        // group is then argument 3 when lines came first ("20 -rg 5") and argument 2 otherwise
        // ("-rg 5").
        if (option == 'r' && length == 3 && std::strncmp(word, "-rg", 3) == 0 && std::strlen(word + 3) >= 2) {
            a.group = static_cast<std::int32_t>(getArgN(text, a.linesGiven ? 3 : 2));
            continue;
        }
        // The usage once for every rejected switch; the scan goes on, the ring is not shown.
        printUsage(kCommand);
        a.group = kBadOption;
    }
    return a;
}

struct Row {
    std::uint32_t index;
    const char* action;
    std::uint32_t group, unit;
    std::string path;
    std::uint32_t line;
};

// Saved rows of a filtered dump with lines get a hex index; all other rows are decimal.
void printRow(const Row& row, bool hexIndex) {
    out(hexIndex ? "| 0x%2x | " : "| %4d | ", row.index);
    out("%15s", row.action);
    out(" | %4d | %4d | %s:%d\n", row.group, row.unit, row.path.c_str(), row.line);
}

// The source path of a record from "dravel" on; "invalid pathname" without one. False after a
// failed read (reported) or a break.
bool sourcePath(std::uint32_t address, std::string& path) {
    // A null path pointer, or a path without that text, leaves "invalid pathname" and still counts
    // as success.
    path = kInvalidPath;
    if (address == 0)
        return true;
    std::string text;
    if (!readTargetText(address, "file pathname", cmdbLayouts().busyLog.pathRoom, text))
        return false;
    std::size_t at = text.find(kPathStart);
    if (at != std::string::npos)
        path = text.substr(at);
    return true;
}

// Without a filter, only the newest count records are walked. With a -rg filter the whole ring is
// walked, because lines then counts matching rows, not records.
void dump(const Arguments& a) {
    const BusyLogLayout& L = cmdbLayouts().busyLog;
    const std::uint32_t records = L.records.count;
    bool filter = a.group != kNoFilter;
    bool partial = a.linesGiven && static_cast<std::int32_t>(a.lines) > 0 && a.lines < records && !filter;
    std::uint32_t count = partial ? a.lines : records;

    out("Dump the CM_rg_busy_log.\n");
    out("%s", kRule);
    out("|  #   |        Action   |  Grp | Unit | Source Line    \n");
    out("%s", kRule);
    std::uint32_t oldest = 0;
    if (!readTargetBlockAt(host::getExpression(kIndexSymbol), "cm rg busy index", &oldest, sizeof oldest))
        return;
    out("(Oldest record is CM_rg_busy_index = %d)\n", oldest);
    Record ring(records * L.records.stride);
    if (!ring.readBlock(host::getExpression(kLogSymbol), "cm rg busy log"))
        return;

    std::vector<Row> saved;
    std::uint32_t i = (oldest - count) % records;
    WalkGuard walk(count);
    for (std::uint32_t n = 0; n < count; ++n, i = (i + 1) % records) {
        if (!walk.next())
            return;
        View record = ring.view().element(L.records, i);
        Row row{i, cm_rg_busy_action_name(record.word(L.action)), record.word(L.group), record.word(L.unit), {},
                record.word(L.line)};
        if (!sourcePath(record.word(L.path), row.path))
            return;
        if (!filter)
            printRow(row, false);
        else if (static_cast<std::int32_t>(row.group) == a.group) {
            // With lines given, matches are only kept here, so the newest of them can be printed
            // after the walk.
            if (a.linesGiven)
                saved.push_back(std::move(row));
            else
                printRow(row, false);
        }
    }
    std::size_t shown = std::min<std::size_t>(saved.size(), a.lines);
    for (std::size_t k = saved.size() - shown; k < saved.size(); ++k)
        printRow(saved[k], true);
    out("(Newest record)\n");
}

}  // namespace

namespace cmd {

void cm_rg_busy_log(const Call& call) {
    // Arguments are scanned, and usage printed, before the abort state is cleared. A rejected
    // switch returns before any reading.
    Arguments a = scan(call.args);
    clearAbort();
    if (a.group == kBadOption)
        return;
    dump(a);
}

}  // namespace cmd
}  // namespace brendl
