// Queue mode in a private dumps folder: started, told by events (through "-d" of another
// instance), writing its dumps and keeping the newest.
#include "net_support.h"

#include "events/events.h"
#include "regex_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>

namespace {

using nettest::Process;
using nettest::Roles;

namespace fs = std::filesystem;

// The search resumes one character after each match, so overlapping matches count: "aa" in "aaa"
// gives 2.
std::size_t count(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Two-digit fields give a fixed-width YYMMDD-HHMMSS, so these stamps compare as strings in time
// order. For example, tm_year 124 gives (124 + 1900) % 1000 = 24.
std::string utcStamp(std::time_t t)
{
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[32];
    std::snprintf(text, sizeof text, "%02d%02d%02d-%02d%02d%02d", (utc.tm_year + 1900) % 1000, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

class Queue : public Roles {
protected:
    void SetUp() override
    {
        // Roles::SetUp must run first because it makes dir and env. The dumps folder is created
        // because env points the program there.
        Roles::SetUp();
        fs::create_directory(dir.file("dumps"));
        // The test's own events library is pointed at the same folder that env gives the program,
        // so both see the same events.
        events::setDirectory(dir.file("events"));
        // The dump command file lives beside the program.
        program = dir.file("trelvo");
        fs::create_symlink(TRELVO_PROGRAM, program);
        dir.write("_jtdump.ini", std::string("!load ") + BRENDL_T64 + "\n!dphysical 0x1000 8 4\n");
    }
    // Clears the events folder so later tests do not use this test's folder.
    void TearDown() override { events::setDirectory(""); }

    // Started and waiting for its first signal.
    std::unique_ptr<Process> start()
    {
        int error = 0;
        // The event exists before the program starts, so a set made early is not missed.
        // waitForAny returns 0 once it is set within 60 s.
        auto started = events::Event::createOrOpen("TessanS_jtdump", &error);
        EXPECT_TRUE(started) << error;
        auto queue = std::make_unique<Process>(program, std::vector<std::string>{program, "-q"}, env, dir.path());
        EXPECT_EQ(events::waitForAny({started.get()}, 60000, nullptr), 0) << queue->out();
        // The status log must also show the first wait for a signal before the test goes on.
        EXPECT_TRUE(waitingFor(1)) << statusLog();
        return queue;
    }
    void signal(const char* letter)
    {
        // Another instance run with "-d" sets the event; its exact reply confirms the event was
        // opened.
        hosttest::Outcome r = run({"-d", letter});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "Setting the Event succeeded.\n Exiting...\n");
    }
    bool waitingFor(std::size_t times)
    {
        // Each pass of the queue's loop adds one "Waiting for signal..." line, so waitingFor(2)
        // marks the end of the first dump.
        return nettest::waitFor([&] { return count(statusLog(), "Waiting for signal...\n") >= times; });
    }
    std::string statusLog() { return hosttest::slurp(dir.file("dumps/jtdump_log.txt")); }
    std::vector<std::string> dumps()
    {
        std::vector<std::string> names;
        // The status log is left out and the names are sorted, so tests can compare lists and
        // positions.
        for (const auto& e : fs::directory_iterator(dir.file("dumps")))
            if (e.path().filename() != "jtdump_log.txt") names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string expectedDump()
    {
        // The expected dump after normalised: CRLF line ends, the absolute ini path, and the
        // console's echoed commands and output.
        return ".source " + dir.path() + "/_jtdump.ini\r\n"
               "> !load " BRENDL_T64 "\r\n"
               "brendl (free) <built>\r\n"
               "> !dphysical 0x1000 8 4\r\n"
               "\r\n"
               "0x00001000: 0xA3A2A1A0  0xA7A6A5A4  > ";
    }
    std::string program;
};

const char kQuietConsole[] = "*** Trelvo for 64-bit targets.\n\nTrelvo -- Exiting...\n";

TEST_F(Queue, ATraceDumpEventWritesOneDumpNamedByItsTime)
{
    nettest::setRegistry(dir, {{"JtDumpAtShutdown", "1"}});
    auto queue = start();
    // before and after bracket the dump's creation. Fixed-width stamps let m[1] be checked against
    // them as strings.
    std::time_t before = std::time(nullptr);
    signal("t");
    ASSERT_TRUE(waitingFor(2)) << statusLog();
    std::time_t after = std::time(nullptr);

    std::vector<std::string> names = dumps();
    ASSERT_EQ(names.size(), 1u);
    testkit::RegexMatch m;
    ASSERT_TRUE(testkit::regexMatch(names[0], R"(jtdump-(\d{6}-\d{6})\.txt)", &m)) << names[0];
    EXPECT_GE(m[1], utcStamp(before));
    EXPECT_LE(m[1], utcStamp(after));
    EXPECT_EQ(nettest::normalised(hosttest::slurp(dir.file("dumps/" + names[0]))), expectedDump());

    // After a trace dump the terminate event ends queue mode at once, without a last dump.
    signal("s");
    EXPECT_EQ(queue->wait(), 0);
    EXPECT_EQ(queue->out(), kQuietConsole);
    // The dump list is unchanged, so no last dump was written at shutdown.
    EXPECT_EQ(dumps(), names);
    EXPECT_EQ(statusLog(), "Entering waiting for signal\n"
                           "Waiting for signal...\n"
                           "Returned from WaitFor....\n"
                           "Got out of Wait For...\n"
                           "Entering waiting for signal\n"
                           "Waiting for signal...\n"
                           "Returned from WaitFor....\n"
                           "Got out of Wait For...\n");
}

TEST_F(Queue, TerminateWithDumpAtShutdownWritesALastDump)
{
    nettest::setRegistry(dir, {{"JtDumpAtShutdown", "1"}});
    auto queue = start();
    signal("s");
    EXPECT_EQ(queue->wait(), 0);
    EXPECT_EQ(queue->out(), kQuietConsole);
    std::vector<std::string> names = dumps();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(nettest::normalised(hosttest::slurp(dir.file("dumps/" + names[0]))), expectedDump());
    // The events went with queue mode.
    EXPECT_EQ(run({"-d", "s"}).out, "Error in Opening trelvo Event Handle(TessanT_jtdump). \n Exiting...\n");
}

// Started through PATH under the name jtdump: the dump command file is the one beside the
// program, not one planted in the current folder.
TEST_F(Queue, StartedThroughPathItReadsTheDumpFileBesideItself)
{
    nettest::setRegistry(dir, {{"JtDumpAtShutdown", "1"}});
    fs::create_directory(dir.file("bin"));
    std::error_code linked;
    // A hard link can fail, for example across filesystems; a copy is used then.
    fs::create_hard_link(TRELVO_PROGRAM, dir.file("bin/jtdump"), linked);
    if (linked) fs::copy_file(TRELVO_PROGRAM, dir.file("bin/jtdump"));
    dir.write("bin/_jtdump.ini", "* the dump file beside the program\n");
    int error = 0;
    auto started = events::Event::createOrOpen("TessanS_jtdump", &error);
    ASSERT_TRUE(started) << error;
    // The program path is bin/jtdump but argv[0] is the bare name. The working folder still holds
    // SetUp's _jtdump.ini, and the expected dump must source bin/_jtdump.ini instead.
    Process queue(dir.file("bin/jtdump"), {"jtdump"}, env, dir.path());
    ASSERT_EQ(events::waitForAny({started.get()}, 60000, nullptr), 0) << queue.out();
    ASSERT_TRUE(waitingFor(1)) << statusLog();
    signal("s");
    EXPECT_EQ(queue.wait(), 0);
    std::vector<std::string> names = dumps();
    ASSERT_EQ(names.size(), 1u);
    std::string dump = hosttest::slurp(dir.file("dumps/" + names[0]));
    EXPECT_EQ(dump, ".source " + dir.file("bin/_jtdump.ini") + "\r\n> * the dump file beside the program\r\n> ");
}

TEST_F(Queue, TerminateWithoutDumpAtShutdownEndsAtOnce)
{
    // No JtDumpAtShutdown value is written here, and the terminate signal leaves the dumps folder
    // empty.
    auto queue = start();
    signal("s");
    EXPECT_EQ(queue->wait(), 0);
    EXPECT_TRUE(dumps().empty());
}

TEST_F(Queue, ACountOfThreeKeepsFive)
{
    // Of six old dump names, the two oldest lower-case ones must go. The upper-case name and
    // other.txt stay, so five dump names remain after the new one.
    nettest::setRegistry(dir, {{"JtDumpFileCount", "3"}});
    const std::vector<std::string> old = {"jtdump-200101-000001.txt", "jtdump-200101-000002.txt",
                                          "jtdump-200101-000003.txt", "jtdump-200101-000004.txt",
                                          "jtdump-200101-000005.txt", "JTDUMP-200101-000006.TXT"};
    for (const std::string& name : old) dir.write("dumps/" + name, "old");
    dir.write("dumps/other.txt", "not a dump");
    auto queue = start();
    signal("t");
    ASSERT_TRUE(waitingFor(2)) << statusLog();
    signal("s");
    EXPECT_EQ(queue->wait(), 0);

    std::vector<std::string> names = dumps();
    // PrintToString shows the whole list when the count differs.
    ASSERT_EQ(names.size(), 6u) << ::testing::PrintToString(names);
    // Sorted: the upper-case name first, then the other four kept and the new one.
    EXPECT_EQ(names[0], "JTDUMP-200101-000006.TXT");
    EXPECT_EQ(names[1], "jtdump-200101-000003.txt");
    EXPECT_EQ(names[2], "jtdump-200101-000004.txt");
    EXPECT_EQ(names[3], "jtdump-200101-000005.txt");
    EXPECT_TRUE(testkit::regexMatch(names[4], R"(jtdump-\d{6}-\d{6}\.txt)")) << names[4];
    EXPECT_EQ(names[5], "other.txt");
}

TEST_F(Queue, SignalsWithoutQueueModeAreReported)
{
    // Without a running queue, "-d" cannot open its event but still exits 0. "s" names the
    // TessanT_jtdump event and "t" names TessanT_tracedump.
    for (const char* letter : {"s", "t"}) {
        hosttest::Outcome r = run({"-d", letter});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, std::string("Error in Opening trelvo Event Handle(") +
                             (letter[0] == 's' ? "TessanT_jtdump" : "TessanT_tracedump") + "). \n Exiting...\n");
    }
}

}  // namespace
