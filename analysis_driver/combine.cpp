/*
 * Carries out one combine rule at a time, writing pieces of a text report to a stream held in the
 * driver state. A rule is split on colons into fields. Its operation name picks an entry in a
 * table that pairs each name with a function and says whether that function needs an open report.
 * An open rule must come before any writing rule, because writing rules are skipped while no
 * report is open. A rule with a name runs at most once per run: when it completes, the name goes
 * into the driver's done table, and later rules with that name are ignored.
 */
#include "analysis_driver/combine.h"

#include "analysis_driver/banners.h"
#include "analysis_driver/config_tables.h"
#include "analysis_driver/dir_glob.h"
#include "analysis_driver/driver_state.h"
#include "analysis_driver/file_ops.h"
#include "analysis_driver/messages.h"
#include "analysis_driver/stats.h"
#include "analysis_driver/streams.h"
#include "analysis_driver/text.h"
#include "analysis_driver/tree_paths.h"
#include "analysis_driver/variables.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <regex.h>
#include <unistd.h>

namespace hessel {
namespace {

// Field positions in a rule that is split with a limit of seven fields; fields 0 and 1 are not
// read here.
enum combine_field { C_NAME = 2, C_OPERATION, C_PATH, C_ARGUMENT, COMBINE_FIELDS = 7 };

struct rule_call {
    std::string raw_text;   // field 4 as written, for the text operation's own expansion
    std::string path;       // field 4 decoded
    std::string argument;   // field 5 decoded
    const config_record* config;
    const char* user_dir;
};

// Each operation returns true when the rule is done (its name is then used up).
struct combine_op {
    const char* name;
    bool writes;   // needs an open report
    bool (*run)(const rule_call& r);
};

FILE* report()
{
    return driver.report_stream;
}

// A link planted at the report's name in the collection is not followed.
bool open_report(const rule_call& r)
{
    // Any earlier report is closed first. If this open then fails, no report is open and every
    // later writing rule is skipped. The rule counts as done either way.
    if (driver.report_stream)
        fclose(driver.report_stream);
    driver.report_stream = nullptr;
    debug_line(1, "[combine.open] Writing report to '%s'.", r.path.c_str());
    if (check_tree_path(r.path.c_str(), false) != 0)
        return true;
    // O_NOFOLLOW makes the open fail when the final name is a link, and O_TRUNC empties an
    // existing report.
    int fd = open(r.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    FILE* f = fd < 0 ? nullptr : fdopen(fd, "w");
    if (!f) {
        error_line("Can't open '%s' for writing: %s", r.path.c_str(), strerror(errno));
        if (fd >= 0)
            close(fd);
        return true;
    }
    driver.report_stream = f;
    return true;
}

bool condition_holds(const std::string& word)
{
    // A word starting with '!' is negated. A plain word holds when its glob matches anything. A
    // negated word holds unless some match is a regular file, so '!*.core' still holds when the
    // only match is a folder named x.core.
    bool negated = word[0] == '!';
    string_list entries;
    q_glob(entries, word.c_str() + (negated ? 1 : 0));
    if (!negated)
        return !entries.items.empty();
    for (const std::string& entry : entries.items)
        if (get_filetype(entry.c_str()) == TYPE_FILE)
            return false;
    return true;
}

bool write_text(const rule_call& r)
{
    std::string text = expand_value(r.raw_text.c_str());
    // Every condition word must hold. Returning false leaves the name unused, so a later rule with
    // the same name can still write.
    for (const std::string& word : split_words(r.argument.c_str()))
        if (!condition_holds(word)) {
            debug_line(3, "[combine.text] Not writing text '%s' to report.", text.c_str());
            return false;
        }
    fprintf(report(), "%s\n", text.c_str());
    debug_line(3, "[combine.text] Writing text '%s' to report.", text.c_str());
    return true;
}

bool write_file(const rule_call& r)
{
    if (get_filetype(r.path.c_str()) != TYPE_FILE) {
        debug_line(1, "[combine.file] Object '%s' is not a file.", r.path.c_str());
        return false;
    }
    debug_line(3, "[combine.file] Writing file '%s' to report.", r.path.c_str());
    print_file(r.path.c_str(), report());
    return true;
}

void grep_lines(const regex_t& re, const std::string& path)
{
    if (check_tree_path(path.c_str(), true) != 0)
        return;
    FILE* f = fopen(path.c_str(), "re");
    if (!f) {
        error_line("Can't open '%s': %s", path.c_str(), strerror(errno));
        return;
    }
    char buf[8192];
    while (fgets(buf, sizeof buf, f)) {
        std::string line = buf;
        // Both the newline and a carriage return are cut, so the pattern sees only the text and
        // each report line ends with a single newline.
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (regexec(&re, line.c_str(), 0, nullptr, 0) == 0)
            fprintf(report(), "%s\n", line.c_str());
    }
    fclose(f);
}

bool write_grep(const rule_call& r)
{
    debug_line(1, "[combine.grep] Scanning '%s' for '%s'.", r.path.c_str(), r.argument.c_str());
    regex_t re;
    // REG_NOSUB asks only whether a line matches, not where. A pattern that does not compile is
    // reported, and the rule still counts as done.
    int rc = regcomp(&re, r.argument.c_str(), REG_EXTENDED | REG_NOSUB);
    if (rc != 0) {
        regex_error(&re, rc);
        return true;
    }
    if (get_filetype(r.path.c_str()) == TYPE_FILE)
        grep_lines(re, r.path);
    else
        debug_line(1, "[combine.grep] Object '%s' is not a file.", r.path.c_str());
    regfree(&re);
    return true;
}

bool write_head(const rule_call&)
{
    debug_line(3, "[combine.head] Writing header to report.");
    fprintf(report(), "%s\n", banner_header().c_str());
    return true;
}

bool write_foot(const rule_call&)
{
    debug_line(3, "[combine.foot] Writing footer to report.");
    fprintf(report(), "%s\n", banner_footer().c_str());
    return true;
}

bool write_stale(const rule_call& r)
{
    if (check_freshness(r.config, r.user_dir) == 0)
        q_print(driver_list("stale"), report(), 1);
    return true;
}

const combine_op combine_ops[] = {
    {"open", false, open_report}, {"text", true, write_text}, {"file", true, write_file},
    {"grep", true, write_grep},   {"head", true, write_head}, {"foot", true, write_foot},
    {"stale", true, write_stale},
};

}  // namespace

void combine(const char* rule, const config_record* config, const char* user_dir)
{
    if (!rule || !*rule)
        return;
    std::vector<std::string> f = split(rule, ':', COMBINE_FIELDS);
    const std::string& name = f[C_NAME];
    // A rule with an empty name is never recorded, so it runs every time it is met.
    if (!name.empty() && h_exists(driver.combine_done, name.c_str()))
        return;
    // The path field is kept twice: raw for the text operation, which expands it itself, and
    // decoded for every other operation.
    rule_call r{f[C_PATH], f[C_PATH], f[C_ARGUMENT], config, user_dir};
    unescape(r.path);
    unescape(r.argument);
    bool done = true;
    for (const combine_op& op : combine_ops) {
        // An unknown operation matches no entry, so done stays true and the rule's name is still
        // used up.
        if (f[C_OPERATION] != op.name)
            continue;
        if (op.writes && !report()) {
            debug_line(1, "[combine.%s] No report is open; rule skipped.", op.name);
            // Returning before the name is recorded lets the same rule run later, once a report is
            // open.
            return;
        }
        done = op.run(r);
    }
    if (done && !name.empty())
        h_insert(driver.combine_done, name.c_str(), "1");
}

}  // namespace hessel
