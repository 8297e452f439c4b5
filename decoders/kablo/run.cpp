/*
 * Runs the program. It resets the global settings, then reads the command line into run_args and
 * the printflags, debugf and spid_marker globals. It opens the output, reads the data file, then
 * takes each input file in turn: it parses the file, runs the filter, mark and index passes, and
 * prints either the tree or the requested reports. The tree is released before the next input. The
 * exit status gathers failures from opening the output, an explicitly named data file, an input
 * file, and the final flush and close.
 */
#include "run.h"

#include "datafile.h"
#include "hash_tables.h"
#include "passes.h"
#include "report_frame.h"
#include "settings.h"
#include "tables.h"
#include "text.h"
#include "tokenizer.h"
#include "tree_print.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace kablo {

namespace {

constexpr const char* PROGRAM = "kablo";
constexpr const char* VERSION = "v0.6.5";
constexpr const char* DATA_FILE = "kablo.dat";
// A tool path longer than this is not used, and the directory of the program is searched instead.
constexpr size_t TOOLPATH_MAX = 489;

struct run_args {
    StringList inputs;
    StringList reports;
    const char* datafile = nullptr;
    const char* outname = nullptr;
    bool dump_hashes = false;
};

enum class stop { go_on, help, version };

struct option_form {
    const char* name;
    bool takes_value;
    void (*apply)(run_args&, const char* value);  // value is null when the option stood last
};

// Options are matched by exact text, and the last matching entry is taken. -z, -ep, -ev and -t are
// accepted but change nothing.
const option_form options[] = {
    {"-d", true, [](run_args&, const char* v) { if (v) debugf = static_cast<uint32_t>(atox(v, 16)); }},
    {"-p", false, [](run_args&, const char*) { printflags |= PF_ATTRS_APART; }},
    {"-n", false, [](run_args&, const char*) { printflags |= PF_PREFIX; }},
    {"-i", false, [](run_args&, const char*) { printflags |= PF_INDENT; }},
    {"-r", false, [](run_args&, const char*) { printflags |= PF_REPORTS; }},
    {"-R", true,
     [](run_args& a, const char* v) {
         // -R also turns report output on, as -r does, and adds the name to the report list.
         printflags |= PF_REPORTS;
         q_push(&a.reports, v);
     }},
    {"-c", true, [](run_args& a, const char* v) { if (v) a.datafile = v; }},
    {"-o", true, [](run_args& a, const char* v) { if (v) a.outname = v; }},
    {"-F", false, [](run_args&, const char*) { printflags |= PF_SHOW_FLAGS; }},
    {"-dh", false, [](run_args& a, const char*) { a.dump_hashes = true; }},
    {"-A", false, [](run_args&, const char*) { spid_marker = 'A'; }},
    {"-B", false, [](run_args&, const char*) { spid_marker = 'B'; }},
    {"-z", false, [](run_args&, const char*) {}},
    {"-ep", false, [](run_args&, const char*) {}},
    {"-ev", false, [](run_args&, const char*) {}},
    {"-t", false, [](run_args&, const char*) {}},
};

stop read_arguments(int argc, char** argv, run_args& a)
{
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // -h and -v stop reading at once, so later arguments are neither applied nor taken as
        // inputs.
        if (std::strcmp(arg, "-h") == 0)
            return stop::help;
        if (std::strcmp(arg, "-v") == 0)
            return stop::version;
        const option_form* form = nullptr;
        for (const option_form& o : options) {
            if (std::strcmp(arg, o.name) == 0)
                form = &o;
        }
        // Any word that is not an option, including an unknown one starting with '-', is an input
        // file name.
        if (!form) {
            q_push(&a.inputs, arg);
            continue;
        }
        const char* value = nullptr;
        // A value option that stands last gets a null value, which the -d, -c and -o entries leave
        // unused.
        if (form->takes_value && i + 1 < argc)
            value = argv[++i];
        form->apply(a, value);
    }
    return stop::go_on;
}

// The first `reportname` row of that text; false when there is none.
bool print_report_named(const std::string& name, FILE* out)
{
    // The first row with that text wins, and its number picks the report.
    for (const CodeRow& r : code_list(T_REPORTNAME)) {
        if (r.text == name) {
            print_report(static_cast<uint32_t>(r.number), out);
            return true;
        }
    }
    return false;
}

// A report name, else an alias: its value's ','-separated parts taken as they stand.
void print_listed_report(const std::string& name, FILE* out)
{
    if (print_report_named(name, out))
        return;
    const char* alias = txtmap_find_name(T_REPORTALIAS, name.c_str());
    if (!alias)
        return;
    // For example, an alias value "a,b" prints reports a and b. The parts are matched only as
    // report names, never as further aliases.
    for (const std::string& part : split(alias, ',', count(alias, ',') + 1))
        print_report_named(part, out);
}

void dump_hash_tables(FILE* out)
{
    for (const CodeRow& row : code_list(T_HASHTABLE)) {
        std::fprintf(out, "%s\n", row.text.c_str());
        hash_dump(out, hash_table_at(row.number));
    }
}

void handle_tree(run_args& a, FILE* out)
{
    // The three passes run in this order on every tree before anything is printed.
    do_filter(node_root);
    do_mark(node_root);
    do_index(node_root);
    if (printflags & PF_REPORTS) {
        if (a.reports.empty())
            q_push(&a.reports, "defaultlist");
        for (const std::string& name : a.reports)
            print_listed_report(name, out);
    } else {
        do_print(node_root, out);
    }
    if (a.dump_hashes)
        dump_hash_tables(out);
}

// A report that did not all reach its file or standard output is a failure: the stream's
// error state is checked as it is closed.
bool output_written(FILE* out, bool own, const char* name)
{
    // A failed flush reports its errno. A stream error flag without a failed flush reports EIO.
    int err = 0;
    if (std::fflush(out) != 0)
        err = errno;
    else if (std::ferror(out))
        err = EIO;
    // Only a file opened here is closed, and standard output stays open. A close error is reported
    // only when no earlier error was found.
    if (own && std::fclose(out) != 0 && !err)
        err = errno;
    if (err)
        print_errno(name, err);
    return !err;
}

// Resets the globals and the tree, so that each call of run starts from the same state.
void reset_run()
{
    debugf = 0;
    printflags = 0;
    spid_marker = ' ';
    tree_release();
}

}  // namespace

const char* get_default_data_file()
{
    static std::string path;
    const char* tools = std::getenv("VEDRIX_TOOLPATH");
    struct stat st;
    // The tool-path directory is used only when the data file actually exists there.
    if (tools && *tools && std::strlen(tools) <= TOOLPATH_MAX) {
        path = std::string(tools) + "/" + DATA_FILE;
        if (stat(path.c_str(), &st) == 0)
            return path.c_str();
    }
    // The program's own path, read whole however long it is.
    std::string self(512, '\0');
    for (;;) {
        // readlink neither terminates the text nor says when it was cut short. A result filling
        // the whole buffer is therefore retried with double the size, for example 512 and then
        // 1024 bytes. A failure leaves self empty, and the path falls back to "./" plus the
        // data-file name.
        ssize_t n = readlink("/proc/self/exe", self.data(), self.size());
        if (n < 0) {
            self.clear();
            break;
        }
        if (static_cast<size_t>(n) < self.size()) {
            self.resize(static_cast<size_t>(n));
            break;
        }
        self.resize(self.size() * 2);
    }
    size_t slash = self.rfind('/');
    path = (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/" + DATA_FILE;
    // The path lives in a static string and is replaced on the next call.
    return path.c_str();
}

void do_version() { std::fprintf(std_streams.out, "[ %s %s ]\n", PROGRAM, VERSION); }

void do_help()
{
    static const char* const lines[] = {
        "    -c <file>: Specify alternate location for the config file.",
        "    -i:        Print in indented format.",
        "    -o <file>: Write output to named file.",
        "    -r:        Print formatted reports instead of tree.",
        "    -R <name>: Print only named report (can be used multiple times).",
        "               Also implies -r.",
        "    -h:        Display this message.",
        "    -v:        Display program version information.",
    };
    std::fprintf(std_streams.out, "Usage: %s [options]... file...\n", PROGRAM);
    for (const char* l : lines)
        std::fprintf(std_streams.out, "%s\n", l);
}

int run(int argc, char** argv)
{
    reset_run();
    run_args a;
    // Help and version return before the output file or the data file is opened.
    switch (read_arguments(argc, argv, a)) {
    case stop::help: do_help(); return 0;
    case stop::version: do_version(); return 0;
    case stop::go_on: break;
    }
    // A file named on the command line that cannot be opened fails the run, which still goes
    // on as far as it can; a missing default data file is no such failure.
    int status = 0;
    FILE* out = std_streams.out;
    FILE* opened = nullptr;
    // If the output file cannot be opened, output goes to standard output and the run fails.
    if (a.outname) {
        opened = my_fopen(a.outname, "w");
        if (opened) {
            out = opened;
        } else {
            print_errno(a.outname, errno);
            status = 1;
        }
    }
    // A missing default data file does not fail the run, but a missing file named with -c does.
    if (!read_cfgfile(a.datafile ? a.datafile : get_default_data_file()) && a.datafile)
        status = 1;
    for (const std::string& input : a.inputs) {
        FILE* in = open_input(input.c_str());
        if (!in) {
            print_errno(input.c_str(), errno);
            status = 1;
            // The first input file that cannot be opened ends the loop, so later inputs are not
            // read.
            break;
        }
        parse(in);
        std::fclose(in);
        handle_tree(a, out);
        // The tree is released so that the next input is parsed into an empty tree.
        tree_release();
    }
    cfgfile_free();
    // The error message names either the output file or "standard output".
    if (!output_written(out, opened != nullptr, opened ? a.outname : "standard output"))
        status = 1;
    return status;
}

}  // namespace kablo
