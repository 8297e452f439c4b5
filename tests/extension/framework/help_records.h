// The framework's help records as the users' documentation gives them, in table order.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace helptext {

inline const std::string help =
    "!help [COMMAND[*]]\n"
    "  !help = Display Help information for all BRENDL debugger extensions\n"
    "  !help COMMAND = Display help information for specified COMMAND\n"
    "  !help COMMAND* = Display help for all commands beginning with COMMAND\n"
    "  !help -l = Display the list of available brendl commands\n";
inline const std::string autodiospace =
    "!autodiospace <IO space address> <# of bytes (1,2 or 4)>\n"
    "    Display data at specified I/O address space address. This\n"
    "    routine uses address 0xcf8 & 0xcfc to access I/O address space.\n";
inline const std::string autowiospace =
    "!autowiospace <IO space address> <# of bytes (1,2 or 4)> <value>\n"
    "  Display data at specified I/O address space address.  This\n"
    "  routine uses address 0xcf8 & 0xcfc to access I/O address space.\n";
inline const std::string diospace =
    "!diospace <IO space address> <# of bytes (1,2 or 4)>\n"
    "  Display data at specified I/O address space address.\n";
inline const std::string dphysical =
    "!dphysical <physical address> <# of bytes (520 max)> <output size 1|2|4>\n"
    "  Display data at specified physical address space address.\n";
inline const std::string redirect =
    "!redirect [file.txt]\n"
    "  Redirect debugger output to file.txt,\n"
    "  or close and revert to screen display.\n";
inline const std::string setpanic =
    "!setpanic\n"
    "  Prime system to panic\n"
    "  You must execute '.write_enable' for this command to work.\n";
inline const std::string what =
    "!what <pointer>\n"
    "  Convert address to nearest identifier\n";
inline const std::string wiospace =
    "!wiospace <IO space address> <# of bytes (1,2 or 4)> <value>\n"
    "  Write data at specified I/O address space address.\n";
inline const std::string wphysical =
    "!wphysical <physical address> <output size 1|2|4> <value to write>\n"
    "  Write data at specified physical address space address.\n";

// Each record as !help prints it.
inline std::string shown(const std::string& record) { return record + "\n"; }

// What !help printed, less the records of command families other than the ones a test knows:
// every family adds its records to the one table, and a test speaks only of its own.
inline std::string knownRecords(const std::string& output, const std::set<std::string>& known) {
    std::string kept;
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t end = output.find("\n\n", start);
        end = end == std::string::npos ? output.size() : end + 1;
        std::string record = output.substr(start, end - start);
        if (known.count(record))
            kept += shown(record);
        start = end + 1;
    }
    return kept;
}

// The names of a "-l" listing that a test knows, in listing order. The layout is checked as far
// as it does not depend on other families' names: "%-20s" four to a row, so every row but the
// last is at least 80 columns, and the listing ends with a line end.
inline std::vector<std::string> listedNames(const std::string& output, const std::set<std::string>& known,
                                            std::string* layoutFault) {
    std::vector<std::string> names;
    std::size_t lineStart = 0;
    while (lineStart < output.size()) {
        std::size_t lineEnd = output.find('\n', lineStart);
        if (lineEnd == std::string::npos) {
            *layoutFault = "no line end after the last row";
            lineEnd = output.size();
        }
        std::string row = output.substr(lineStart, lineEnd - lineStart);
        if (lineEnd + 1 < output.size() && row.size() < 80)
            *layoutFault = "a short row before the last: '" + row + "'";
        std::size_t i = 0;
        while (i < row.size()) {
            std::size_t wordEnd = row.find(' ', i);
            if (wordEnd == std::string::npos)
                wordEnd = row.size();
            std::string word = row.substr(i, wordEnd - i);
            if (known.count(word)) {
                names.push_back(word);
            } else {
                // A name of 20 characters or more fills its cell, so the next one follows it
                // without a blank.
                for (const std::string& k : known)
                    if (word.size() >= k.size() + 20 && word.compare(word.size() - k.size(), k.size(), k) == 0)
                        names.push_back(k);
            }
            i = row.find_first_not_of(' ', wordEnd);
            if (i == std::string::npos)
                break;
        }
        lineStart = lineEnd + 1;
    }
    return names;
}

}  // namespace helptext
