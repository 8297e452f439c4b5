// The service's event-log entries, and the diagnostics that go there in the queue role.
#include "devices.h"
#include "diagnostics.h"
#include "queue_mode.h"
#include "service.h"
#include "startup.h"

#include "eventlog/eventlog.h"
#include "registry/registry.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

namespace {

// Every event-log entry is collected in entries through the sink. TearDown removes the sink and
// resets the cons_p and invokeType globals the tests set, so later tests start in the default
// role.
class EventLog : public ::testing::Test {
protected:
    void SetUp() override
    {
        eventlog::setSink([this](const eventlog::Entry& e) { entries.push_back(e); });
    }
    void TearDown() override
    {
        eventlog::setSink({});
        trelvo::cons_p = nullptr;
        trelvo::invokeType = 0;
    }
    std::vector<eventlog::Entry> entries;
};

TEST_F(EventLog, MessagesAndCommandsHaveTheirOwnEntries)
{
    // Each call yields exactly one entry, in call order. The message gets a source prefix as its
    // first string and a data block. The command entry has only its text, no data, and the type
    // passed in.
    trelvo::AddToMessageLog("StartServiceCtrlDispatcher failed.");
    EXPECT_TRUE(trelvo::logCommandEvent(trelvo::kEventWarning, ".write_enable"));
    ASSERT_EQ(entries.size(), 2u);

    const eventlog::Entry& message = entries[0];
    EXPECT_EQ(message.source, "trelvoService");
    EXPECT_EQ(message.type, eventlog::kInformation);
    EXPECT_EQ(message.category, 1234);
    EXPECT_EQ(message.eventId, 0x60000002u);
    EXPECT_EQ(message.strings, (std::vector<std::string>{"trelvoService log: ", "StartServiceCtrlDispatcher failed."}));
    EXPECT_EQ(message.data, (std::vector<std::uint8_t>{0x71, 0x21, 0x40, 0x00}));

    const eventlog::Entry& command = entries[1];
    EXPECT_EQ(command.source, "trelvoService");
    EXPECT_EQ(command.type, eventlog::kWarning);
    EXPECT_EQ(command.category, 1234);
    EXPECT_EQ(command.eventId, 0x60000001u);
    EXPECT_EQ(command.strings, (std::vector<std::string>{".write_enable"}));
    EXPECT_TRUE(command.data.empty());
}

TEST_F(EventLog, QueueAndServiceDiagnosticsGoThere)
{
    // letter becomes invokeType and row indexes cons_intf. 'q' and 's' send the text to the event
    // log instead of standard output. 'S' shares row 2 with 's' but still prints, so the letter
    // decides the route.
    const struct {
        char letter;
        int row;
        bool logged;
    } roles[] = {{'q', 3, true}, {'s', 2, true}, {'S', 2, false}, {'l', 0, false}};
    for (const auto& r : roles) {
        entries.clear();
        trelvo::invokeType = r.letter;
        trelvo::cons_p = &trelvo::cons_intf[r.row];
        // Standard output is captured to check that logged text is not also printed.
        testing::internal::CaptureStdout();
        trelvo::jtPrintf(0, "Waiting for signal from the Governor to take jtrace dump.\n");
        std::string out = testing::internal::GetCapturedStdout();
        if (r.logged) {
            ASSERT_EQ(entries.size(), 1u) << r.letter;
            EXPECT_EQ(entries[0].strings.back(), "Waiting for signal from the Governor to take jtrace dump.\n");
            EXPECT_EQ(out, "");
        } else {
            EXPECT_TRUE(entries.empty()) << r.letter;
            EXPECT_EQ(out, "Waiting for signal from the Governor to take jtrace dump.\n");
        }
    }
}

TEST_F(EventLog, MissingDumpSettingsFallBackWithAMessage)
{
    std::string folder = std::filesystem::temp_directory_path() / ("event-log-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // The registry file in the fresh folder has no values yet, so both reads fail. The globals
    // start at 7 to show the fallbacks 0 and 8 overwrite them.
    registry::setPath(folder + "/registry.ini");
    trelvo::invokeType = 'q';
    trelvo::cons_p = &trelvo::cons_intf[3];
    trelvo::jtDumpAtShutdown = 7;
    trelvo::jtDumpFileCount = 7;
    trelvo::readDumpSettings();
    EXPECT_EQ(trelvo::jtDumpAtShutdown, 0);
    EXPECT_EQ(trelvo::jtDumpFileCount, 8);
    ASSERT_EQ(entries.size(), 2u);
    // rfind(prefix, 0) == 0 tests only the prefix, so what follows the tab is left unchecked.
    EXPECT_EQ(entries[0].strings.back().rfind("JtDump -- Error reading JtDumpAtShutdown from the registry. Defaulting "
                                              "to No Dump at shutdown.\n\t",
                                              0),
              0u);
    EXPECT_EQ(entries[1].strings.back().rfind("JtDump -- Error reading JtDumpFileCount from the registry. Defaulting "
                                              "to 8\n\t",
                                              0),
              0u);

    entries.clear();
    ASSERT_EQ(registry::writeValue("SOFTWARE\\Zentha\\Tessan\\trelvo", "JtDumpAtShutdown", "1"), 0);
    ASSERT_EQ(registry::writeValue("SOFTWARE\\Zentha\\Tessan\\trelvo", "JtDumpFileCount", "40"), 0);
    // Once both values exist, the read takes them as stored, 40 included, and logs nothing.
    trelvo::readDumpSettings();
    EXPECT_EQ(trelvo::jtDumpAtShutdown, 1);
    EXPECT_EQ(trelvo::jtDumpFileCount, 40);
    EXPECT_TRUE(entries.empty());
    // The path is cleared before the folder is deleted, so later tests don't reach the removed
    // file.
    registry::setPath("");
    std::filesystem::remove_all(folder);
}

TEST(ErrorText, SystemTextWithItsNumberOrNothing)
{
    char buffer[64];
    errno = ENOENT;
    // errno is set again before each call, so each call formats ENOENT whatever the previous call
    // left behind.
    EXPECT_STREQ(trelvo::GetLastErrorText(buffer, sizeof buffer), "No such file or directory (0x2)");
    errno = ENOENT;
    // The text needs 14 characters more than itself.
    EXPECT_STREQ(trelvo::GetLastErrorText(buffer, 25 + 13), "");
    errno = ENOENT;
    EXPECT_STREQ(trelvo::GetLastErrorText(buffer, 25 + 14), "No such file or directory (0x2)");
}

}  // namespace
