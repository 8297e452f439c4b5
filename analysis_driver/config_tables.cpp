/*
 * Holds the run-wide lookup tables that configuration lines fill. These are the conversions
 * between mode letters and numbers, the dircheck list, the interpreter list searched by the ending
 * of a file name, and two fixed regular expressions that are compiled once and freed at the end.
 */
#include "analysis_driver/config_tables.h"

#include "analysis_driver/driver_state.h"
#include "analysis_driver/messages.h"

#include <cstdlib>
#include <cstring>

namespace hessel {
namespace {

struct fixed_pattern {
    const char* text;
    regex_t compiled;
    bool ready;
};

// ready tells regex_init and regex_free whether compiled holds a compiled pattern.
fixed_pattern rename_re{"^(Vedrix)_(.*)$", {}, false};
fixed_pattern quoted_re{"^'(.*)'$", {}, false};

}  // namespace

char mode_letter(int mode)
{
    switch (mode) {
    case MODE_ENG: return 'e';
    case MODE_CTS: return 'c';
    case MODE_OPEN: return 'o';
    default: return '?';
    }
}

int mode_number(char letter)
{
    switch (letter) {
    case 'e': return MODE_ENG;
    case 'c': return MODE_CTS;
    case 'o': return MODE_OPEN;
    default: return MODE_NONE;
    }
}

dircheck_entry& dircheck_add()
{
    return driver.dircheck.emplace_back();
}

void dircheck_free()
{
    driver.dircheck.clear();
}

void interpreter_add(const char* suffix, const char* command)
{
    // Entries are added at the front, so a later entry is found before any earlier one with a
    // matching suffix.
    driver.interpreters.push_front({suffix ? suffix : "", command ? command : ""});
}

std::string interpreter_lookup(const char* path)
{
    size_t n = path ? strlen(path) : 0;
    // Each suffix is compared with the last characters of the path, so '.py' matches
    // 'tools/run.py'. An empty suffix matches any path.
    for (const interpreter_entry& e : driver.interpreters)
        if (e.suffix.size() <= n && e.suffix.compare(0, std::string::npos, path + n - e.suffix.size()) == 0)
            return e.command;
    return {};
}

void interpreter_free()
{
    driver.interpreters.clear();
}

// Patterns that are already compiled are skipped, so a second call compiles nothing.
int regex_init()
{
    for (fixed_pattern* p : {&rename_re, &quoted_re}) {
        if (p->ready)
            continue;
        int rc = regcomp(&p->compiled, p->text, REG_EXTENDED);
        if (rc != 0) {
            regex_error(&p->compiled, rc);
            exit(1);
        }
        p->ready = true;
    }
    return 0;
}

void regex_free()
{
    for (fixed_pattern* p : {&rename_re, &quoted_re}) {
        if (p->ready)
            regfree(&p->compiled);
        p->ready = false;
    }
}

void regex_error(const regex_t* pattern, int code)
{
    char text[256];
    // Messages longer than the buffer are cut to 255 characters.
    regerror(code, pattern, text, sizeof text);
    error_line("Bad regex: %s", text);
}

const regex_t& rename_pattern()
{
    return rename_re.compiled;
}

const regex_t& quoted_arg_pattern()
{
    return quoted_re.compiled;
}

}  // namespace hessel
