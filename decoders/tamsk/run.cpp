/*
 * Runs the decoder from the command line. The arguments set the input name, an optional report
 * file and the print mask. decode_dump then reads one record header at a time and dispatches on
 * its type to the matching printer. Each FRU record resets the drive state that the data-variant
 * printers read, and each session record decides whether later pages are treated as old format.
 * run returns 0 only when decoding, reading and writing the report all succeed.
 */
#include "run.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <sys/stat.h>

#include "drive_info.h"
#include "dump_records.h"
#include "header_lines.h"
#include "scanner.h"
#include "text_records.h"
#include "variants.h"

namespace tamsk {

namespace {

constexpr std::size_t input_name_limit = 255;

const char* const usage_text =
    "Usage: Tamsk [args] file\n"
    "    -h:         Print this message.\n"
    "    -m <dec>:   Set printmask to <dec>.\n"
    "    -o <file>:  Write report to <file>. (STDOUT)\n"
    "    -r:         Prints all fields as raw hex.\n"
    "    -v:         Display version information\n"
    "Examples:\n"
    "    Dump standard output\n"
    "        Tamsk <file>\n"
    "    Dump all fields raw hex\n"
    "        Tamsk <file> -r \n"
    "    Dump Write Amplifcation info\n"
    "        Tamsk <file> -m 39\n";

// print_mask starts at the default and is replaced by -m or -r, whichever comes last.
struct options {
    std::string input;
    std::string report;
    unsigned print_mask = default_print_mask;
};

// run goes on to decoding; done means help or version was printed and the exit status is 0; bad
// stops with status 1.
enum class parsed { run, done, bad };

bool parse_mask(const std::string& text, unsigned& mask)
{
    // Only digits are accepted, so signs, spaces and hex prefixes that strtoul would take are
    // refused.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    errno = 0;
    unsigned long value = std::strtoul(text.c_str(), nullptr, 10);
    // errno catches values too big for unsigned long, and the compare catches those too big for
    // unsigned; e.g. 4294967296 with a 64-bit long.
    if (errno || value > UINT_MAX)
        return false;
    mask = unsigned(value);
    return true;
}

parsed parse_arguments(const std::vector<std::string>& args, options& opt, std::FILE* out)
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        bool has_next = i + 1 < args.size();
        if (arg == "-h") {
            std::fputs(usage_text, out);
            return parsed::done;
        } else if (arg == "-v") {
            std::fputs("[ Tamsk v1.8.5 ]\n", out);
            return parsed::done;
        } else if (arg == "-o") {
            // A trailing -o or -m with no value after it is ignored, and the setting stays as it
            // was.
            if (has_next)
                opt.report = args[++i];
        } else if (arg == "-m") {
            if (has_next && !parse_mask(args[++i], opt.print_mask)) {
                std::fprintf(out, "ERROR: Invalid print mask: %s\n", args[i].c_str());
                return parsed::bad;
            }
        } else if (arg == "-r") {
            opt.print_mask = raw_print_mask;
        } else {
            // Any other argument is taken as the input name; when several are given, the last one
            // wins.
            opt.input = arg;
        }
    }
    return parsed::run;
}

struct file_closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using file_ptr = std::unique_ptr<std::FILE, file_closer>;

// A directory opens for reading here but never yields a byte. A name longer than the
// limit is not cut short, which could open another file: it cannot be opened.
file_ptr open_input(const std::string& name)
{
    if (name.size() > input_name_limit)
        return nullptr;
    file_ptr input(std::fopen(name.c_str(), "rb"));
    struct stat st;
    if (input && fstat(fileno(input.get()), &st) == 0 && S_ISDIR(st.st_mode))
        input.reset();
    return input;
}

// Closes the report file (or flushes standard output) and checks the stream's error state;
// a report that did not all reach its file is reported with the system's text.
bool report_written(std::FILE* report_file, std::FILE* out, const std::string& name)
{
    std::FILE* report = report_file ? report_file : out;
    int err = 0;
    // A failing fflush gives its errno; otherwise a stream already in error from earlier writes
    // counts as EIO.
    if (std::fflush(report) != 0)
        err = errno;
    else if (std::ferror(report))
        err = EIO;
    // The close is checked as well, but its error is kept only when nothing failed before it.
    if (report_file && std::fclose(report_file) != 0 && !err)
        err = errno;
    if (err) {
        // Standard output cannot carry the message about itself.
        std::fprintf(report_file ? out : stderr, "ERROR: Failed to write report file: %s: %s\n",
                     report_file ? name.c_str() : "standard output", std::strerror(err));
    }
    return !err;
}

}  // namespace

int decode_dump(std::FILE* input, std::FILE* report, unsigned print_mask)
{
    data_buffer buffer{};
    drive_info_s drive{};
    // Until the first FRU record, the drive has an all-zero FRU head and every count not found.
    initialize_drive_info(drive, fru_head_s{});
    bool old_format = false;

    // The loop ends only when the stream reports end or error, checked before each header.
    while (!std::feof(input) && !std::ferror(input)) {
        // The buffer and record structs are cleared for each record, so nothing from the previous
        // header shows up in the next printout.
        buffer.fill(0);
        session_head_s session{};
        fru_head_s fru{};
        data_head_s data{};
        std::size_t text_length = 0;
        int type = get_header_type(input, session, fru, data, buffer, text_length, print_mask, report);
        switch (type) {
        case header_eof:
            std::fputs("hit eof\n", report);
            break;
        case header_session:
        case header_session_old:
            // Only session records set the format, and every page after one uses it until the next
            // session.
            old_format = type == header_session_old;
            if (print_mask & print_session)
                dump_session_header(session, report);
            break;
        case header_fru:
            if (print_mask & print_fru)
                dump_fru_header(fru, report);
            // A FRU record starts a new drive, dropping the counts gathered for the last one.
            initialize_drive_info(drive, fru);
            break;
        case header_old_fuel_gauge:
            if (print_mask & print_session)
                dump_old_fuel_gauge(std::span(buffer).first(text_length), report);
            break;
        case header_data:
            if (print_mask & print_data_header)
                dump_data_header(data, report);
            // A nonzero return means the variant could not be decoded, and decoding stops with
            // status 1.
            if (get_and_dump_varient(drive, input, data, buffer, print_mask, old_format, report)) {
                std::fputs("ERROR: Data variant corrupt\n", report);
                return 1;
            }
            break;
        case header_brisca: {
            brisca_over_provisioning_head_s brop;
            // The over-provisioning header is copied from the start of the buffer that the scanner
            // filled.
            std::memcpy(&brop, buffer.data(), sizeof brop);
            if (print_mask & print_brisca_header)
                dump_brop_header(brop, report);
            if (dump_brisca_over_provisioning(input, brop, print_mask, report)) {
                std::fputs("ERROR: Brisca Over Provisioning corrupt\n", report);
                return 1;
            }
            break;
        }
        // header_damaged and any unknown value end decoding with status 1.
        default:
            std::fputs("ERROR: Bad header type. File is corrupt\n", report);
            return 1;
        }
    }
    // Reaching the end of input counts as success; a read error gives 1.
    return std::ferror(input) ? 1 : 0;
}

int run(const std::vector<std::string>& args, std::FILE* out)
{
    options opt;
    switch (parse_arguments(args, opt, out)) {
    case parsed::done: return 0;
    case parsed::bad: return 1;
    case parsed::run: break;
    }
    if (opt.input.empty()) {
        std::fputs("ERROR: No input file specified.\n", out);
        return 1;
    }
    file_ptr input = open_input(opt.input);
    if (!input) {
        std::fprintf(out, "ERROR: Failed to open input file: %s\n", opt.input.c_str());
        return 1;
    }
    // A report file that cannot be created fails the run; the report still goes to `out`.
    file_ptr report_file;
    bool report_failed = false;
    if (!opt.report.empty()) {
        report_file.reset(std::fopen(opt.report.c_str(), "w"));
        report_failed = !report_file;
        if (report_failed)
            std::fprintf(out, "ERROR: Failed to open report file: %s\n", opt.report.c_str());
    }
    std::FILE* report = report_file ? report_file.get() : out;
    int status = decode_dump(input.get(), report, opt.print_mask);
    if (report_failed)
        status = 1;
    // The read error is reported here, after decoding, in addition to the status 1 that
    // decode_dump already returned.
    if (std::ferror(input.get()))
        std::fprintf(out, "ERROR: Failed to read input file: %s\n", opt.input.c_str());
    // release hands the report file to report_written, which closes it, so the unique_ptr does not
    // close it again.
    if (!report_written(report_file.release(), out, opt.report))
        status = 1;
    return status;
}

}  // namespace tamsk
