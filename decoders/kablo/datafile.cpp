/*
 * Reads the kablo data file in two passes over one open file. The first pass loads each line whose
 * first word names a configuration table as a row of that table. Hash tables are then sized from
 * the count of hash table names. The second pass hands every line to the command handler, which
 * turns command lines into filter rules and passes table rows over.
 */
#include "datafile.h"

#include "hash_tables.h"
#include "rules.h"
#include "settings.h"
#include "tables.h"
#include "text.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace kablo {

namespace {

constexpr int LINE_PIECE = 4094;

// min_args and max_args count the words after the command word.
struct command_form {
    const char* word;
    RuleKind kind;
    size_t min_args;
    size_t max_args;
    const char* takes;  // for the wrong-count message
};

// In the order the words are compared.
const command_form commands[] = {
    {"index", RuleKind::index, 2, 2, "2 arguments"},
    {"key", RuleKind::key, 2, 2, "2 arguments"},
    {"embed", RuleKind::embed, 2, 2, "2 arguments"},
    {"hide", RuleKind::hide, 1, 2, "1 or 2 arguments"},
    {"select", RuleKind::select, 1, 1, "1 argument"},
    {"replace", RuleKind::rename, 2, 2, "2 arguments"},
    {"report", RuleKind::report, 2, 2, "2 arguments"},
    {"mark", RuleKind::marker, 2, 2, "2 arguments"},
    {"hash", RuleKind::hash, 3, 3, "3 arguments"},
};

// Calls fn(line number, cleaned line) for every line that is neither empty nor a comment.
template <class Fn>
void for_each_line(FILE* f, Fn fn)
{
    // Both passes share the file, so each pass starts from the top. number counts every piece
    // read, skipped ones included.
    std::rewind(f);
    std::string line;
    int number = 0;
    while (read_piece(f, line, LINE_PIECE)) {
        ++number;
        clean(line);
        if (line.empty() || line[0] == '#')
            continue;
        fn(number, line);
    }
}

// A name map keeps both fields as unescaped text, while any other table stores the second field
// parsed as hexadecimal.
void load_row(configmap& table, const std::string& rest)
{
    std::vector<std::string> f = split(rest, ' ', 2);
    unescape(f[0]);
    if (table.kind == KIND_NAME_MAP) {
        unescape(f[1]);
        table.map.push_back({f[0], f[1]});
    } else {
        table.codes.push_back({f[0], atox(f[1].c_str(), 16)});
    }
}

// Runs of blanks, tabs, CRs or LFs give no empty words: "hide  a" yields "hide" and "a".
std::vector<std::string> words_of(const std::string& line)
{
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        size_t end = line.find_first_of(" \t\r\n", i);
        if (end == std::string::npos)
            end = line.size();
        if (end > i)
            words.push_back(line.substr(i, end - i));
        i = end + 1;
    }
    return words;
}

// For hash, the third argument names the hash table, and a name with no table behind it creates no
// rule and prints nothing. Other kinds keep hash_table at -1.
void make_rule(const command_form& form, const std::vector<std::string>& words)
{
    int table = -1;
    if (form.kind == RuleKind::hash) {
        table = txtlist_find_name(T_HASHTABLE, words[3].c_str());
        if (!hash_table_at(table))
            return;
    }
    filter& rule = filter_alloc();
    rule.kind = form.kind;
    filter_tag_create(rule, words[1]);
    if (words.size() > 2) {
        rule.has_text = true;
        rule.text = words[2];
    }
    rule.hash_table = table;
}

void handle_command(int number, const std::string& line)
{
    std::vector<std::string> words = words_of(line);
    size_t args = words.size() - 1;
    for (const command_form& form : commands) {
        if (words[0] != form.word)
            continue;
        if (args < form.min_args || args > form.max_args) {
            std::fprintf(std_streams.err, "The '%s' command takes %s at line %d:\n    %s\n", form.word, form.takes,
                         number, line.c_str());
            return;
        }
        make_rule(form, words);
        return;
    }
    // A word that is not a command but a table's name marks a row already loaded in the first
    // pass, and the line is passed over quietly.
    if (cfgmap_find(words[0].c_str()))
        return;
    std::fprintf(std_streams.err, "Unrecognized command '%s' at line %d:\n    %s\n", words[0].c_str(), number,
                 line.c_str());
}

}  // namespace

int read_cfgfile(const char* path)
{
    // Freeing first makes a second read replace the earlier tables and rules rather than add to
    // them.
    cfgfile_free();
    FILE* f = open_input(path);
    if (!f) {
        print_errno(path, errno);
        return 0;
    }
    // Rows first, so that commands may name tables whose rows come later in the file.
    for_each_line(f, [](int, const std::string& line) {
        // A line with no blank is handed to its table as a row with empty text.
        size_t blank = line.find(' ');
        configmap* table = cfgmap_find(line.substr(0, blank).c_str());
        if (table)
            load_row(*table, blank == std::string::npos ? std::string() : line.substr(blank + 1));
    });
    hash_tables_create(static_cast<int>(code_list(T_HASHTABLE).size()));
    for_each_line(f, handle_command);
    std::fclose(f);
    return 1;
}

void cfgfile_free()
{
    tables_clear();
    filter_free();
    hash_tables_free();
}

}  // namespace kablo
