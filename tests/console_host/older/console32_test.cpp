// The older build's console in-process: .write_enable in every role, and no command reported to
// the event log.
#include "older/older_build.h"

#include "callbacks.h"
#include "console_device.h"
#include "startup.h"

#include "eventlog/eventlog.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Feeds console lines to the older build's request handler and gathers everything the event log
// receives while the test runs.
class OlderConsole : public ::testing::Test {
protected:
    void SetUp() override
    {
        trelvo::setHostBuild(&trelvo::older::olderBuild());
        eventlog::setSink([this](const eventlog::Entry& e) { entries.push_back(e); });
    }
    void TearDown() override
    {
        // The sink captures this fixture, so it is cleared before the fixture is destroyed; the
        // role and gate are reset for the tests that follow.
        eventlog::setSink({});
        trelvo::setHostBuild(nullptr);
        trelvo::Jt_writeEnabled = false;
        trelvo::invokeType = 0;
    }
    void line(const char* text)
    {
        // The text is copied into a work-sized buffer (snprintf truncates longer text), and
        // maxReplyLen is set to its length; with no socket the handler must still return 1.
        char data[trelvo::kWorkBufLen];
        std::snprintf(data, sizeof data, "%s", text);
        trelvo::TcpMsgHeader header{};
        header.maxReplyLen = static_cast<std::uint32_t>(std::strlen(data));
        testing::internal::CaptureStdout();
        EXPECT_EQ(trelvo::processRcvdBufferConsole(nullptr, &header, data), 1) << text;
        output += testing::internal::GetCapturedStdout();
    }
    std::vector<eventlog::Entry> entries;
    std::string output;
};

TEST_F(OlderConsole, EveryRoleEnablesWritesAndNothingGoesToTheEventLog)
{
    // The gate is toggled in each role, and the write gate is cleared before every role, so each
    // role has to enable it by itself.
    for (char role : {'r', 's', 'l', 'q'}) {
        trelvo::invokeType = role;
        trelvo::Jt_writeEnabled = false;
        line(".write_enable");
        EXPECT_TRUE(trelvo::Jt_writeEnabled) << role;
        line("* a comment while writes are enabled");
        line(".write_disable");
        EXPECT_FALSE(trelvo::Jt_writeEnabled) << role;
    }
    // None of the commands, including the comment line, may write an entry or any console output.
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(output, "");
}

}  // namespace
