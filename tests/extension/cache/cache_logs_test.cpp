// The cache state-machine log !ca_csm (!csm) and the read change log !ca_rcl.
#include "cache_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace cachetest;
using testkit::run;

// Fixed addresses the fixture resolves its symbols to; the state-machine log and time arrays are
// mapped 1024 bytes each (256 four-byte slots), and the read change log 768 bytes (64 slots of 12
// bytes).
constexpr std::uint32_t kSmIndex = 0x80900000, kSmLog = 0x80900100, kSmTime = 0x80900600, kClock = 0x80900C00,
                        kRcIndex = 0x80901000, kRcLog = 0x80901100;
// Address the 64-bit system time is put at; the tests expect it to be read only when -T asks for
// dates.
constexpr std::uint64_t kSystemTime = 0xFFDF0014;
constexpr std::uint64_t kNoon = 0x1dd8a305039a000;  // 12 December 2026 12:00:00 UTC

// Titles of the !ca_csm table without dates; with -T a date column goes in front of them, as
// DatesFromTheClockAndTheSystemTime spells out.
constexpr const char* kCsmTitles =
    "TimeInSec  WC State  State Machine Event     Peer State    HW State\n"
    "--------- --------- ---------------------- -------------- ----------\n";
constexpr const char* kRclTitles = "TimeInSec Read Cache State     RC Size\n--------- -------------------- --------\n";

class CacheLogsTest : public CacheTest {
protected:
    // Each index starts at the last slot of its array (255 and 63), so the oldest entry is slot 0;
    // the clock of 1000 shows as 100.0 s because the tables count time in tenths of a second.
    void SetUp() override {
        CacheTest::SetUp();
        host.resolve("VERIDADOR!ca_sm_index", kSmIndex);
        host.resolve("VERIDADOR!ca_sm_log", kSmLog);
        host.resolve("VERIDADOR!ca_sm_time", kSmTime);
        host.resolve("VERIDADOR!the_clock", kClock);
        host.resolve("VERIDADOR!ca_read_change_index", kRcIndex);
        host.resolve("VERIDADOR!ca_read_change_log", kRcLog);
        host.memory.map(kSmLog, 1024);
        host.memory.map(kSmTime, 1024);
        host.memory.map(kRcLog, 768);
        host.memory.put32(kSmIndex, 255);
        host.memory.put32(kRcIndex, 63);
        host.memory.put32(kClock, 1000);
        host.memory.put64(kSystemTime, kNoon);
    }
    void sm(std::uint32_t slot, std::uint32_t wc, std::uint32_t event, std::uint32_t peer, std::uint32_t hw,
            std::uint32_t time) {
        // Packs the four codes of a slot into one word, WC state in the top byte and HW state in
        // the low byte, with the slot's time in the parallel time array.
        host.memory.put32(kSmLog + 4 * slot, (wc << 24) | (event << 16) | (peer << 8) | hw);
        host.memory.put32(kSmTime + 4 * slot, time);
    }
    // One read change entry is 12 bytes: time in tenths, state code, size.
    void rc(std::uint32_t slot, std::uint32_t time, std::uint32_t state, std::uint32_t size) {
        host.memory.put32(kRcLog + 12 * slot, time);
        host.memory.put32(kRcLog + 12 * slot + 4, state);
        host.memory.put32(kRcLog + 12 * slot + 8, size);
    }
    // True when the command evaluated that expression on the host, so a test can show that a
    // symbol was never looked up.
    bool asked(const std::string& expression) {
        return std::find(host.expressions.begin(), host.expressions.end(), expression) != host.expressions.end();
    }
};

TEST_F(CacheLogsTest, StateMachineLogFromTheOldestSlot) {
    sm(0, 3, 29, 14, 6, 123);
    sm(5, 12, 90, 0, 38, 7);
    sm(7, 0, 0, 0, 0, 9);  // empty
    // Slot 8 has a full word but time 0, and slot 7 a time but a zero word; neither appears in the
    // expected table.
    host.memory.put32(kSmLog + 4 * 8, 0xFFFFFFFF);
    host.memory.put32(kSmLog + 4 * 9, 0x01020304);
    host.memory.put32(kSmTime + 4 * 9, 0xFFFFFFFF);
    // Times print in tenths: 123 gives 12.3, and 0xFFFFFFFF gives 429496729.5; the table ends with
    // two blank lines.
    std::string want = std::string(kCsmTitles) + "     12.3 ENABLED   ENABLE_CACHE           PEER_ENABLED      HW OK  \n" +
                       "      0.7 UNKNOWN   UNKNOWN                UNKNOWN EVENT  ComSuicide\n" +
                       "429496729.5 SYNCING   RAID3_ENABLED          SOFT_SHUTDOWN_IMMINENT Shtdwn Imm\n" + "\n\n";
    EXPECT_EQ(run("ca_csm"), want);
    EXPECT_EQ(run("csm", "-t"), want);
    // Without -T the command reads neither the clock nor the system time.
    EXPECT_FALSE(asked("VERIDADOR!the_clock"));
    EXPECT_TRUE(std::none_of(host.reads.begin(), host.reads.end(),
                             [](const testkit::MemoryRead& r) { return r.address == kSystemTime; }));
}

TEST_F(CacheLogsTest, StateMachineLogWrapsAfterTheNewestSlot) {
    // Index 3 makes slot 4 the oldest, so the walk wraps: slot 10 (time 1.0) prints before slot 2
    // (time 2.0).
    host.memory.put32(kSmIndex, 3);
    sm(2, 3, 1, 2, 0, 20);
    sm(10, 8, 77, 76, 5, 10);
    EXPECT_EQ(run("ca_csm"), std::string(kCsmTitles) +
                                 "      1.0 DISABLED  CA_VAULT_IMG_XFER_DISABLED CA_VAULT_IMG_XFER_ENABLED  HW Fault \n" +
                                 "      2.0 ENABLED   RAID3_DISABLED         RAID3_ENABLED    ......  \n\n\n");
}

// Driver clock 100.0 s at noon: an entry 11.0 s old is estimated 11 + 1 s (one in eleven) earlier;
// one 96.5 s old 96.5 + 8.7 s earlier.
TEST_F(CacheLogsTest, DatesFromTheClockAndTheSystemTime) {
    sm(0, 3, 6, 6, 6, 890);
    EXPECT_EQ(run("ca_csm", "-T"), "MM/DD HH:MM:SS.T " + std::string("TimeInSec  WC State  State Machine Event     "
                                                                     "Peer State    HW State\n") +
                                       "----- ---------- --------- --------- ---------------------- -------------- "
                                       "----------\n" +
                                       "12/12 11:59:48.0      89.0 ENABLED   HARDWARE_OK            HARDWARE_OK       "
                                       "HW OK  \n" +
                                       "12/12 12:00:00.0     100.0 last live time\n"
                                       "System time estimates, decreasing accuracy of older entries\n\n\n");
}

TEST_F(CacheLogsTest, FailedSystemTimeTurnsTheDatesOff) {
    host.memory.failReads(kSystemTime, 8);
    // The titles fall back to the undated form, and no row is expected because every slot is zero.
    EXPECT_EQ(run("ca_csm", "-T"), std::string(kCsmTitles) + "\n\n");
}

TEST_F(CacheLogsTest, FailuresEndTheCommandBeforeTheTable) {
    host.memory.failReads(kSmTime, 4);
    // A failed read of a log array prints only the failure line, with no titles.
    EXPECT_EQ(run("ca_csm"), readFailed("VERIDADOR!ca_sm_time", kSmTime));
    // Resolving to 0 makes the expression lookup fail, which ends !ca_rcl with its own message.
    host.resolve("VERIDADOR!ca_read_change_log", 0);
    EXPECT_EQ(run("ca_rcl"), "GetExpression(VERIDADOR!ca_read_change_log) failed.\n");
}

TEST_F(CacheLogsTest, ReadChangeLog) {
    rc(0, 15, 3, 64);
    rc(1, 25, 5, 128);
    rc(2, 35, 8, 7);
    // State 0xFFFFFFFF in slot 3 is left out of both tables below.
    rc(3, 45, 0xFFFFFFFF, 1);
    EXPECT_EQ(run("ca_rcl"), "log_index = 0 \n" + std::string(kRclTitles) +
                                 "      1.5 CA_CACHE_ENABLED     64   \n"
                                 "      2.5 CA_CACHE_DISABLING   128  \n"
                                 "      3.5 CA_CACHE_DISABLED    7    \n\n\n");
    // Index 1 makes slot 2 the oldest, so the order is slot 2, then 0 and 1. Each date is
    // 12:00:00.0 less the entry's age plus age/11 in whole tenths: the 1.5 s entry is 98.5 s old,
    // 985 / 11 = 89 tenths, so 107.4 s back gives 11:58:12.6.
    host.memory.put32(kRcIndex, 1);
    EXPECT_EQ(run("ca_rcl", "-T"), "MM/DD HH:MM:SS.T " + std::string("TimeInSec Read Cache State     RC Size\n") +
                                       "----- ---------- --------- -------------------- --------\n" +
                                       "12/12 11:58:14.8       3.5 CA_CACHE_DISABLED    7    \n"
                                       "12/12 11:58:12.6       1.5 CA_CACHE_ENABLED     64   \n"
                                       "12/12 11:58:13.7       2.5 CA_CACHE_DISABLING   128  \n"
                                       "12/12 12:00:00.0     100.0 last live time\n"
                                       "System time estimates, decreasing accuracy of older entries\n\n\n");
}

TEST_F(CacheLogsTest, EmptyLogPrintsTitlesOnly) {
    // Index 10 starts the walk at slot 11; every slot is zero, so only the titles and blank lines
    // come out, with no log_index line.
    host.memory.put32(kRcIndex, 10);
    EXPECT_EQ(run("ca_rcl"), std::string(kRclTitles) + "\n\n");
}

}  // namespace
