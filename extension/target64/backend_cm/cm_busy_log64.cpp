// !cm_rg_busy_log of the 64-bit-target flavour: the configuration manager's ring of busy-state
// changes of units and RAID groups, each with the place in the driver's source that made it. The
// records are copied raw, 16 bytes of each, at the stride the type information gives.
#include "cmdb/cmdb_names.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/command_helpers.h"
#include "framework/help.h"
#include "framework/output.h"
#include "framework/strings.h"
#include "framework/target.h"
#include "framework/target_text.h"
#include "framework/walk.h"
#include "target64/backend_cm/cm_state64.h"
#include "target64/typed_lines.h"
#include "target64/typed_read.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace brendl {
namespace t64 {
namespace {

const HelpRecord kHelp[] = {
    {"!cm_rg_busy_log <lines> [<-rg> <rg#>]\n   Print CM raid group busy log\n"
     "   lines: number of lines to display (most recent)\n"
     "   -rg <rg#>  : Only display information for indicated raidgroup.\n",
     kCmState64},
};
const HelpRegistration registerHelp(kHelp);

constexpr const char* kCommand = "cm_rg_busy_log";
constexpr const char* kIndexSymbol = "VERIDADOR!CM_rg_busy_index";
constexpr const char* kLogSymbol = "VERIDADOR!CM_rg_busy_log";
constexpr const char* kRecordType = "CM_RG_BUSY_LOG_T";
constexpr std::uint32_t kRingRecords = 4096;
constexpr std::uint32_t kIndexMask = 0xFFF;
// Bytes of a record the view decodes: line, action, group, unit, name address.
constexpr std::uint32_t kRecordBytes = 16;
// A source-file name is cut at 199 characters (the driver's buffer holds 200 with the zero).
constexpr std::uint32_t kPathRoom = 199;
constexpr const char* kPathStart = "dravel";
constexpr const char* kInvalidPath = "invalid pathname";
constexpr const char* kRule = "--------------------------------------------------------\n";

struct Arguments {
    std::int32_t lines = 0;
    bool filter = false;
    std::uint32_t group = 0;
    bool bad = false;
};

// The switches follow the line count's token when there is one, a count of 0 included (so that
// "0 -rg 3" filters as "-rg 3" does). Only "-rg" with a number after it is taken; anything else
// prints the help record.
Arguments scan(const char* text) {
    Arguments a;
    a.lines = static_cast<std::int32_t>(getArgN(text, 1));
    const bool countGiven = a.lines != 0 || std::isdigit(static_cast<unsigned char>(*text)) != 0;
    const char* rest = countGiven ? text + std::strcspn(text, " \t") : text;
    resetOptionParser();
    for (int option; (option = strOpt(rest, "r")) != -1;) {
        const char* word = skipBlanks(rest);
        const std::size_t length = std::strcspn(word, " \t");
        if (option == 'r' && length == 3 && std::strncmp(word, "-rg", 3) == 0 && std::strlen(word + 3) >= 2) {
            a.filter = true;
            a.group = getArgN(text, countGiven ? 3 : 2);
            continue;
        }
        a.bad = true;
        break;
    }
    resetOptionParser();
    return a;
}

struct Row {
    std::uint32_t index = 0;
    const char* action = "";
    std::uint32_t group = 0, unit = 0;
    std::string path;
    std::uint32_t line = 0;
};

void printRow(const Row& row, bool hexIndex) {
    out(hexIndex ? "| 0x%2x | " : "| %4d | ", row.index);
    out("%15s", row.action);
    out(" | %4d | %4d | %s:%d\n", row.group, row.unit, row.path.c_str(), row.line);
}

std::uint32_t le(const std::uint8_t* bytes, std::uint32_t width) {
    std::uint32_t value = 0;
    for (std::uint32_t b = width; b-- > 0;)
        value = value << 8 | bytes[b];
    return value;
}

// Record i decoded into row; false after a failed name read or a break. A record that cannot be
// read whole shows the bytes read after its text, and its name address is not followed.
bool readRow(std::uint64_t ring, std::uint32_t stride, std::uint32_t i, Row& row) {
    std::uint8_t bytes[kRecordBytes] = {};
    const bool whole = readBytes(ring + static_cast<std::uint64_t>(i) * stride, kRecordType, bytes,
                                 std::min(stride, kRecordBytes));
    row.index = i;
    row.line = le(bytes, 4);
    row.action = cm_rg_busy_action_name(le(bytes + 4, 4));
    row.group = le(bytes + 8, 2);
    row.unit = le(bytes + 10, 2);
    // The driver stores a 32-bit name address; kernel addresses widen with their sign.
    const auto name = static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(le(bytes + 12, 4))));
    row.path = kInvalidPath;
    if (name == 0 || !whole)
        return true;
    std::string text;
    if (!readTargetText32(name, "file pathname", kPathRoom, text))
        return false;
    const std::size_t at = text.find(kPathStart);
    if (at != std::string::npos)
        row.path = text.substr(at);
    return true;
}

void dump(const Arguments& a) {
    const std::uint32_t stride = GetTypeSize(kRecordType);
    if (stride == 0) {
        // Every record would lie at the ring's own address.
        out("Size of %s is 0.\n", kRecordType);
        return;
    }
    const bool partial = !a.filter && a.lines >= 1 && a.lines < static_cast<std::int32_t>(kRingRecords);
    const std::uint32_t count = partial ? static_cast<std::uint32_t>(a.lines) : kRingRecords;

    out("Dump the CM_rg_busy_log.\n");
    out("%s", kRule);
    out("|  #   |        Action   |  Grp | Unit | Source Line    \n");
    out("%s", kRule);
    const std::uint64_t indexAt = resolveSymbol(kIndexSymbol);
    std::uint32_t oldest = 0;
    if (indexAt == 0)
        return;
    // An index that cannot be read whole shows the bytes read; the dump goes on from it.
    readBytes(indexAt, kIndexSymbol, &oldest, sizeof oldest);
    out("(Oldest record is CM_rg_busy_index = %d)\n", oldest);
    const std::uint64_t ring = resolveSymbol(kLogSymbol);
    if (ring == 0)
        return;

    std::vector<Row> collected;
    WalkGuard walk(count);
    std::uint32_t i = (oldest - count) & kIndexMask;
    for (std::uint32_t n = 0; n < count; ++n, i = (i + 1) & kIndexMask) {
        if (!walk.next())
            return;
        Row row;
        if (!readRow(ring, stride, i, row))
            return;
        if (!a.filter)
            printRow(row, false);
        else if (row.group == a.group) {
            if (a.lines > 0)
                collected.push_back(std::move(row));
            else
                printRow(row, false);
        }
    }
    const std::size_t shown = a.lines > 0 ? std::min<std::size_t>(collected.size(), a.lines) : 0;
    for (std::size_t k = collected.size() - shown; k < collected.size(); ++k)
        printRow(collected[k], true);
    out("(Newest record)\n");
}

}  // namespace
}  // namespace t64

namespace cmd {

void cm_rg_busy_log(const Call& call) {
    const t64::Arguments a = t64::scan(call.args);
    clearAbort();
    if (a.bad) {
        printUsage(t64::kCommand);
        return;
    }
    t64::dump(a);
}

}  // namespace cmd
}  // namespace brendl
