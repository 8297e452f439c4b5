/*
 * Runs the tamsk program on a small built dump and checks its command-line handling. The checks
 * cover help and version, how -m and -r set the print mask, missing or bad input, where the report
 * is written, and the exit status. Most tests go through run_program with "{dump}" where the input
 * name belongs. Their report is compared with decode() of the same dump at the mask the options
 * should select. One test instead runs the built binary in a scratch folder and checks standard
 * output, standard error and the report file separately.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "dump_builder.h"
#include "dump_records.h"
#include "program_run.h"

using namespace tamsk_test;

namespace command_line_test {
namespace {

// One session record and one data record holding a single log page parameter, enough for a full
// report.
const bytes dump = cat({session_record("DCS2", {1, 2, 3, 4, 5}, {2021, 3, 4, 5, 6, 7}),
                        data_record(5, log_page(0x02, {{0x0003, big_endian(9, 4)}}))});

const std::string usage =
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

TEST(CommandLine, HelpAndVersionReturnAtOnce)
{
    // -h prints the usage and returns at once, even when it comes after the input name and before
    // -v.
    EXPECT_EQ(run_program(dump, {"{dump}", "-h", "-v"}).out, usage);
    EXPECT_EQ(run_program(dump, {"-v", "{dump}"}).out, "[ Tamsk v1.8.5 ]\n");
    EXPECT_EQ(run_program(dump, {"-h"}).status, 0);
}

struct mask_case {
    std::vector<std::string> args;
    unsigned mask;
};

TEST(CommandLine, OptionsSetThePrintMaskFromLeftToRight)
{
    // Options are read left to right and the last one wins. With no options the mask is 79, and a
    // trailing -m with no number leaves it at 79. -r sets 87, and a later -m replaces that.
    const mask_case cases[] = {
        {{"{dump}"}, 79},
        {{"{dump}", "-m"}, 79},
        {{"-m", "39", "{dump}"}, 39},
        {{"-r", "{dump}"}, 87},
        {{"-r", "-m", "8", "{dump}"}, 8},
        {{"-m", "8", "-r", "{dump}"}, 87},
    };
    for (const mask_case& c : cases) {
        program_run r = run_program(dump, c.args);
        EXPECT_EQ(r.out, decode(dump, c.mask).report) << "mask " << c.mask;
        EXPECT_EQ(r.status, 0);
    }
}

TEST(CommandLine, MissingOrUnreadableInputIsAnError)
{
    program_run none = run_program(dump, {"-m", "8"});
    EXPECT_EQ(none.out, "ERROR: No input file specified.\n");
    EXPECT_EQ(none.status, 1);

    program_run missing = run_program(dump, {"/nonexistent/tamsk.bin"});
    EXPECT_EQ(missing.out, "ERROR: Failed to open input file: /nonexistent/tamsk.bin\n");
    EXPECT_EQ(missing.status, 1);

    // A folder opens as a path but cannot be read as a dump, and it gets the same message as a
    // missing file.
    program_run folder = run_program(dump, {"/"});
    EXPECT_EQ(folder.out, "ERROR: Failed to open input file: /\n");
    EXPECT_EQ(folder.status, 1);

    // The mask must be decimal, so a hex-looking value is refused.
    program_run bad_mask = run_program(dump, {"-m", "0x20", "{dump}"});
    EXPECT_EQ(bad_mask.out, "ERROR: Invalid print mask: 0x20\n");
    EXPECT_EQ(bad_mask.status, 1);
}

TEST(CommandLine, LastInputNameIsRead)
{
    // Only the last input name is used, so the missing first name is never opened.
    program_run r = run_program(dump, {"/nonexistent/first.bin", "{dump}"});
    EXPECT_EQ(r.out, decode(dump, 79).report);
    EXPECT_EQ(r.status, 0);
}

TEST(CommandLine, InputNameOver255CharactersCannotBeOpened)
{
    // The first 255 characters name an existing dump; the name as given does not.
    std::string path = temp_path("");
    // Pads the temp path with 'n' so that the name is exactly 255 characters long.
    path += std::string(255 - path.size(), 'n');
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(dump.data()),
                                                std::streamsize(dump.size()));
    // The longer name is not cut down to its first 255 characters, so it does not find the
    // existing dump.
    program_run cut = run_program(dump, {path + "-longer"});
    program_run whole = run_program(dump, {path});
    std::remove(path.c_str());
    EXPECT_EQ(cut.out, "ERROR: Failed to open input file: " + path + "-longer\n");
    EXPECT_EQ(cut.status, 1);
    EXPECT_EQ(whole.out, decode(dump, 79).report);
    EXPECT_EQ(whole.status, 0);
}

// The program itself: the report goes to the named file or else to standard output, and a
// file named on the command line that cannot be opened fails the run.
TEST(CommandLine, ReportGoesToTheNamedFileOrElseToStandardOutput)
{
    // When the report file cannot be created, the error and then the whole report go to standard
    // output, and the status is 1. A missing input fails before any report file is made.
    const std::string report = decode(dump, 79).report;
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string out;
        std::string report_file;
        int status;
    } cases[] = {
        {"to standard output", {"d.bin"}, report, "", 0},
        {"to the named file", {"-o", "r.txt", "d.bin"}, "", report, 0},
        {"input missing", {"-o", "r.txt", "missing.bin"},
         "ERROR: Failed to open input file: missing.bin\n", "", 1},
        {"report file cannot be created",
         {"-o", "nosuchdir/r.txt", "d.bin"},
         "ERROR: Failed to open report file: nosuchdir/r.txt\n" + report, "", 1},
    };
    for (const auto& c : cases) {
        testkit::ScratchDir dir;
        testkit::write_file(dir / "d.bin", std::string(dump.begin(), dump.end()));
        testkit::Output o = testkit::run_program(dir, TAMSK_BIN, c.args);
        EXPECT_EQ(o.out, c.out) << c.name;
        EXPECT_EQ(o.err, "") << c.name;
        EXPECT_EQ(o.status, c.status) << c.name;
        // In the cases where no report file is written, read_file is expected to give empty text.
        EXPECT_EQ(testkit::read_file(dir / "r.txt"), c.report_file) << c.name;
    }
}

TEST(CommandLine, AFailedReportWriteIsAnError)
{
    // Writing to /dev/full fails, and the message ends with the system's error text.
    program_run r = run_program(dump, {"-o", "/dev/full", "{dump}"});
    EXPECT_EQ(r.out, "ERROR: Failed to write report file: /dev/full: No space left on device\n");
    EXPECT_EQ(r.status, 1);
}

TEST(CommandLine, DamagedDumpEndsWithStatusOneAfterEverythingBefore)
{
    // Three stray bytes after a valid dump. Everything before them is still reported, and two
    // errors follow at the end.
    bytes damaged = cat({dump, text_bytes("FRU")});
    std::string report = temp_path("report.txt");
    program_run r = run_program(damaged, {"-o", report, "{dump}"});
    EXPECT_EQ(r.status, 1);
    std::string text = read_file(report);
    EXPECT_EQ(text.find("SESSION: DCS2 00017 01 02:03 04:05 2021/03/04-05:06:07\n"), 0u) << text;
    const std::string ending = "ERROR: File is too short\nERROR: Bad header type. File is corrupt\n";
    ASSERT_GE(text.size(), ending.size());
    EXPECT_EQ(text.substr(text.size() - ending.size()), ending);
    std::remove(report.c_str());
}

}  // namespace
}  // namespace command_line_test
