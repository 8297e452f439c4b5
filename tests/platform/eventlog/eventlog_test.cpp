/*
 * Checks four things about eventlog::report. It hands entries to an installed sink field for field
 * and refuses sources with no usable name. Each entry arrives whole under many concurrent callers.
 * Once the sink is cleared, entries go to the system log again. The fixture's sink appends to
 * received under a mutex, since report may run on several threads at once.
 */
#include "eventlog/eventlog.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <thread>

namespace {

class EventLog : public ::testing::Test {
protected:
    void SetUp() override
    {
        eventlog::setSink([this](const eventlog::Entry& e) {
            std::lock_guard<std::mutex> lock(mutex);
            received.push_back(e);
        });
    }
    // The sink captures this, so it is removed before the fixture is destroyed.
    void TearDown() override { eventlog::setSink({}); }
    std::mutex mutex;
    std::vector<eventlog::Entry> received;
};

TEST_F(EventLog, SinkReceivesEveryFieldUnchanged)
{
    eventlog::Entry e;
    e.source = "trelvoService";
    e.type = eventlog::kWarning;
    e.category = 1234;
    e.eventId = 0x60000002;
    // The trailing blank and the zero byte check that nothing is trimmed or cut at a NUL.
    e.strings = {"first ", "second"};
    e.data = {0x71, 0x21, 0x40, 0x00};
    ASSERT_TRUE(eventlog::report(e));
    ASSERT_EQ(received.size(), 1u);
    const eventlog::Entry& r = received[0];
    EXPECT_EQ(r.source, "trelvoService");
    EXPECT_EQ(r.type, eventlog::kWarning);
    EXPECT_EQ(r.category, 1234);
    EXPECT_EQ(r.eventId, 0x60000002u);
    EXPECT_EQ(r.strings, (std::vector<std::string>{"first ", "second"}));
    EXPECT_EQ(r.data, (std::vector<std::uint8_t>{0x71, 0x21, 0x40, 0x00}));
}

TEST_F(EventLog, SourcesTheSystemLogCannotNameAreRefused)
{
    // Empty, newline and tab sources must fail before the sink ever sees them.
    for (const char* source : {"", "trelvo\nService", "tab\there"}) {
        eventlog::Entry e;
        e.source = source;
        e.strings = {"text"};
        EXPECT_FALSE(eventlog::report(e)) << source;
    }
    EXPECT_TRUE(received.empty());
}

TEST_F(EventLog, EntriesOfManyThreadsAllArriveWhole)
{
    constexpr int kThreads = 8, kEach = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kEach; ++i) {
                eventlog::Entry e;
                e.source = "src";
                e.strings = {std::to_string(t), ":", std::to_string(i)};
                eventlog::report(e);
            }
        });
    for (std::thread& t : threads) t.join();
    // 8 threads of 200 entries make 1600. The per-thread counts then show that no entry was lost,
    // and each entry keeping 3 strings shows none was split or merged.
    ASSERT_EQ(received.size(), static_cast<std::size_t>(kThreads * kEach));
    std::map<std::string, int> perThread;
    for (const eventlog::Entry& e : received) {
        ASSERT_EQ(e.strings.size(), 3u);
        ++perThread[e.strings[0]];
    }
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(perThread[std::to_string(t)], kEach);
}

TEST_F(EventLog, RemovingTheSinkReturnsToTheSystemLog)
{
    eventlog::setSink({});
    eventlog::Entry e;
    e.source = "trelvo-test";
    e.strings = {"to the system log"};
    EXPECT_TRUE(eventlog::report(e));
    // Returning true while received stays empty shows the entry went past the cleared sink.
    EXPECT_TRUE(received.empty());
}

}  // namespace
