/*
 * Builds the help table from every registered block of records and serves !help over it. helpTable
 * groups each "!" record with the continuation records after it and keeps only records of the
 * flavour in force. It then stable-sorts the groups, with help first and the rest by command name.
 * The table is rebuilt on every call, so it follows the current flavour.
 */
#include "framework/help.h"

#include "framework/abort.h"
#include "framework/command.h"
#include "framework/output.h"
#include "framework/strings.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace brendl {
namespace {

constexpr std::size_t kWordWindow = 64;  // a record's first word is sought in this many characters

const HelpRecord kFrameworkHelp[] = {
    {"!help [COMMAND[*]]\n"
     "  !help = Display Help information for all BRENDL debugger extensions\n"
     "  !help COMMAND = Display help information for specified COMMAND\n"
     "  !help COMMAND* = Display help for all commands beginning with COMMAND\n"
     "  !help -l = Display the list of available brendl commands\n"},
};
const HelpRegistration registerHelp(kFrameworkHelp);

// A function-local vector, so registrations made during static initialisation of any file find it
// already constructed.
std::vector<std::span<const HelpRecord>>& registered() {
    static std::vector<std::span<const HelpRecord>> blocks;
    return blocks;
}

// The first word of at most kWordWindow characters from text on, ended by a blank, tab or "\n".
std::string firstWord(const char* text) {
    std::string word;
    for (std::size_t i = 0; i < kWordWindow && text[i]; ++i) {
        char c = text[i];
        if (c == ' ' || c == '\t' || c == '\n')
            break;
        word.push_back(c);
    }
    return word;
}

struct Group {
    std::string name;  // the command's name; sorts the table
    std::vector<const char*> records;
};

}  // namespace

HelpRegistration::HelpRegistration(std::span<const HelpRecord> records) { registered().push_back(records); }

std::vector<const char*> helpTable() {
    std::vector<Group> groups;
    for (auto block : registered()) {
        bool open = false;  // a group of this block takes continuation records
        for (const HelpRecord& record : block) {
            // A block that opens with a continuation record gets a group with an empty name, which
            // sorts before every named group except help.
            if (record.text[0] == '!' || !open) {
                groups.push_back({record.text[0] == '!' ? firstWord(record.text + 1) : std::string(), {}});
                open = true;
            }
            // The flavour filter comes after the group is made, so a command whose records are all
            // filtered out leaves an empty group that adds nothing to the table.
            if (inFlavours(record.flavours))
                groups.back().records.push_back(record.text);
        }
    }
    // The sort is stable, so groups of one name keep registration order; for example, names
    // "help", "dump", "abc" come out as help, abc, dump.
    std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
        bool aHelp = a.name == "help", bHelp = b.name == "help";
        if (aHelp != bHelp)
            return aHelp;
        return a.name < b.name;
    });
    std::vector<const char*> table;
    for (const Group& group : groups)
        table.insert(table.end(), group.records.begin(), group.records.end());
    return table;
}

namespace cmd {

void help(const Call& call) {
    // A leading "!" is optional, so "!help !dump" and "!help dump" match alike.
    const char* a = skipBlanks(call.args);
    if (*a == '!')
        ++a;
    std::string_view arg(a);
    const std::vector<const char*> table = helpTable();

    if (arg.ends_with('*')) {
        std::string_view prefix = arg.substr(0, arg.size() - 1);
        for (const char* record : table) {
            if (abortRequested())
                return;
            if (std::strncmp(record + 1, prefix.data(), prefix.size()) == 0)
                out("%s\n", record);
        }
    } else if (arg.ends_with("-l")) {
        unsigned shown = 0;
        for (const char* record : table) {
            if (abortRequested())
                return;
            if (record[0] != '!')
                continue;
            // Names go in 20-character columns, four to a line, with a closing line end after the
            // last.
            out("%-20s", firstWord(record + 1).c_str());
            if (++shown % 4 == 0)
                out("\n");
        }
        out("\n");
    } else if (arg.empty()) {
        for (const char* record : table) {
            if (abortRequested())
                return;
            out("%s\n", record);
        }
    } else {
        for (const char* record : table) {
            if (abortRequested())
                return;
            // Only the matching "!" record is printed; its continuation records are not, and the
            // walk stops there.
            if (firstWord(record + 1) == arg) {
                out("%s\n", record);
                return;
            }
        }
    }
}

}  // namespace cmd
}  // namespace brendl
