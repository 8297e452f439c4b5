/*
 * Parses the command line into Settings and prints the usage and version texts. Arguments are
 * taken left to right: -v and -h end the run at once with status 0, -f, -i and -o consume the next
 * argument, and anything else is a log name. The interval is checked only after every argument has
 * been read.
 */
#include "options.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace wexam {

namespace {

constexpr const char* kUsage[] = {
    "Usage: Wexam [args] files...",
    "    -f <secs>:  Filter requests that take less than <secs> secs from",
    "                bucket counts, but not from totals. (disabled)",
    "    -h:         Print this message.",
    "    -i <secs>:  Set bucket size (interval) to <secs> seconds. (600)",
    "    -o <file>:  Write report to named file. (STDOUT)",
    "    -v:         Print version information.",
    "    -x:         Exclude report lines where all entries are filtered.",
    "    -z:         Search for and read rotated and compressed files",
    "                based on logfile name.",
};

// Decimal after optional blanks and sign; no number gives 0; kept within int.
int decimal(const char* text) {
    // strtoll skips leading blanks, takes a sign and stops at the first non-digit: "90s" gives 90,
    // "abc" gives 0.
    long long v = std::strtoll(text, nullptr, 10);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

} // namespace

void do_version() { std::printf("[ Wexam v1.0.4 ]\n"); }

void do_help() {
    for (const char* line : kUsage)
        std::printf("%s\n", line);
}

std::optional<int> read_options(int argc, char** argv, Settings& s) {
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        bool has_value = i + 1 < argc;
        // Arguments after -v or -h are never looked at, and no log is read.
        if (std::strcmp(a, "-v") == 0) {
            do_version();
            return 0;
        }
        if (std::strcmp(a, "-h") == 0) {
            do_help();
            return 0;
        }
        if (std::strcmp(a, "-x") == 0) {
            s.exclude = true;
        } else if (std::strcmp(a, "-z") == 0) {
            s.follow = true;
        } else if (std::strcmp(a, "-f") == 0 || std::strcmp(a, "-i") == 0 ||
                   std::strcmp(a, "-o") == 0) {
            // An option that needs a value and stands last is ignored.
            if (!has_value)
                continue;
            const char* value = argv[++i];
            // The second character of the option picks the setting; -o keeps the file name as
            // typed for o_open.
            if (a[1] == 'f')
                s.filter = decimal(value);
            else if (a[1] == 'i') {
                // The typed text is kept beside the number so that a refusal shows it: "-i 0x10"
                // reads as 0 and is refused with "0x10".
                s.interval = decimal(value);
                s.interval_text = value;
            }
            else
                s.report = value;
        } else {
            // Any other argument, an unknown dash option such as "-q" included, is taken as a log
            // name.
            s.inputs.emplace_back(a);
        }
    }
    // An interval of 0 or less would leave a bucket without a first request.
    if (s.interval <= 0) {
        std::fprintf(stderr, "Wexam: the interval must be above 0 seconds (-i %s).\n",
                     s.interval_text.c_str());
        return 1;
    }
    return std::nullopt;
}

} // namespace wexam
