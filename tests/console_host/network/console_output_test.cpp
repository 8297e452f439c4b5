// What a console writes reaches its output whole and in order by the time it shows the next
// prompt, in the local role and in an observer of a console server, while its input stays open;
// and Ctrl-Break writes what a running command printed before it ends the console.
#include "net_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

namespace {

using nettest::Process;
using nettest::Roles;

struct Role {
    const char* title;
    bool observer;
};

void PrintTo(const Role& c, std::ostream* os) { *os << c.title; }

class ConsoleOutput : public Roles, public ::testing::WithParamInterface<Role> {
protected:
    std::vector<std::string> roleArgs() const
    {
        if (GetParam().observer) return observerArgs();
        return {"-i", "l"};
    }
};

// The text up to and including the prompt that begins the line at index `prompt` (0: the
// first); empty when the text has fewer prompts.
std::string throughPrompt(const std::string& text, int prompt)
{
    const std::string kPrompt = "> ";
    std::size_t line = 0;
    for (;;) {
        if (text.compare(line, kPrompt.size(), kPrompt) == 0 && prompt-- == 0)
            return text.substr(0, line + kPrompt.size());
        std::size_t end = text.find('\n', line);
        if (end == std::string::npos) return {};
        line = end + 1;
    }
}

// Commands of some length each (the extension's whole help is longer than a write buffer of
// standard output), one of them written by the host itself.
const std::vector<std::string> kCommands = {
    std::string("!load ") + BRENDL_T64 + "\n",
    "!help\n",
    "dd VERIDADOR!Monitor_Yields L2\n",
    "!nosuchcommand\n",
    "db 0x10000000 L20\n",
};

TEST_P(ConsoleOutput, ACommandsWholeOutputIsThereBeforeTheNextPrompt)
{
    std::unique_ptr<Process> server;
    std::string all;
    for (const std::string& c : kCommands) all += c;

    // The same commands with the input at its end at once: what the console writes in all.
    if (GetParam().observer) server = startServer(2);
    hosttest::Outcome whole = run(roleArgs(), all + "q\n");
    ASSERT_EQ(whole.status, 0) << whole.out;
    const std::string expected = nettest::normalised(whole.out);
    ASSERT_NE(expected.find("!what <pointer>\n  Convert address to nearest identifier\n"), std::string::npos)
        << expected;
    ASSERT_NE(expected.find("1234ABCD 0000002A"), std::string::npos) << expected;
    ASSERT_NE(throughPrompt(expected, static_cast<int>(kCommands.size())), "") << expected;

    // One command at a time, the next only once the prompt after the last one shows: each time
    // the output so far is the same text up to that prompt.
    std::vector<std::string> argv{TRELVO_PROGRAM};
    for (const std::string& a : roleArgs()) argv.push_back(a);
    Process console(TRELVO_PROGRAM, argv, env, dir.path(), true);
    for (std::size_t i = 0; i <= kCommands.size(); ++i) {
        SCOPED_TRACE(i == 0 ? std::string("the first prompt") : "after " + kCommands[i - 1]);
        const std::string want = throughPrompt(expected, static_cast<int>(i));
        std::string seen;
        EXPECT_TRUE(nettest::waitFor([&] {
            seen = nettest::normalised(console.out());
            return seen.size() >= want.size();
        })) << seen;
        EXPECT_EQ(seen, want);
        if (i < kCommands.size()) console.write(kCommands[i]);
    }
    console.write("q\n");
    console.closeInput();
    EXPECT_EQ(console.wait(), 0);
    EXPECT_EQ(nettest::normalised(console.out()), expected);
    if (server) {
        EXPECT_EQ(server->wait(), 0) << server->out();
    }
}

// The command prints a line and waits without calling back, so the line stays held (standard
// output is a file here); Ctrl-Break ends the console by its default action, the line written.
TEST_F(Roles, CtrlBreakWritesTheHeldOutputBeforeTheConsoleEnds)
{
    std::vector<std::string> argv{TRELVO_PROGRAM, "-i", "l"};
    Process console(TRELVO_PROGRAM, argv, env, dir.path(), true);
    console.write(std::string("!load ") + TEST_EXTENSION + "\n!holdoutput now\n");
    ASSERT_TRUE(nettest::waitFor([&] { return console.err().find("holdoutput waits\n") != std::string::npos; }))
        << console.err();
    console.signal(SIGQUIT);
    EXPECT_EQ(console.wait(), -1);
    EXPECT_EQ(console.endSignal(), SIGQUIT);
    const std::string out = console.out();
    const std::string held = "held by the host [now]\n";
    ASSERT_GE(out.size(), held.size()) << out;
    EXPECT_EQ(out.substr(out.size() - held.size()), held) << out;
}

INSTANTIATE_TEST_SUITE_P(Roles, ConsoleOutput,
                         ::testing::Values(Role{"local", false}, Role{"observer", true}),
                         [](const ::testing::TestParamInfo<Role>& info) { return info.param.title; });

}  // namespace
