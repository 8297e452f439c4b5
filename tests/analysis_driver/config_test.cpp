/*
 * Tests config_read and its helpers against config files written into the fixture's scratch
 * directory. A file counts as valid only when its integrity line matches a digest that
 * md5sum_of_lines computes independently, by running md5sum over the numbered non-comment lines.
 * The tests check which settings, lists, mode and record fields a valid file commits, and that one
 * changed character commits nothing while list lines still apply. Further tests cover mode and
 * option letters on lines, included files (cycles, nesting depth, what an include commits), hiding
 * an access code in debug output, interpreter lookup by suffix and the fixed regular expressions.
 * Tests that run several cases in one body call globals_free and globals_init between them to
 * reset the driver state.
 */
#include "analysis_driver/config.h"
#include "analysis_driver/variables.h"
#include "driver_fixture.h"
#include "platform/download/download.h"

#include <cstdio>

using namespace hessel;

namespace {

// The integrity value of a file's lines, computed apart from the reader: md5sum over each
// line that is neither a comment nor the integrity line, cut at CR/LF, preceded by its
// running number.
std::string md5sum_of_lines(const testing_download::scratch_dir& dir, const std::vector<std::string>& lines)
{
    std::string stream;
    int n = 0;
    for (std::string line : lines) {
        // Both comments and any existing integrity line are skipped, so inserting the integrity
        // line after hashing does not change the digest.
        if (line.rfind("#", 0) == 0 || line.rfind("integrity:", 0) == 0)
            continue;
        line = line.substr(0, line.find_first_of("\r\n"));
        // Every other line is numbered, including blank ones. In valid_lines, the blank line is
        // the seventh numbered line and contributes "6", so turning it into " " changes that part
        // to "6 ".
        stream += std::to_string(n++) + line;
    }
    std::string path = dir.file("digest-input");
    testing_download::write_text(path, stream);
    // The digest is taken from md5sum's first 32 characters, which are the hex digest. If md5sum
    // does not run, buf stays empty, the result is "" and the test fails.
    FILE* p = popen(("md5sum < '" + path + "'").c_str(), "r");
    char buf[64] = "";
    if (!p || !fgets(buf, sizeof buf, p))
        ADD_FAILURE() << "md5sum did not run";
    if (p)
        pclose(p);
    return std::string(buf).substr(0, 32);
}

// Indices used by the tests: 1 is the version, 7 the blank line and 8 the motd line. Both
// vedrix.name and ramdisk_name appear twice to show which occurrence wins.
const std::vector<std::string> valid_lines = {
    "# a comment takes no number",
    "vedrix.version::v4.1.4:",
    "vedrix.engine::v4.1:",
    "vedrix.name::Hessel:",
    "vedrix.name::Hessel Two:",
    "ramdisk_name::first:",
    "ramdisk_name::second:",
    "",
    "motd::welcome:",
    "mode::e:",
};

class ConfigTest : public DriverTest {
protected:
    // Writes the lines, each ended by `eol`, and an integrity line for them.
    std::string write_config(const std::string& name, std::vector<std::string> lines, const std::string& eol = "\n")
    {
        // The digest is computed from the lines without eol, so a CRLF file is valid only if the
        // reader cuts the CR before hashing.
        std::string digest = md5sum_of_lines(dir, lines);
        // The integrity line goes right after the version line; its position does not matter to
        // the digest.
        lines.insert(lines.begin() + 2, "integrity::" + digest + ":");
        std::string text;
        for (const std::string& l : lines)
            text += l + eol;
        write(name, text);
        return file(name);
    }
    config_record read_config(const std::string& path) { return config_read(path.c_str()); }
    std::vector<std::string> list(const char* name) { return q_argv(driver_list(name)); }
};

TEST_F(ConfigTest, ValidFileCommitsItsValues)
{
    for (const char* eol : {"\n", "\r\n"}) {
        globals_free();
        globals_init();
        // The same file is read once with LF and once with CRLF line endings.
        config_record rec = read_config(write_config("valid.cfg", valid_lines, eol));
        EXPECT_EQ(rec.flags, CONFIG_VERSION | CONFIG_INTEGRITY_OK | CONFIG_INTEGRITY | CONFIG_ENGINE_OK | CONFIG_ENGINE)
            << "line ending " << (eol[1] ? "CRLF" : "LF");
        ASSERT_NE(setting("vedrix.name"), nullptr);
        EXPECT_EQ(*setting("vedrix.name"), "Hessel Two") << "the last vedrix.name wins";
        EXPECT_EQ(*setting("ramdisk_name"), "first") << "the first ramdisk_name wins";
        EXPECT_EQ(*setting("vedrix.version"), "v4.1.4");
        EXPECT_EQ(driver.operating_mode, MODE_ENG);
        EXPECT_EQ(list("motd"), (arg_array{"welcome"}));
    }
}

TEST_F(ConfigTest, OneChangedCharacterCommitsNothing)
{
    struct change {
        size_t line;
        std::string text;
    };
    const change changes[] = {
        {8, "motd::welcomE:"},            // a list line
        {7, " "},                          // the blank line
        {1, "vedrix.version::v4.1.5:"},   // a committed value
    };
    for (const change& c : changes) {
        globals_free();
        globals_init();
        std::vector<std::string> lines = valid_lines;
        // The digest belongs to the unchanged lines, and the change is applied afterwards, so the
        // integrity check must fail: CONFIG_INTEGRITY is set but CONFIG_INTEGRITY_OK is not.
        std::string digest = md5sum_of_lines(dir, lines);
        lines[c.line] = c.text;
        lines.insert(lines.begin() + 2, "integrity::" + digest + ":");
        std::string text;
        for (const std::string& l : lines)
            text += l + "\n";
        write("changed.cfg", text);
        config_record rec = read_config(file("changed.cfg"));
        EXPECT_EQ(rec.flags & (CONFIG_INTEGRITY | CONFIG_INTEGRITY_OK), CONFIG_INTEGRITY) << c.text;
        EXPECT_EQ(setting("vedrix.name"), nullptr) << c.text;
        EXPECT_EQ(driver.operating_mode, MODE_NONE) << c.text;
        EXPECT_EQ(list("motd").size(), 1u) << "list lines still count: " << c.text;
    }
}

TEST_F(ConfigTest, CommentLinesTakeNoNumber)
{
    std::vector<std::string> lines = valid_lines;
    std::string digest = md5sum_of_lines(dir, lines);
    // The comment is added after hashing; the file stays valid only if comments are left out of
    // the numbering.
    lines.insert(lines.begin() + 4, "# added later");
    lines.insert(lines.begin() + 2, "integrity::" + digest + ":");
    std::string text;
    for (const std::string& l : lines)
        text += l + "\n";
    write("c.cfg", text);
    EXPECT_TRUE(read_config(file("c.cfg")).flags & CONFIG_INTEGRITY_OK);
}

TEST_F(ConfigTest, IntegrityLineNeedsItsClosingColon)
{
    std::string digest = md5sum_of_lines(dir, {"vedrix.version::v:"});
    // With the colon missing and a newline following, the integrity line is rejected. Without the
    // newline, at the end of the file, the same line is accepted.
    write("a.cfg", "vedrix.version::v:\nintegrity::" + digest + "\n");
    EXPECT_EQ(read_config(file("a.cfg")).flags & (CONFIG_INTEGRITY | CONFIG_INTEGRITY_OK), CONFIG_INTEGRITY);
    write("b.cfg", "vedrix.version::v:\nintegrity::" + digest);
    EXPECT_TRUE(read_config(file("b.cfg")).flags & CONFIG_INTEGRITY_OK) << "no terminator follows at the end";
}

TEST_F(ConfigTest, OnlyCommentsGiveNoFlags)
{
    write("c.cfg", "# one\n# two\n");
    config_record rec = read_config(file("c.cfg"));
    EXPECT_EQ(rec.flags, 0u);
    EXPECT_EQ(rec.path, file("c.cfg"));
}

TEST_F(ConfigTest, OpenFailureIsReportedInTheRecord)
{
    config_record missing = read_config(file("absent.cfg"));
    EXPECT_EQ(missing.flags, CONFIG_OPEN_FAILED);
    EXPECT_EQ(missing.error, ENOENT);
    // An empty path fails like a missing file, with error 2; a null path also only sets
    // CONFIG_OPEN_FAILED.
    config_record empty = config_read("");
    EXPECT_EQ(empty.flags, CONFIG_OPEN_FAILED);
    EXPECT_EQ(empty.error, 2);
    EXPECT_EQ(config_read(nullptr).flags, CONFIG_OPEN_FAILED);
}

TEST_F(ConfigTest, ModeLettersSelectLines)
{
    struct row {
        int mode;
        const char* spec;
        bool applies;
    };
    // Each row presets the driver's mode, writes one motd line with the spec in its second field,
    // and expects the line either to be added to the list or to be left out. For example, "!c" is
    // taken in MODE_CTS but not in MODE_ENG.
    const row rows[] = {
        {MODE_CTS, "c", true},  {MODE_CTS, "e", false}, {MODE_CTS, "ce", true}, {MODE_ENG, "ce", true},
        {MODE_OPEN, "ce", false}, {MODE_CTS, "!c", true}, {MODE_ENG, "!c", false}, {MODE_NONE, "c", false},
        {MODE_NONE, "ceo", false}, {MODE_OPEN, "o", true}, {MODE_NONE, "xyz", true},
    };
    for (const row& r : rows) {
        globals_free();
        globals_init();
        driver.operating_mode = r.mode;
        write("m.cfg", std::string("motd:") + r.spec + ":line:\n");
        read_config(file("m.cfg"));
        EXPECT_EQ(q_count(driver_list("motd")), r.applies ? 1 : 0) << "mode " << r.mode << " spec " << r.spec;
    }
}

TEST_F(ConfigTest, ModeLineChangesTheFilesMode)
{
    // The file starts in mode c: "for e" is left out. The later mode::e line does not raise the
    // mode, so "still c" is still taken. The file has no integrity line, so no mode is committed.
    write("m.cfg", "mode::c:\nmotd:e:for e:\nmotd:c:for c:\nmode::e:\nmotd:c:still c:\n");
    read_config(file("m.cfg"));
    EXPECT_EQ(list("motd"), (arg_array{"for c", "still c"})) << "a mode only ever decreases";
    EXPECT_EQ(driver.operating_mode, MODE_NONE) << "an invalid file commits no mode";
}

TEST_F(ConfigTest, OptionLettersFollowTheSwitchTable)
{
    struct row {
        const char* number;
        bool switch_given;
        const char* spec;
        bool applies;
    };
    // Each row binds letter v to switch -f with the given number, optionally enters -f into the
    // switch table, and expects the motd line with that spec to be added or left out. For example,
    // number -2 with -f given leaves out a "!v" line.
    const row rows[] = {
        {"", true, "v", true},     {"", false, "v", false},    {"", true, "!v", true},
        {"", false, "!v", true},   {"-2", true, "!v", false},  {"-2", false, "!v", true},
        {"2", false, "v", true},   {"1", false, "v", true},    {"", false, "cv", false},
    };
    for (const row& r : rows) {
        globals_free();
        globals_init();
        driver.operating_mode = MODE_CTS;
        if (r.switch_given)
            h_insert(driver.switch_table, "-f", "");
        write("o.cfg", std::string("option::v:-f:") + r.number + ":\nmotd:" + r.spec + ":line:\n");
        read_config(file("o.cfg"));
        EXPECT_EQ(q_count(driver_list("motd")), r.applies ? 1 : 0)
            << "number '" << r.number << "' switch " << r.switch_given << " spec " << r.spec;
    }
}

TEST_F(ConfigTest, OptionNumberLastsForOneFile)
{
    h_insert(driver.switch_table, "-f", "");
    write("inc.cfg", "motd:!v:in include:\n");
    // In o.cfg, number -2 leaves out the "!v" line while -f is given. The included file starts
    // from number 0, so its "!v" line is taken.
    write("o.cfg", "option::v:-f:-2:\nmotd:!v:punted here:\ninclude::" + file("inc.cfg") + ":\n");
    read_config(file("o.cfg"));
    EXPECT_EQ(list("motd"), (arg_array{"in include"})) << "the included file starts with option numbers 0";
}

TEST_F(ConfigTest, KeysFileTheirValues)
{
    // BASE is used by several keys below to show which values are expanded and which are kept raw.
    var_set("BASE", escape("/opt/my tools").c_str());
    write("k.cfg",
          "architecture::x64:\n"
          "stats.url::http&c//$(BASE)/s:\n"
          "stats.file::stats.dat:\n"
          "network.timeout::0x1e:\n"
          "network.cafile::$(BASE)/ca.pem:\n"
          "invocations:12:\n"
          "invocations.unreported:-3:\n"
          "update.lastcheck:400000:\n"
          "cache.default::1:\n"
          "stats.enable::1:\n"
          "stats.enable::0:\n"
          "debug.enable::0:\n"
          "dircheck::$(BASE)\\check.pl -q:sub.cfg:1:Looking at $(BASE):\n"
          "interpreter::.pl:perl:\n"
          "interpreter::.pl:perl -w:\n"
          "pagewidth::100:\n"
          "embedded_perl::1:\n"
          "freshdays::$(BASE):\n"
          "lockfile::$(BASE)/lock:\n"
          "updater.enable::1:\n"
          "directory::$(BASE)\\out:\n"
          "script::$(BASE)\\s.pl:\n"
          "combine:::text:a b:\n"
          "savedir::$(BASE)\\save:\n"
          "nosuchkey::ignored:\n"
          "::empty key:\n");
    config_record rec = read_config(file("k.cfg"));
    EXPECT_EQ(rec.architecture, "x64");
    EXPECT_EQ(rec.stats_url, "http:///opt/my tools/s") << "a value of stats.url is expanded";
    EXPECT_EQ(rec.stats_file, "stats.dat");
    // The hex value 0x1e is parsed as 30.
    EXPECT_EQ(rec.timeout, 30);
    EXPECT_EQ(download::ca_file(), "/opt/my tools/ca.pem");
    EXPECT_EQ(rec.invocations, 12);
    EXPECT_EQ(rec.unreported, -3);
    EXPECT_EQ(rec.lastcheck, 400000);
    EXPECT_EQ(rec.flags, CONFIG_CACHE_DEFAULT | CONFIG_DEBUG_ENABLE) << "stats.enable 0 clears; debug.enable 0 sets";
    ASSERT_EQ(driver.dircheck.size(), 1u);
    EXPECT_EQ(driver.dircheck.front().command, "$(BASE)/check.pl -q") << "the command is not expanded";
    EXPECT_EQ(driver.dircheck.front().subconfig, "sub.cfg");
    EXPECT_EQ(driver.dircheck.front().cont, 1);
    EXPECT_EQ(driver.dircheck.front().message, "Looking at $(BASE)");
    EXPECT_EQ(interpreter_lookup("/t/x.pl"), "perl -w") << "a later interpreter line is found first";
    EXPECT_EQ(driver.page_width, 100);
    EXPECT_EQ(driver.embedded_perl, 1);
    EXPECT_EQ(var_get("FRESHDAYS"), "$(BASE)") << "freshdays is taken raw";
    EXPECT_EQ(var_get("LOCKFILE"), "/opt/my tools/lock");
    EXPECT_TRUE(driver.run_flags & RUN_UPDATER_ENABLE);
    EXPECT_EQ(list("directory"), (arg_array{"/opt/my tools/out"}));
    EXPECT_EQ(list("script"), (arg_array{"$(BASE)/s.pl"}));
    EXPECT_EQ(list("combine"), (arg_array{"combine:::text:a b:"}));
    ASSERT_NE(setting("savedir"), nullptr);
    EXPECT_EQ(*setting("savedir"), "/opt/my tools/save") << "savedir replaces at once";
}

TEST_F(ConfigTest, IncludedFileAddsListsButCommitsOnlyItself)
{
    write("inc.cfg", "motd::from include:\nvedrix.name::Included:\narchitecture::arm:\n");
    std::vector<std::string> lines = valid_lines;
    // Both include lines come before write_config hashes the lines, so they are covered by the
    // digest. The include of a missing file does not make the main file invalid.
    lines.push_back("include::" + file("inc.cfg") + ":");
    lines.push_back("include::" + file("absent.cfg") + ":");
    config_record rec = read_config(write_config("main.cfg", lines));
    EXPECT_EQ(rec.flags & CONFIG_VALID, CONFIG_VALID) << "the include line is part of the digest";
    EXPECT_EQ(list("motd"), (arg_array{"welcome", "from include"}));
    EXPECT_EQ(*setting("vedrix.name"), "Hessel Two") << "the included file is not valid";
    EXPECT_EQ(rec.architecture, std::nullopt) << "the included file's record is dropped";
}

TEST_F(ConfigTest, IncludeCycleIsRefused)
{
    write("a.cfg", "motd::a:\ninclude::" + file("b.cfg") + ":\n");
    write("b.cfg", "motd::b:\ninclude::" + file("a.cfg") + ":\n");
    // a.cfg includes b.cfg, which includes a.cfg again. That second include is refused with one
    // error line, after both motd lines have been added.
    std::string out = stdout_of([&] { read_config(file("a.cfg")); });
    EXPECT_EQ(list("motd"), (arg_array{"a", "b"}));
    EXPECT_EQ(out, "ERROR: Include of '" + file("a.cfg") + "' refused: the file is already being read.\n");
}

TEST_F(ConfigTest, IncludeNestingIsBounded)
{
    // There are more files in the chain than the depth limit. The expected output shows n0 through
    // n16 being read, so the include of n17 is the one refused.
    const int files = 20;
    for (int i = 0; i < files; ++i)
        write("n" + std::to_string(i) + ".cfg",
              "motd::" + std::to_string(i) + ":\ninclude::" + file("n" + std::to_string(i + 1) + ".cfg") + ":\n");
    std::string out = stdout_of([&] { read_config(file("n0.cfg")); });
    EXPECT_EQ(q_count(driver_list("motd")), 1 + MAX_INCLUDE_DEPTH);
    EXPECT_EQ(out, "ERROR: Include of '" + file("n17.cfg") + "' refused: includes nested deeper than 16.\n");
}

TEST_F(ConfigTest, AccessCodeDigestStaysOutOfDebugOutput)
{
    // Under the preset mode, which has the letter '?', both lines are left out with a debug
    // message. The test checks that the auth.key value appears only as "(hidden)" while an
    // ordinary line is shown in full.
    driver.verbosity = 5;
    write("a.cfg", "auth.key:c:0123456789abcdef0123456789abcdef:\nmotd:c:shown line:\n");
    std::string out = stdout_of([&] { read_config(file("a.cfg")); });
    EXPECT_EQ(out.find("0123456789abcdef"), std::string::npos) << out;
    EXPECT_NE(out.find("DEBUG: Punting 'auth.key:c:(hidden)' for mode '?', spec 'c'"), std::string::npos) << out;
    EXPECT_NE(out.find("DEBUG: Punting 'motd:c:shown line:' for mode '?', spec 'c'"), std::string::npos) << out;
}

TEST_F(ConfigTest, ModeLettersAndNumbers)
{
    EXPECT_EQ(mode_letter(MODE_ENG), 'e');
    EXPECT_EQ(mode_letter(MODE_CTS), 'c');
    EXPECT_EQ(mode_letter(MODE_OPEN), 'o');
    EXPECT_EQ(mode_letter(MODE_NONE), '?');
    EXPECT_EQ(mode_letter(0), '?');
    EXPECT_EQ(mode_number('e'), 3);
    EXPECT_EQ(mode_number('c'), 2);
    EXPECT_EQ(mode_number('o'), 1);
    // Only lowercase letters are checked as mapping to modes; the uppercase 'E' is expected to
    // give 4.
    EXPECT_EQ(mode_number('E'), 4);
}

TEST_F(ConfigTest, InterpreterLookupMatchesTheEndOfThePath)
{
    interpreter_add(".jar", "java -jar");
    interpreter_add("long-suffix.pl", "never");
    EXPECT_EQ(interpreter_lookup("viewer.jar"), "java -jar");
    // Matching is case-sensitive and against the end of the path; a suffix longer than the path
    // never matches, and a null path gives "".
    EXPECT_EQ(interpreter_lookup("x.pl"), "") << "a suffix longer than the path does not match";
    EXPECT_EQ(interpreter_lookup("viewer.JAR"), "");
    EXPECT_EQ(interpreter_lookup(nullptr), "");
}

TEST_F(ConfigTest, FixedPatterns)
{
    regmatch_t m[3];
    EXPECT_EQ(regexec(&rename_pattern(), "Vedrix_summary.txt", 3, m, 0), 0);
    // "Vedrix_" is 7 characters long, so the second group starts at offset 7. A name with a
    // directory part does not match.
    EXPECT_EQ(m[2].rm_so, 7);
    EXPECT_NE(regexec(&rename_pattern(), "dir/Vedrix_x", 3, m, 0), 0);
    EXPECT_EQ(regexec(&quoted_arg_pattern(), "'$(NAME)'", 2, m, 0), 0);
    // The quoted-argument pattern needs the closing quote.
    EXPECT_NE(regexec(&quoted_arg_pattern(), "'half", 2, m, 0), 0);
}

}  // namespace
