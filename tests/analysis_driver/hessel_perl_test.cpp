// Tools run by hessel: Perl scripts in the embedded interpreter and child processes, their
// exit statuses, the revisions listing, and what one embedded script leaves to the next.
#include "hessel_fixture.h"

#include "analysis_driver/text.h"

#include <csignal>

namespace hessel_perl_test {
namespace {

const std::string rule79(79, '*');
const std::string header79 =
    "Hessel" + std::string(27, ' ') + "REV: v4.1.4" + std::string(14, ' ') + "BUILD DATE 2024-03-01";

class PerlTest : public HesselTest {
protected:
    void SetUp() override
    {
        HesselTest::SetUp();
        write(tools("three.pl"), "exit 3;\n");
        write_script("three.sh", "#!/bin/sh\nexit 3\n");
        write(tools("answer.pl"), "print \"answer.pl 1.0\\n\";\nEND { print \"answer.pl ends\\n\" }\nexit 0;\n");
        write_script("answer.sh", "#!/bin/sh\necho answer.sh 2.0\n");
        write(tools("broken.pl"), "print \"never\\n\"\nsub {\n");
    }
    std::vector<std::string> scripts() const
    {
        return {"script::three:", "script::answer.pl:", "script::three.sh:", "script::broken:", "script::answer.sh:"};
    }
};

TEST_F(PerlTest, RevisionsCountTheScriptsThatExitWithZero)
{
    write_main_config(scripts());
    hessel_result r = run_standard({"-r"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, header79 + "\n" + rule79 + "\n\n" + "answer.pl 1.0\nanswer.pl ends\nanswer.sh 2.0\n\n" + rule79 +
                         "\nNumber of scripts bundled in Hessel: 2\n");
    EXPECT_NE(r.err.find("syntax error"), std::string::npos) << r.err;
    EXPECT_FALSE(exists(logs("hessel.lock")));
}

// The status of an embedded script and of a child process, both 3, reach the driver; with
// embedded_perl 0 the script runs under perl as a child.
TEST_F(PerlTest, ExitStatusOfEmbeddedAndChildScripts)
{
    struct row {
        const char* embedded;
        std::vector<std::string> expected;
    };
    const row rows[] = {
        {"1",
         {"DEBUG: [my_system] Invoking embedded perl for '" + tools("three.pl") + "'\n",
          "DEBUG: [get_script_version] Subsidiary script: 'three' returned 3\n",
          "DEBUG: [debug_argv] running: '" + tools("three.sh") + "' \n", "DEBUG: [my_system] after spawn, st is 3\n",
          "DEBUG: [get_script_version] Subsidiary script: 'three.sh' returned 3\n",
          "DEBUG: [get_script_version] Subsidiary script: 'broken' returned 255\n"}},
        {"0",
         {"DEBUG: [debug_argv] running: 'perl' '" + tools("three.pl") + "' \n", "DEBUG: [my_system] after spawn, st is 3\n",
          "DEBUG: [get_script_version] Subsidiary script: 'three' returned 3\n",
          "DEBUG: [get_script_version] Subsidiary script: 'three.sh' returned 3\n"}},
    };
    for (const row& w : rows) {
        std::vector<std::string> lines = scripts();
        lines.push_back(std::string("embedded_perl::") + w.embedded + ":");
        write_main_config(lines);
        hessel_result r = run_standard({"-r", "-d", "-dZ"});
        EXPECT_EQ(r.status, 0);
        for (const std::string& line : w.expected)
            EXPECT_NE(r.out.find(line), std::string::npos) << "embedded " << w.embedded << ": " << line << r.out;
        EXPECT_NE(r.out.find("Number of scripts bundled in Hessel: 2\n"), std::string::npos) << r.out;
    }
}

TEST_F(PerlTest, ExtensionsAndPerlpakModulesLoadInTheEmbeddedInterpreter)
{
    write(tools("perlpak/Fixture.pm"), "package Fixture;\nsub greet { \"hello from perlpak\" }\n1;\n");
    write(tools("posix.pl"),
          "use POSIX qw(floor strftime);\nuse Fixture;\n"
          "print floor(7.9), \" \", strftime(\"%Y\", gmtime(0)), \" \", Fixture::greet(), \"\\n\";\n");
    write_main_config({"perform:::posix.pl:posix.txt:"});
    hessel_result r = run_standard();
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(read(logs("posix.txt")), "7 1970 hello from perlpak\n");
}

// A script that changes globals, the environment, signal dispositions and the working
// directory leaves none of it to the next script.
TEST_F(PerlTest, ScriptsInARowShareNothing)
{
    write(tools("probe.pl"),
          "use Cwd;\n"
          "print 'shared=', (defined $main::shared ? $main::shared : 'undef'), \"\\n\";\n"
          "print 'leak=', ($ENV{HESSEL_LEAK} // 'unset'), \"\\n\";\n"
          "print \"toolpath=$ENV{VEDRIX_TOOLPATH}\\n\";\n"
          "open my $s, '<', '/proc/self/status' or die;\n"
          "my %st = map { /^(\\w+):\\s*(\\S+)/ ? ($1, $2) : () } <$s>;\n"
          "print \"caught=$st{SigCgt} ignored=$st{SigIgn}\\n\";\n"
          "print 'cwd=', getcwd(), \"\\n\";\n");
    write(tools("change.pl"),
          "$main::shared = 'from change';\n"
          "$ENV{HESSEL_LEAK} = 'leaked';\n"
          "$ENV{VEDRIX_TOOLPATH} = '/elsewhere';\n"
          "$SIG{USR1} = sub { print \"caught\\n\" };\n"
          "$SIG{PIPE} = 'IGNORE';\n"
          "chdir '/' or die;\n"
          "system(\"$ENV{PERL5LIB}/../leak.sh\") == 0 or die;\n");
    write_script("leak.sh", "#!/bin/sh\necho \"leak=${HESSEL_LEAK:-unset}\"\ngrep SigIgn /proc/$$/status\n");
    write_main_config({"perform:::probe.pl:before.txt:", "perform:::change.pl:change.txt:",
                       "perform:::probe.pl:after.txt:", "perform:::leak.sh:child.txt:"});
    hessel_result r = run_standard();
    EXPECT_EQ(r.status, 0) << r.out;
    // The script's own child process sees its environment; the next tool does not.
    std::vector<std::string> own = hessel::split(read(logs("change.txt")), '\n', 2);
    std::vector<std::string> next = hessel::split(read(logs("child.txt")), '\n', 2);
    EXPECT_EQ(own[0], "leak=leaked");
    EXPECT_EQ(next[0], "leak=unset");
    // The interpreter ignores SIGFPE in the driver; a tool starts with it at its default.
    unsigned long long ignored = std::stoull(next[1].substr(next[1].find('\t') + 1), nullptr, 16);
    EXPECT_EQ(ignored & (1ull << (SIGFPE - 1)), 0u) << next[1];
    std::string before = read(logs("before.txt"));
    EXPECT_EQ(read(logs("after.txt")), before);
    EXPECT_EQ(hessel::split(before, '\n', 4)[0], "shared=undef");
    EXPECT_EQ(hessel::split(before, '\n', 4)[1], "leak=unset");
    EXPECT_EQ(hessel::split(before, '\n', 4)[2], "toolpath=" + tools());
    EXPECT_NE(before.find("cwd=" + logs() + "\n"), std::string::npos) << before;
}

// A process an embedded script forks ends with the script instead of running the
// driver's remaining steps a second time.
TEST_F(PerlTest, ForkedScriptProcessEndsWithTheScript)
{
    write(tools("forks.pl"), "my $pid = fork();\ndie unless defined $pid;\nif ($pid == 0) { exit 0 }\nwaitpid($pid, 0);\n");
    write_script("count.sh", "#!/bin/sh\necho step >> steps.txt\n");
    write_main_config({"perform:::forks.pl:", "perform:::count.sh:"});
    hessel_result r = run_standard();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read(logs("steps.txt")), "step\n");
}

}  // namespace
}  // namespace hessel_perl_test
