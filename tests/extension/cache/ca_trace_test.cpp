// !ca_trace: the last COUNT slots of the cache driver's trace buffer.
#include "drvobj_trace/trace_layouts.h"
#include "extension_kit.h"
#include "framework/profile.h"
#include "framework/record_image.h"
#include "framework/time_fields.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

using brendl::RecordImage;
using brendl::u16;
using brendl::u32;
using brendl::u64;

// Address that the symbol resolves to; the 16-byte descriptor record is placed there.
constexpr std::uint64_t kDescriptor = 0x80400000;
constexpr std::uint32_t kEntries = 0x80500000;
// Each slot is 40 bytes, so `SetUp` maps 8192 × 40 = 327680 bytes from `kEntries`.
constexpr std::uint32_t kSlots = 8192;

// `vsnprintf` truncates anything past 255 characters, which is enough for one row or title line.
std::string format(const char* f, ...) {
    char text[256];
    va_list args;
    va_start(args, f);
    std::vsnprintf(text, sizeof text, f, args);
    va_end(args);
    return text;
}

const std::string kTitles = format("%8s  %8s  %8s  %8s  %4s %4s %s\n", "usec", "pattern", "caqe", "lda", "len", "lu",
                                   "path_id");

// `path` 100 is expected to print as `CA_START_READ`, the name every filled slot shows in these
// tests.
struct Entry {
    std::uint64_t stamp;
    std::uint32_t caqe = 0xC0DE0000;
    std::uint16_t path = 100;
};

// One printed line, from its fields as the documented formats give them.
std::string row(int usec, std::uint32_t slot, std::uint32_t caqe, const std::string& path) {
    // For slot 100 this gives pattern a0000064, lda 00001064, len 64 and lu 7, matching what `put`
    // stores.
    return format("%8d  %08x  %08x  %08x  ", usec, 0xA0000000 + slot, caqe, 0x1000 + slot) +
           format("%4x %4x %s\n", slot & 0xFF, 7, path.c_str());
}

class CaTraceTest : public testkit::ExtensionTest {
protected:
    void SetUp() override {
        testkit::ExtensionTest::SetUp();
        host.resolve("VERIDADOR!ca_trace_buffer", kDescriptor);
        host.memory.map(kEntries, kSlots * 40);
        descriptor(10000000, 0, kEntries);
    }
    void TearDown() override {
        // The command must only read target memory, so every test ends with no writes logged.
        EXPECT_TRUE(host.writes.empty());
        testkit::ExtensionTest::TearDown();
    }
    void descriptor(std::int64_t frequency, std::uint32_t slot, std::uint32_t buffer) {
        // Layout: u64 tick frequency at 0, u32 current slot at 8, u32 entry-buffer address at 12.
        RecordImage d(16);
        d.set(u64(0), static_cast<std::uint64_t>(frequency)).set(u32(8), slot).set(u32(12), buffer);
        d.place(host.memory, kDescriptor);
    }
    // Slot s: pattern 0xA0000000 + s, lda 0x1000 + s, len s & 0xFF, lu 7.
    void put(std::uint32_t slot, const Entry& e) {
        // Layout: stamp at 0, pattern 8, caqe 12, lda 16, a fixed 0xFFFFFFFF at 20, len 24, path
        // 26, lu 28.
        RecordImage r(40);
        r.set(u64(0), e.stamp).set(u32(8), 0xA0000000 + slot).set(u32(12), e.caqe).set(u32(16), 0x1000 + slot)
            .set(u32(20), 0xFFFFFFFF).set(u16(24), slot & 0xFF).set(u16(26), e.path).set(u32(28), 7);
        r.place(host.memory, kEntries + 40 * slot);
    }
    // Slots from..to with stamps 10 ticks (1 us at 10 MHz) apart.
    void fill(std::uint32_t from, std::uint32_t to) {
        // Slot 60 gets stamp 1600 and slot 100 gets stamp 2000.
        for (std::uint32_t s = from; s <= to; ++s)
            put(s, {1000 + 10 * std::uint64_t{s}});
    }
};

TEST_F(CaTraceTest, TheLastCountSlotsOfAWrappedBuffer) {
    descriptor(10000000, 100, kEntries);
    fill(60, 100);
    std::string want = kTitles;
    // With no COUNT or a COUNT of 0, 20 slots are shown, 81 through 100. The first row's usec is
    // 0, and each later one is 10 ticks / 10 ticks per µs = 1.
    for (std::uint32_t s = 81; s <= 100; ++s)
        want += row(s == 81 ? 0 : 1, s, 0xC0DE0000, "CA_START_READ");
    EXPECT_EQ(testkit::run("ca_trace"), want);
    EXPECT_EQ(testkit::run("ca_trace", "0"), want);
    EXPECT_EQ(testkit::run("ca_trace", "2"), kTitles + row(0, 99, 0xC0DE0000, "CA_START_READ") +
                                                 row(1, 100, 0xC0DE0000, "CA_START_READ"));
    // COUNT is cut to the buffer: the walk starts one whole buffer back.
    host.clearLogs();
    // With no poll allowed, the walk stops before any entry is printed, leaving only the titles.
    host.breakAfterPolls(0);
    EXPECT_EQ(testkit::run("ca_trace", "100000"), kTitles);
    host.clearLogs();
    host.breakAfterPolls(1);
    testkit::run("ca_trace", "100000");
    ASSERT_EQ(host.reads.size(), 2u);
    // COUNT is cut to 8192 slots, so the walk starts at (100 + 1) mod 8192 = 101. The read after
    // the descriptor is therefore slot 101.
    EXPECT_EQ(host.reads[1].address, kEntries + 40 * 101u);
}

TEST_F(CaTraceTest, ABufferThatHasNotWrapped) {
    descriptor(10000000, 5, kEntries);
    fill(0, 5);
    // The empty slot sends the walk to slot 0; it ends after 5 further slots.
    std::string want = kTitles;
    for (std::uint32_t s = 0; s < 5; ++s)
        want += row(s == 0 ? 0 : 1, s, 0xC0DE0000, "CA_START_READ");
    EXPECT_EQ(testkit::run("ca_trace", "20"), want);
    // An empty buffer: the titles alone.
    descriptor(10000000, 0, kEntries);
    // A stamp of 0 marks the slot as empty, so current slot 0 alone has nothing to print.
    put(0, {0});
    EXPECT_EQ(testkit::run("ca_trace"), kTitles);
}

TEST_F(CaTraceTest, PathNamesFilterAndRawStamp) {
    descriptor(10000000, 10, kEntries);
    put(6, {1000, 0xC0DE0000, 8});
    put(7, {1100, 0xBEEF0000, 0});
    put(8, {1200, 0xC0DE0000, 600});
    put(9, {1300, 0xBEEF0000, 308});
    put(10, {0x123400005000ULL, 0xC0DE0000, 207});
    // usec is the stamp change from the previous slot divided by ticks per µs, rounded by adding 5
    // before dividing by 10: 1100 - 1000 = 100 ticks gives 10. Path codes 8 and 600 print as plain
    // numbers.
    EXPECT_EQ(testkit::run("ca_trace", "5"), kTitles + row(0, 6, 0xC0DE0000, "8") + row(10, 7, 0xBEEF0000, "CA_START_WRITE") +
                                                 row(10, 8, 0xC0DE0000, "600") +
                                                 row(10, 9, 0xBEEF0000, "CA_DEQUEUE_ZEROQ") +
                                                 row(static_cast<int>((0x123400005000LL - 1300 + 5) / 10), 10,
                                                     0xC0DE0000, "CA_FREEZE_CAQE"));
    // With a CAQE, usec counts from the previous line printed.
    EXPECT_EQ(testkit::run("ca_trace", "4 0xBEEF0000"),
              "caqe = beef0000\n" + kTitles + row(0, 7, 0xBEEF0000, "CA_START_WRITE") +
                  row(20, 9, 0xBEEF0000, "CA_DEQUEUE_ZEROQ"));
    // A CAQE of 0 filters nothing but is shown.
    std::string all = testkit::run("ca_trace", "-t 1 0");
    // `-t` adds a tstamp column, printing the raw stamp in hex ahead of each row. A COUNT of 1
    // keeps only slot 10.
    EXPECT_EQ(all, "caqe = 0\n" + format("%10s ", "tstamp") + kTitles + "123400005000 " +
                       row(0, 10, 0xC0DE0000, "CA_FREEZE_CAQE"));
    // The unknown `-x` prints the usage line, yet the run goes on, and `-tq` still turns on the
    // stamp column.
    EXPECT_EQ(testkit::run("ca_trace", "-x -tq 1"), "Unknown switch: !vorudar [-t] COUNT [CAQE]\n" +
                                                        format("%10s ", "tstamp") + kTitles + "123400005000 " +
                                                        row(0, 10, 0xC0DE0000, "CA_FREEZE_CAQE"));
}

TEST_F(CaTraceTest, ClockColumnAfterAKernelTraceCommand) {
    descriptor(10000000, 3, kEntries);
    put(2, {0x12345678 + 10000000});  // 1 s after the trace reference
    put(3, {0x12345678 + 25000000});
    // Without a loaded trace time base there is no clock column. The second row is 15000000 ticks
    // at 10 ticks per µs, which gives 1500000.
    EXPECT_EQ(testkit::run("ca_trace", "2"), kTitles + row(0, 2, 0xC0DE0000, "CA_START_READ") +
                                                 row(1500000, 3, 0xC0DE0000, "CA_START_READ"));
    // The kernel-trace time base as a trace command loads it.
    const brendl::trace::JtraceInfoLayout& L = brendl::trace::kJtraceInfo;
    RecordImage info(L.size);
    auto reference = brendl::timeFieldsToTime({2024, 3, 5, 12, 0, 0, 0, 0});
    // Reference stamp 0x12345678 at 12:00:00, so the slot stamps 1 s and 2.5 s later print as
    // 12:00:01.000 and 12:00:02.500.
    info.set(L.rtcFreq, 10000000).set(L.stamp, 0x12345678).set(L.systemTime, static_cast<std::uint64_t>(reference));
    info.place(host.memory, 0x80100000);
    host.resolve("JTRACE!Jtrace_info", 0x80100000);
    testkit::run("jdefault");
    EXPECT_EQ(testkit::run("ca_trace", "2"), format("%12s ", "Time") + kTitles + "12:00:01.000 " +
                                                 row(0, 2, 0xC0DE0000, "CA_START_READ") + "12:00:02.500 " +
                                                 row(1500000, 3, 0xC0DE0000, "CA_START_READ"));
    // A trace clock without frequency gives no column; the buffer's own frequency of 0 gives
    // usec 0.
    info.set(L.rtcFreq, 0).place(host.memory, 0x80100000);
    testkit::run("jdefault");
    descriptor(0, 3, kEntries);
    EXPECT_EQ(testkit::run("ca_trace", "2"), kTitles + row(0, 2, 0xC0DE0000, "CA_START_READ") +
                                                 row(0, 3, 0xC0DE0000, "CA_START_READ"));
}

TEST_F(CaTraceTest, Failures) {
    fill(0, 20);
    descriptor(10000000, 20, kEntries);
    // Slot 19 sits at 0x80500000 + 40 × 19 = 0x805002f8. Its read fails, so slot 18 prints and the
    // walk ends there, without slot 20.
    host.memory.failReads(kEntries + 40 * 19, 40);
    EXPECT_EQ(testkit::run("ca_trace", "3"), kTitles + row(0, 18, 0xC0DE0000, "CA_START_READ") +
                                                 "Read CA_TRACE_ENTRY @ 0x805002f8 failed.\n");
    // The checks run from the buffer address down to the symbol. Each step changes one more thing,
    // so only the earliest failing check is reached.
    descriptor(10000000, 20, 0);
    EXPECT_EQ(testkit::run("ca_trace"), "ca_trace_buffer.trace_buffer not allocated\n");
    host.memory.failReads(kDescriptor, 16);
    EXPECT_EQ(testkit::run("ca_trace"), "Read VERIDADOR!ca_trace_buffer @ 0x80400000 failed.\n");
    host.resolve("VERIDADOR!ca_trace_buffer", 0);
    EXPECT_EQ(testkit::run("ca_trace"), "ca_trace_buffer does not exist\n");
}

// The newest flavour's record, the usage line and its two explanations, in each 32-bit-target
// flavour.
TEST_F(CaTraceTest, TheHelpRecordInEveryFlavour) {
    // Runs the same check under each 32-bit target flavour, and the flavour name is added to any
    // failure message.
    testkit::forEachTarget32Flavour([](const brendl::Profile& profile) {
        EXPECT_EQ(testkit::run("help", "ca_trace"),
                  "!ca_trace [-t] COUNT [CAQE]\n  Display COUNT CA_TRACE events for LUN or search for CAQE\n"
                  "  -t = show 40-bits (10 hex bytes) of 64-bit timestamp\n\n")
            << profile.name;
    });
}

}  // namespace
