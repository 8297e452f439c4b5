// The port-statistics views (!cmlccenclstats, !cmlccspstats) and the LED view (!cmledinfo) over
// the fixture module's records.
#include "views64_target.h"

#include "lu_raid/status_shared.h"

#include <string>

namespace {

using views64::fmt;
using views64::hex16;

// Midnight at the start of 1 January 2009 in 100-ns units since 1 January 1601, and one hour.
constexpr std::uint64_t kNewYear2009 = 128752416000000000ull;
constexpr std::uint64_t kHour = 36000000000ull;

const char* const kPortHistories[] = {"link_failure_count_history",      "loss_of_sync_count_history",
                                      "loss_of_signal_count_history",    "prim_seq_error_count_history",
                                      "invalid_xmit_word_count_history", "invalid_crc_count_history"};
const char* const kPortSums[] = {"link_failure_count",   "loss_of_sync_count",      "loss_of_signal_count",
                                 "prim_seq_error_count", "invalid_xmit_word_count", "invalid_crc_count"};

class StatsViews : public views64::Views64 {
protected:
    testkit::RecordBuilder history() { return target->global("VERIDADOR!stats_history", "STATS_HISTORY"); }
    void setGranularity(std::uint32_t g)
    {
        host.memory.put32(target->symbol("VERIDADOR!cm_lcc_stats_granularity"), g);
    }
    // Four samples an hour apart from the start of 2009; counts that show the 16-bit width.
    void setHistory()
    {
        for (std::uint32_t j = 0; j < 4; ++j) {
            const std::string i = "[" + std::to_string(j) + "]";
            history().set("times" + i, kNewYear2009 + j * kHour).set("lcv" + i, j + 1).set("crc" + i, 0xFFFF).set("lip" + i, j);
            for (std::uint32_t c = 0; c < 6; ++c)
                history().set("counts[" + std::to_string(c) + "]" + i, 10 * c + j);
        }
    }
    // Enclosure 9 present, every LCC port pointing at the histories, sums by port.
    void setEnclosure9()
    {
        buses[1].set("encl[1].state", 1);
        for (std::uint32_t p = 0; p < 17; ++p) {
            const std::string e = "encl[1].encl_cts_stat_elements[" + std::to_string(p) + "].";
            buses[1]
                .set(e + "timestamp_history", history().at("times"))
                .set(e + "lcv_error_count_history", history().at("lcv"))
                .set(e + "crc_error_count_history", history().at("crc"))
                .set(e + "lip_count_history", history().at("lip"))
                .set(e + "LCV_error_sum", p)
                .set(e + "CRC_error_sum", 100 + p)
                .set(e + "lip_sum", 0x100000000ull + p);
        }
    }
    // Element 1 of bus 0's port statistics pointing at the histories, sums 1 to 6; its path.
    std::string setPort1()
    {
        const std::string e = "xpe_encl_environ.xpe_port_stats[1].";
        for (std::uint32_t c = 0; c < 6; ++c)
            buses[0].set(e + kPortHistories[c], history().at("counts[" + std::to_string(c) + "]")).set(e + "sum." + kPortSums[c], c + 1);
        buses[0].set(e + "timestamp_history", history().at("times"));
        return e;
    }
    const std::string kEnclHeading = "Bus\tEncl\tPort\tTime\t\t\tLCV Error\tCRC Error\tLip Count\n";
    std::string enclSum(std::uint32_t p) { return fmt("%d\t%d\t%d\t------- SUM--------\t%d\t\t%d\t\t%d\n", 1, 1, p, p, 100 + p, p); }
};

TEST_F(StatsViews, EnclosureStatisticsWithGranularity0)
{
    setHistory();
    setEnclosure9();
    setGranularity(0);
    std::string want = kEnclHeading;
    for (std::uint32_t p = 0; p < 17; ++p)
        want += enclSum(p);
    EXPECT_EQ(testkit::run("cmlccenclstats", "9"), want);
}

TEST_F(StatsViews, EnclosureStatisticsWithGranularity2ShowFiveHoursEarlier)
{
    setHistory();
    setEnclosure9();
    setGranularity(2);
    const char* times[] = {"12/31/2008 19:00:00", "12/31/2008 20:00:00", "12/31/2008 21:00:00", "12/31/2008 22:00:00"};
    std::string want = kEnclHeading;
    for (std::uint32_t p = 0; p < 17; ++p) {
        for (std::uint32_t j = 0; j < 4; ++j)
            want += fmt("%d\t%d\t%d\t%s\t%d\t\t%d\t\t%d\n", 1, 1, p, times[j], j + 1, 65535, j);
        want += enclSum(p);
    }
    EXPECT_EQ(testkit::run("cmlccenclstats", "9"), want);
}

TEST_F(StatsViews, RefusedArgumentsAndGranularity)
{
    setEnclosure9();
    EXPECT_EQ(testkit::run("cmlccenclstats", "64"), "Enter a value for encl. between 0 and 63\n");
    setGranularity(1025);
    EXPECT_EQ(testkit::run("cmlccenclstats", "9"), "Statistics granularity 1025 is out of range (at most 1024)\n");
    EXPECT_EQ(testkit::run("cmlccspstats", "1"), "Statistics granularity 1025 is out of range (at most 1024)\n");
    // xpe_port_stats holds four elements.
    EXPECT_EQ(testkit::run("cmlccspstats", "4"), "Enter a value for port between 0 and 3\n");
    EXPECT_EQ(testkit::run("cmlccspstats", "-1"), "Enter a value for port between 0 and 3\n");
    // Without the element's type no count can be computed: no bound, and the first offset lookup
    // tells what is missing.
    setGranularity(1);
    const testkit::TypedAnswers sound = host.typedReads;
    host.typedReads = testkit::withoutType(sound, "XPE_Port_Error_Stats");
    for (const char* port : {"1", "4"})
        EXPECT_EQ(testkit::run("cmlccspstats", port),
                  "Error in reading link_failure_count_history offset of XPE_Port_Error_Stats \n")
            << port;
    host.typedReads = sound;
    setGranularity(0);
    EXPECT_EQ(testkit::run("cmlccenclstats", "10"), "Enclosure 10 is not present\n");
}

// A damaged sample time before the calendar's start (high word 0x80000000, near the most negative
// value) shows as the raw value read, in both views; the next sample still shows its date.
TEST_F(StatsViews, ASampleTimeOutsideTheCalendarShowsItsRawValue)
{
    setHistory();
    setEnclosure9();
    setGranularity(1);
    history().set("times[0]", 0x8000000012345678ull);
    const std::string enclosure = testkit::run("cmlccenclstats", "9");
    EXPECT_NE(enclosure.find("1\t1\t0\t0x8000000012345678\t1\t\t65535\t\t0\n1\t1\t0\t12/31/2008 20:00:00\t2\t\t65535\t\t1\n"),
              std::string::npos)
        << enclosure;
    setPort1();
    const std::string processor = testkit::run("cmlccspstats", "1");
    EXPECT_NE(processor.find("1\t0x8000000012345678\t0\t\t10\t\t20\t\t30\t\t40\t\t\t50\n1\t12/31/2008 20:00:00\t"),
              std::string::npos)
        << processor;
}

TEST_F(StatsViews, PortStatisticsOfAnElementOfBus0)
{
    setHistory();
    setGranularity(1);
    const std::string e = setPort1();
    std::string want = "Port\tTime\t\t\tLink Fail\tLoss Sync\tLoss Signal\tPrim Seq Err\tInvalid Xmit\tInvalid CRC\n";
    want += "1\t12/31/2008 19:00:00\t0\t\t10\t\t20\t\t30\t\t40\t\t\t50\n";
    want += "1\t12/31/2008 20:00:00\t1\t\t11\t\t21\t\t31\t\t41\t\t\t51\n";
    want += "1\t------- SUM--------\t1\t\t2\t\t3\t\t4\t\t5\t\t\t6\n";
    EXPECT_EQ(testkit::run("cmlccspstats", "1"), want);
}

// A stamp of 0 is shown as a time before the calendar: its raw value.
const std::string kNoTime = "0x0000000000000000";
// Two time stamps with nothing mapped after them.
constexpr std::uint64_t kShortTimes = 0xFFFFF80000A00000ull;

// A history array that cannot be read prints one line, before the row that first needs it, and its
// entries show 0: an entry that cannot be read (and every later one), a pointer of 0, a pointer
// that cannot be read. The port's sum row and every later port follow.
TEST_F(StatsViews, AHistoryThatCannotBeReadShowsZero)
{
    setHistory();
    setEnclosure9();
    setGranularity(2);
    const std::string e = "encl[1].encl_cts_stat_elements[";
    buses[1].set(e + "1].lip_count_history", views64::kUnmapped);
    buses[1].set(e + "2].lcv_error_count_history", 0);
    host.memory.put64(kShortTimes, kNewYear2009 + 5 * kHour);
    host.memory.put64(kShortTimes + 8, kNewYear2009 + 6 * kHour);
    buses[1].set(e + "3].timestamp_history", kShortTimes);
    const char* times[] = {"12/31/2008 19:00:00", "12/31/2008 20:00:00", "12/31/2008 21:00:00", "12/31/2008 22:00:00"};
    std::string want = kEnclHeading;
    for (std::uint32_t p = 0; p < 17; ++p) {
        if (p == 1)
            want += "Read lip_count_history @ 0x" + hex16(views64::kUnmapped) + " failed.\n";
        if (p == 2)
            want += "Read lcv_error_count_history @ 0x0 failed.\n";
        for (std::uint32_t j = 0; j < 4; ++j) {
            std::string time = times[j];
            if (p == 3 && j < 2)
                time = j == 0 ? "01/01/2009 00:00:00" : "01/01/2009 01:00:00";
            if (p == 3 && j == 2)
                want += "Read timestamp_history @ 0x" + hex16(kShortTimes + 16) + " failed.\n";
            if (p == 3 && j >= 2)
                time = kNoTime;
            want += fmt("%d\t%d\t%d\t%s\t%d\t\t%d\t\t%d\n", 1, 1, p, time.c_str(), p == 2 ? 0 : j + 1, 65535, p == 1 ? 0 : j);
        }
        want += enclSum(p);
    }
    EXPECT_EQ(testkit::run("cmlccenclstats", "9"), want);
}

// The port view reads its history pointers before its heading: a pointer that cannot be read prints
// its line there. A history whose entries cannot be read prints its line before the first row.
// The sum row follows.
TEST_F(StatsViews, PortStatisticsAfterFailedHistoryReads)
{
    setHistory();
    setGranularity(1);
    const std::string e = setPort1();
    buses[0].set(e + "timestamp_history", views64::kUnmapped);
    const std::uint64_t link = buses[0].at(e + "link_failure_count_history");
    host.memory.failReads(link, 8);
    std::string want = "Read link_failure_count_history @ 0x" + hex16(link) + " failed.\n";
    want += "Port\tTime\t\t\tLink Fail\tLoss Sync\tLoss Signal\tPrim Seq Err\tInvalid Xmit\tInvalid CRC\n";
    want += "Read timestamp_history @ 0x" + hex16(views64::kUnmapped) + " failed.\n";
    want += "1\t" + kNoTime + "\t0\t\t10\t\t20\t\t30\t\t40\t\t\t50\n";
    want += "1\t" + kNoTime + "\t0\t\t11\t\t21\t\t31\t\t41\t\t\t51\n";
    want += "1\t------- SUM--------\t1\t\t2\t\t3\t\t4\t\t5\t\t\t6\n";
    EXPECT_EQ(testkit::run("cmlccspstats", "1"), want);
}

// A granularity that cannot be read prints its line and shows no samples: the heading and the sum
// rows follow in both views.
TEST_F(StatsViews, AGranularityThatCannotBeReadShowsNoSamples)
{
    setHistory();
    setEnclosure9();
    setGranularity(2);
    const std::uint64_t at = target->symbol("VERIDADOR!cm_lcc_stats_granularity");
    host.memory.failReads(at, 4);
    const std::string failed = "Read VERIDADOR!cm_lcc_stats_granularity @ 0x" + hex16(at) + " failed.\n";
    std::string want = failed + kEnclHeading;
    for (std::uint32_t p = 0; p < 17; ++p)
        want += enclSum(p);
    EXPECT_EQ(testkit::run("cmlccenclstats", "9"), want);
    buses[0].set("xpe_encl_environ.xpe_port_stats[1].sum.invalid_crc_count", 7);
    EXPECT_EQ(testkit::run("cmlccspstats", "1"),
              failed + "Port\tTime\t\t\tLink Fail\tLoss Sync\tLoss Signal\tPrim Seq Err\tInvalid Xmit\tInvalid CRC\n"
                       "1\t------- SUM--------\t0\t\t0\t\t0\t\t0\t\t0\t\t\t7\n");
}

// --- !cmledinfo

using LedView = views64::Views64;

TEST_F(LedView, XpeModulesAndEnclosures)
{
    testkit::RecordBuilder table = target->record("IOM_INFO", target->symbol("VERIDADOR!GlobalIOM_info"));
    const std::uint32_t infoSize = target->module("veridador").typeSize("IOM_INFO");
    auto slot = [&](std::uint32_t s) { return target->record("IOM_INFO", table.address() + s * infoSize); };
    slot(0).set("local_iom.module_state", 1);  // EMPTY
    slot(1).set("local_iom.module_state", 2);  // MISSING
    slot(2)
        .set("local_iom.module_state", 3)  // FAULTED
        .set("iom_ports[0].led_state", 0x9)
        .set("iom_ports[1].led_state", 0x4)
        .set("iom_ports[2].led_state", 0x2);
    buses[1].set("encl[1].state", 1).set("encl[1].faultLedReason", 0x1);
    buses[2].set("unstable_encl_address", 17);
    std::string want = "\txPE Fault LED\t\t: \n\t\tDravel did not turn on xPE Fault LED\n";
    want += "\tI/O Module 2 :\n"
            "\t\tPort 0 LED State\t: FAULTED 2G \n"
            "\t\tPort 1 LED State\t: 4G \n"
            "\t\tPort 2 LED State\t: MARKED \n"
            "\t\tPort 3 LED State\t: OFF\n";
    for (int s = 3; s < 6; ++s) {
        want += fmt("\tI/O Module %d :\n", s);
        for (int p = 0; p < 4; ++p)
            want += fmt("\t\tPort %d LED State\t: OFF\n", p);
    }
    want += "\tVDX9 Fault LED\t\t:\n\t\tFan Fault\n";
    want += "\tVDX17 Fault LED\t\t:\n\t\tDravel did not turn on VDX Fault LED\n";
    EXPECT_EQ(testkit::run("cmledinfo"), want);
}

}  // namespace
