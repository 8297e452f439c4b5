// The cache trace ring (!ca_trace) and the state-machine and read-cache change logs (!ca_csm,
// !csm, !ca_rcl) of the 64-bit-target flavour over a module of the driver's trace records.
#include "trace_target64.h"

#include "drvobj_trace/trace_clock.h"
#include "framework/abort.h"

#include <algorithm>
#include <vector>

namespace {

using namespace tracetest;

// Base of the ring in target memory: ring() stores it as trace_buffer and put() places slot s at
// kRing + stride * s.
constexpr std::uint64_t kRing = 0xFFFFF80050000000ull;
// Address that !ca_csm -T reads as the current 64-bit system time, in the same 100-ns file-time
// units as kNewYear.
constexpr std::uint64_t kSystemTime = 0xFFFFF78000000014ull;
// 2020-01-01 00:00:00 as a file time, and one hour in 100-ns units.
constexpr std::uint64_t kNewYear = 132223104000000000ull;
constexpr std::uint64_t kHour = 36000000000ull;
constexpr std::uint64_t kFrequency = 10000000;  // 10 ticks a microsecond

// ---- the trace ring ----

struct Entry {
    // Ring index; put() also derives data_pattern, lda and lun from it, so line() can rebuild an
    // expected row from the slot alone.
    std::uint32_t slot;
    // Raw tstamp in rtc_freq ticks; the usec column is the difference from the previous shown
    // entry, so only the gaps between stamps reach the output.
    std::uint64_t stamp;
    std::uint64_t caqe;
    // path_id; the command prints a name for codes it knows and the number otherwise, as
    // EventNamesAndNumbers checks.
    std::uint32_t path;
};

class CaTrace : public TraceViews64 {
protected:
    // Points the ca_trace_buffer global at kRing and reads the entry size; it must run before
    // put() or fill(), which use stride to place slots.
    void ring(std::uint32_t next, std::uint64_t frequency = kFrequency)
    {
        target->global("VERIDADOR!ca_trace_buffer", "CA_TRACE_BUFFER")
            .set("rtc_freq", frequency)
            .set("trace_buffer", kRing)
            .set("next_free_index", next);
        stride = target->module("veridador").typeSize("CA_TRACE_ENTRY");
    }
    void put(const Entry& e)
    {
        target->record("CA_TRACE_ENTRY", kRing + std::uint64_t{stride} * e.slot)
            .set("tstamp", e.stamp)
            .set("caqe", e.caqe)
            .set("path_id", e.path)
            .set("data_pattern", 0xA0000000u + e.slot)
            .set("lda", 0x100000000ull + e.slot)
            .set("len", 0x80)
            .set("lun", e.slot % 7);
    }
    // Slots first..last with stamps 1000 ticks apart (100 us), CAQE 0xC0 + slot % 2, event 100.
    void fill(std::uint32_t first, std::uint32_t last)
    {
        // Example: slots 60 and 61 get stamps 65000 and 66000 ticks and CAQEs ending C0 and C1;
        // both bounds are inclusive.
        for (std::uint32_t s = first; s <= last; ++s)
            put({s, 5000 + 1000ull * s, 0xFFFFF800C0000000ull + s % 2, 100});
    }
    // Builds the column line; raw puts a tstamp column and time puts a Time column in front of the
    // fixed columns, in that order.
    static std::string header(bool raw = false, bool time = false)
    {
        return std::string(raw ? fmt("%10s ", "tstamp") : "") + (time ? fmt("%12s ", "Time") : "") +
               fmt("%8s  %8s  %16s  %8s  %4s %4s %s\n", "usec", "pattern", "caqe", "lda", "len", "lu", "path_id");
    }
    // The line of slot s as fill() placed it.
    static std::string line(std::uint32_t s, int usec, const char* name = "CA_START_READ", std::string lead = "")
    {
        // Example: s = 3 with usec 100 gives pattern a0000003, caqe 0xfffff800c0000001, lda
        // 100000003, len 80 and lun 3, matching what put() wrote.
        return lead + fmt("%8d  %08x  0x%llx  %llx  ", usec, 0xA0000000u + s, ull(0xFFFFF800C0000000ull + s % 2),
                          ull(0x100000000ull + s)) +
               fmt("%4x %4x %s\n", 0x80, s % 7, name);
    }
    // Lines of slots first..last, the first showing 0 usec and each later one 100.
    static std::string lines(std::uint32_t first, std::uint32_t last)
    {
        std::string s;
        for (std::uint32_t i = first; i <= last; ++i)
            s += line(i, i == first ? 0 : 100);
        return s;
    }
    std::uint32_t stride = 0;
};

TEST_F(CaTrace, WindowsOfTheRing)
{
    struct Case {
        const char* what;
        std::uint32_t next;
        std::uint32_t firstFilled, lastFilled;
        const char* args;
        std::uint32_t first, last;  // the slots shown
    };
    // Example: next 100 with count 20 shows slots 80..99; an empty count or 0 falls back to the
    // same 20, and count 5 shows 95..99.
    const Case cases[] = {
        // The window ends with the slot before next_free_index: 100 is written next (the oldest).
        {"wrapped, 20", 100, 60, 8191, "20", 80, 99},
        {"wrapped, no count", 100, 60, 8191, "", 80, 99},
        {"wrapped, count 0", 100, 60, 8191, "0", 80, 99},
        {"wrapped, 5", 100, 60, 8191, "5", 95, 99},
        // Not wrapped: the window meets an empty slot and shows slots 0 to next - 1.
        {"not wrapped, 20", 5, 0, 4, "20", 0, 4},
        {"not wrapped, 10000 cut to the ring", 5, 0, 4, "10000", 0, 4},
        {"ring of exactly count slots", 20, 0, 19, "20", 0, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ring(c.next);
        // Zeroing 8192 slots before each case keeps entries written by an earlier case from
        // showing up as filled slots in the not-wrapped windows.
        const std::vector<std::uint8_t> empty(std::size_t{stride} * 8192);
        host.memory.put(kRing, empty.data(), empty.size());
        // Filling is capped at 121 slots; for the wrapped cases slots 60..180 cover both the
        // window and the slots after next_free_index.
        fill(c.firstFilled, std::min<std::uint32_t>(c.lastFilled, c.firstFilled + 120));
        EXPECT_EQ(testkit::run("ca_trace", c.args), header() + lines(c.first, c.last));
    }
}

TEST_F(CaTrace, CaqeFilterCountsEverySlot)
{
    ring(100);
    // Slots 60..120 lie on both sides of next 100, so the slots after the write position are
    // filled as in a wrapped ring.
    fill(60, 120);
    // Slots 80-99: the even ones hold CAQE ...C0; the first match shows 0 usec, the next 200.
    std::string expected = fmt("caqe = 0x%llx\n", ull(0xFFFFF800C0000000ull)) + header();
    // The count of 20 selects slots 80..99 before filtering, so only ten lines match; consecutive
    // even slots are 2000 ticks, 200 usec, apart.
    for (std::uint32_t s = 80; s <= 99; s += 2)
        expected += line(s, s == 80 ? 0 : 200);
    EXPECT_EQ(testkit::run("ca_trace", "20 0xFFFFF800C0000000"), expected);
    // A CAQE of 0 restricts nothing.
    EXPECT_EQ(testkit::run("ca_trace", "20 0"), "caqe = 0x0\n" + header() + lines(80, 99));
}

TEST_F(CaTrace, SwitchesAndRawStamps)
{
    ring(10);
    // Every stamp shares a large upper part; usec still shows the 1000-tick steps, while the raw
    // column prints the stamps themselves.
    for (std::uint32_t s = 0; s < 10; ++s)
        put({s, 0x0012345600000000ull + 1000ull * s, 0xFFFFF800C0000000ull + s % 2, 100});
    std::string raw;
    for (std::uint32_t s = 5; s <= 9; ++s)
        raw += line(s, s == 5 ? 0 : 100, "CA_START_READ", fmt("%02x%08x ", 0x3456u, 1000u * s));
    const std::string unknown = "Unknown switch: !vorudar [-t] COUNT [CAQE]\n";
    struct Case {
        const char* args;
        std::string expected;
    };
    // -t may repeat or carry further letters without a warning; a lone -x warns and is ignored,
    // and a -t after it still takes effect.
    const Case cases[] = {
        {"-t 5", header(true) + raw},
        {"-tx 5", header(true) + raw},
        {"-t -t 5", header(true) + raw},
        {"-x 5", unknown + header() + lines(5, 9)},
        {"-x -t 5", unknown + header(true) + raw},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(testkit::run("ca_trace", c.args), c.expected);
    }
}

TEST_F(CaTrace, EventNamesAndNumbers)
{
    ring(4);
    // Codes 8 and 600 have no name and print as numbers; 24 and 308 print their names.
    const std::uint32_t paths[] = {8, 600, 24, 308};
    const char* names[] = {"8", "600", "CA_DATAMOVE_START_READ", "CA_DEQUEUE_ZEROQ"};
    for (std::uint32_t s = 0; s < 4; ++s)
        put({s, 5000 + 1000ull * s, 0xFFFFF800C0000000ull + s % 2, paths[s]});
    std::string expected = header();
    for (std::uint32_t s = 0; s < 4; ++s)
        expected += line(s, s == 0 ? 0 : 100, names[s]);
    EXPECT_EQ(testkit::run("ca_trace", "4"), expected);
}

TEST_F(CaTrace, FrequencyZeroShowsZeroMicroseconds)
{
    // With rtc_freq 0 the expected usec column is 0 on every line, even though the stamps are 1000
    // ticks apart.
    ring(3, 0);
    fill(0, 2);
    EXPECT_EQ(testkit::run("ca_trace", "3"), header() + line(0, 0) + line(1, 0) + line(2, 0));
}

TEST_F(CaTrace, TimeColumnOnceTheKernelTraceTimeBaseIsLoaded)
{
    ring(2);
    put({0, 1000, 0xFFFFF800C0000000ull, 100});
    put({1, 1000 + kHour + 15000000, 0xFFFFF800C0000001ull, 100});  // one hour and 1.5 s later
    // Without a time base there is no Time column.
    const std::string plain = header() + line(0, 0) + line(1, static_cast<int>((kHour + 15000000) / 10));
    EXPECT_EQ(testkit::run("ca_trace", "2"), plain);
    // Once a time base is loaded, the same entries gain a Time column: stamp 1000 shows
    // 00:00:00.000, and a stamp one hour and 15,000,000 ticks later shows 01:00:01.500.
    brendl::trace::traceClock = brendl::trace::makeTraceClock(kFrequency, 1000, kNewYear);
    EXPECT_EQ(testkit::run("ca_trace", "2"),
              header(false, true) + line(0, 0, "CA_START_READ", "00:00:00.000 ") +
                  line(1, static_cast<int>((kHour + 15000000) / 10), "CA_START_READ", "01:00:01.500 "));
}

TEST_F(CaTrace, MissingRingAndBreak)
{
    // With no ring set up, the command prints only this line, without a header.
    EXPECT_EQ(testkit::run("ca_trace", "5"), "ca_trace_buffer.trace_buffer not allocated\n");
    ring(100);
    fill(60, 120);
    // The host signals a break after two polls: the header and the first two window lines (slots
    // 95 and 96) are printed, then the walk stops.
    host.breakAfterPolls(2);
    EXPECT_EQ(testkit::run("ca_trace", "5"), header() + lines(95, 96));
    EXPECT_TRUE(brendl::abortRequested()) << "a break leaves the abort flag set";
}

// ---- the state-machine log ----

constexpr std::uint32_t smEntry(std::uint32_t state, std::uint32_t event, std::uint32_t peer, std::uint32_t hw)
{
    // Packs four byte-wide codes with state in the top byte; for example, smEntry(3, 6, 14, 6) =
    // 0x03060E06.
    return state << 24 | event << 16 | peer << 8 | hw;
}

const char kSmTitles[] = "TimeInSec  WC State        State Machine Event                   Peer State    HW State\n";
const char kSmRule[] = "--------- ---------       ----------------------              -------------- ----------\n";

class CacheLogs : public TraceViews64 {
protected:
    // Writes the log index and, for each (slot, word) pair, the log word and the time at the same
    // slot; times[i] belongs to entries[i].
    void smLog(std::uint32_t index, const std::vector<std::pair<std::uint32_t, std::uint32_t>>& entries,
               const std::vector<std::uint32_t>& times)
    {
        host.memory.put32(symbol("VERIDADOR!ca_sm_index"), index);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            host.memory.put32(symbol("VERIDADOR!ca_sm_log") + 4 * entries[i].first, entries[i].second);
            host.memory.put32(symbol("VERIDADOR!ca_sm_time") + 4 * entries[i].first, times[i]);
        }
    }
    static std::string smLine(std::uint32_t time, const char* state, const char* event, const char* peer,
                              const char* hw)
    {
        // Times are in tenths of a second, so 1234 prints as 123.4; hw is appended unpadded, so
        // callers pass its trailing newline.
        return fmt("%7d.%1d %-15s %-35s %-15s ", time / 10, time % 10, state, event, peer) + hw;
    }
};

TEST_F(CacheLogs, StateMachineLogOldestFirstWithTheTableNames)
{
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> entries = {
        {0, smEntry(3, 6, 14, 6)},
        {1, 0},
        {2, 0xFFFFFFFF},
        {3, smEntry(200, 35, 93, 38)},
        {4, smEntry(15, 94, 90, 7)},
        {255, smEntry(9, 0, 4, 4)},
    };
    // With index 2 the walk starts at slot 3 and wraps; slots holding 0 or 0xFFFFFFFF are not
    // printed, here slots 1 and 2 and every unset slot.
    smLog(2, entries, {1234, 1, 2, 1300, 1401, 99});
    const std::string l0 = smLine(1234, "ENABLED", "HARDWARE_OK", "PEER_ENABLED", "   HW OK  \n");
    // A code beyond the 104 names shows UNKNOWN; 10 + 93 is the last read-cache state.
    const std::string l3 = smLine(1300, "UNKNOWN", "PEER_SAFE_STATUS", "CA_CACHE_DISABLING", "ComSuicide\n");
    const std::string l4 = smLine(1401, "HARDWARE_FAULT", "UNKNOWN", "CA_MAX_EVENT", "  ......  \n");
    const std::string l255 = smLine(99, "SUSPENDED", "UNKNOWN EVENT", "SHUTDOWN_IMMINENT", "Shtdwn Imm\n");
    const std::string head = std::string(kSmTitles) + kSmRule;
    EXPECT_EQ(testkit::run("ca_csm", ""), head + l3 + l4 + l255 + l0 + "\n\n");
    EXPECT_EQ(testkit::run("csm", ""), testkit::run("ca_csm", ""));
    // The newest entry in slot 255: the walk starts at slot 0.
    host.memory.put32(symbol("VERIDADOR!ca_sm_index"), 255);
    // Index 255 is the last slot, so the walk wraps straight to slot 0 and the lines come out in
    // plain slot order.
    EXPECT_EQ(testkit::run("ca_csm", ""), head + l0 + l3 + l4 + l255 + "\n\n");
}

TEST_F(CacheLogs, EstimatesOnlyForExactlyCapitalT)
{
    smLog(0, {{0, smEntry(3, 6, 14, 6)}}, {900});
    host.memory.put32(symbol("VERIDADOR!the_clock"), 1000);
    const std::string entry = smLine(900, "ENABLED", "HARDWARE_OK", "PEER_ENABLED", "   HW OK  \n");
    const std::string plain = std::string(kSmTitles) + kSmRule + entry + "\n\n";
    // Without the system time the estimates are off.
    EXPECT_EQ(testkit::run("ca_csm", "-T"), plain);
    // The system time is the new year plus one hour, which shows as 01/01 01:00:00.0 on the last
    // live time line.
    host.memory.put64(kSystemTime, kNewYear + kHour);
    // 100 ticks count as 109 tenths of a second: 10.9 s before 01:00:00.0.
    EXPECT_EQ(testkit::run("ca_csm", "-T"),
              std::string("MM/DD HH:MM:SS.T ") + kSmTitles + "----- ---------- " + kSmRule + "01/01 00:59:49.1 " + entry +
                  "01/01 01:00:00.0 " + "    100.0 last live time\n" +
                  "System time estimates, decreasing accuracy of older entries\n\n\n");
    // Lowercase -t, and -T with a space on either side, give the plain listing, the same as -T
    // without a system time.
    for (const char* args : {"-t", "-T ", " -T"}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(testkit::run("ca_csm", args), plain);
    }
}

// ---- the read-cache change log ----

TEST_F(CacheLogs, ReadCacheChangeLog)
{
    const std::uint64_t log = symbol("VERIDADOR!ca_read_change_log");
    const std::uint32_t size = target->module("veridador").typeSize("READ_CACHE_CHANGE_LOG_ENTRY");
    struct Row {
        std::uint32_t slot, state, bytes, time;
    };
    // Slots 0..2 hold states the command names; slot 3 (state 0) and slot 40 (0xFFFFFFFF) are left
    // out of the listing.
    const Row rows[] = {{0, 3, 512, 101}, {1, 8, 0, 202}, {2, 7, 64, 303}, {3, 0, 9, 404}, {40, 0xFFFFFFFF, 1, 5}};
    for (const Row& r : rows)
        target->record("READ_CACHE_CHANGE_LOG_ENTRY", log + std::uint64_t{size} * r.slot)
            .set("read_cache_state", r.state)
            .set("read_cache_sz", r.bytes)
            .set("event_time", r.time);
    const std::string head = "TimeInSec Read Cache State     RC Size\n--------- -------------------- --------\n";
    const std::string body = fmt("%7d.%1d %-20s %-4d \n", 10, 1, "CA_CACHE_ENABLED", 512) +
                             fmt("%7d.%1d %-20s %-4d \n", 20, 2, "CA_CACHE_DISABLED", 0) +
                             fmt("%7d.%1d %-20s %-4d \n", 30, 3, "CA_CACHE_DISABLING", 64);
    // Index 63 prints log_index = 0 and lists slots 0, 1, 2; index 1 below lists 2, 0, 1, so the
    // listing starts at the slot after the index.
    host.memory.put32(symbol("VERIDADOR!ca_read_change_index"), 63);
    EXPECT_EQ(testkit::run("ca_rcl", ""), "log_index = 0 \n" + head + body + "\n\n");
    host.memory.put32(symbol("VERIDADOR!ca_read_change_index"), 1);
    EXPECT_EQ(testkit::run("ca_rcl", ""), head + fmt("%7d.%1d %-20s %-4d \n", 30, 3, "CA_CACHE_DISABLING", 64) +
                                              fmt("%7d.%1d %-20s %-4d \n", 10, 1, "CA_CACHE_ENABLED", 512) +
                                              fmt("%7d.%1d %-20s %-4d \n", 20, 2, "CA_CACHE_DISABLED", 0) + "\n\n");
}

}  // namespace
