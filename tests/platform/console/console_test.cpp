/*
 * Checks how the console control layer maps POSIX signals: a raised SIGINT reaches the installed
 * handler as CTRL_C_EVENT, and SIGQUIT arrives as the break event. A handler that returns false,
 * or no handler at all, leaves the signal's default action. The fixture installs takeCtrlCOnly
 * before each test.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

volatile int seenCtrlC = 0;
volatile int seenBreak = 0;

// Claims only CTRL_C_EVENT; any other event is counted and answered false so its default action
// runs.
bool takeCtrlCOnly(console::ControlEvent event)
{
    if (event == console::CTRL_C_EVENT) {
        seenCtrlC = seenCtrlC + 1;
        return true;
    }
    seenBreak = seenBreak + 1;
    return false;
}

class ConsoleControl : public ::testing::Test {
protected:
    void SetUp() override
    {
        seenCtrlC = 0;
        seenBreak = 0;
        ASSERT_TRUE(console::setControlHandler(takeCtrlCOnly));
    }
    void TearDown() override { console::setControlHandler(nullptr); }
};

TEST_F(ConsoleControl, InterruptIsCtrlCAndTheProcessGoesOn)
{
    std::raise(SIGINT);
    std::raise(SIGINT);
    EXPECT_EQ(seenCtrlC, 2);
    EXPECT_EQ(seenBreak, 0);
}

TEST_F(ConsoleControl, QuitIsCtrlBreakAndEndsTheProcessWhenNotHandled)
{
    // The threadsafe style re-runs the test in the child, SetUp included, so the handler is in
    // place there when the signal is raised.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::raise(SIGQUIT), ::testing::KilledBySignal(SIGQUIT), "");
}

TEST_F(ConsoleControl, RemovedHandlerLeavesTheDefaultAction)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    console::setControlHandler(nullptr);
    EXPECT_EXIT(std::raise(SIGINT), ::testing::KilledBySignal(SIGINT), "");
}

}  // namespace
