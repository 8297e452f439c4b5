#include "run.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ulvek {

namespace {

constexpr const char* kUsage[] = {
    "Usage: Ulvek [args] files...",
    "    -h:         Print this message.",
    "    -o <file>:  Write report to <file> instead of stdout.",
    "    -v:         Print version information.",
    "    -A:         Tag subsequent files as coming from SPA.",
    "    -B:         Tag subsequent files as coming from SPB.",
    "    -C:         Combine entries that can be paired.",
    "    -D:         Format and dump the data records without interpreting.",
    "    -H:         Prefix the report with a fake Sammelr header.",
};

struct InputFile {
    std::string name;
    char tag;
};

// Options that only set something: the SP tag or a mode bit.
struct Switch {
    const char* arg;
    char tag;
    int mode;
};
constexpr Switch kSwitches[] = {
    {"-A", 'A', 0}, {"-B", 'B', 0}, {"-C", 0, kCombine}, {"-D", 0, kDump}, {"-H", 0, kHeader},
};

// Room for every record of the regular input files at once: growing the list by doubling
// would hold old and new copies together and take up to three times the input.
void reserve_for(Run& run, const std::vector<InputFile>& files) {
    size_t records = 0;
    for (const InputFile& f : files) {
        struct stat st;
        if (::stat(f.name.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            records += static_cast<size_t>(st.st_size) / kRecordSize;
    }
    run.saved.reserve(records);
}

// Closes the report stream and checks its error state; a report that did not all reach its
// file is reported with the system's text.
bool report_written(FILE* report, const char* name) {
    int err = 0;
    if (std::fflush(report) != 0)
        err = errno;
    else if (std::ferror(report))
        err = EIO;
    if (report != stdout && std::fclose(report) != 0 && !err)
        err = errno;
    if (err)
        std::fprintf(stderr, "%s: %s\n", name, std::strerror(err));
    return !err;
}

} // namespace

void do_help() {
    for (const char* line : kUsage)
        std::printf("%s\n", line);
}

void do_version() { std::printf("[ Ulvek v1.0.1 ]\n"); }

bool process_file(Run& run, const char* name, char tag) {
    if (run.debugf > 0)
        std::fprintf(stderr, "DEBUG: Reading %s ...\n", name);
    int fd = ::open(name, O_RDONLY);
    if (fd < 0) {
        std::perror(name);
        return false;
    }
    Record r;
    size_t leftover = 0;
    bool failed = false;
    while (read_record(fd, r, &leftover, &failed))
        process_record(run, r, tag);
    ::close(fd);
    if (leftover)
        std::fprintf(stderr, "%s: incomplete last record of %zu bytes ignored\n", name, leftover);
    return !failed;
}

int ulvek_main(int argc, char** argv) {
    Run run;
    char tag = ' ';
    const char* report_name = nullptr;
    std::vector<InputFile> files;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strcmp(a, "-h") == 0) {
            do_help();
            return 0;
        }
        if (std::strcmp(a, "-v") == 0) {
            do_version();
            return 0;
        }
        if (std::strcmp(a, "-d") == 0) {
            ++run.debugf;
            continue;
        }
        if (std::strcmp(a, "-o") == 0) {
            // Without a file name after it, -o is ignored.
            if (i + 1 < argc)
                report_name = argv[++i];
            continue;
        }
        const Switch* sw = nullptr;
        for (const Switch& s : kSwitches)
            if (std::strcmp(a, s.arg) == 0)
                sw = &s;
        if (!sw) {
            files.push_back({a, tag});
        } else if (sw->tag) {
            tag = sw->tag;
        } else {
            run.mode |= sw->mode;
        }
    }
    // A file named on the command line that cannot be opened or read fails the run; the
    // report of the others is printed all the same.
    bool failed = false;
    FILE* report = stdout;
    if (report_name) {
        report = std::fopen(report_name, "w");
        if (!report) {
            std::perror(report_name);
            report = stdout;
            failed = true;
        }
    }
    if (!(run.mode & kDump))
        reserve_for(run, files);
    for (const InputFile& f : files)
        failed = !process_file(run, f.name.c_str(), f.tag) || failed;
    print_records(run, report);
    bool written = report_written(report, report == stdout ? "standard output" : report_name);
    // The dump goes to standard output whatever -o says.
    if ((run.mode & kDump) && report != stdout)
        written = report_written(stdout, "standard output") && written;
    return written && !failed ? 0 : 1;
}

} // namespace ulvek
