// The cache driver data view !ca_cadriver.
#include "cache_fixture.h"
#include "framework/abort.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace cachetest;
using testkit::run;

// kUnits is where the per-unit array resolves and kSystem where the system record resolves.
constexpr std::uint32_t kUnits = 0x80700000, kSystem = 0x80800000;

class DriverDataTest : public CacheTest {
protected:
    // Mapping 2052 records of 88 bytes lets every unit be read. Units never written read back as
    // zeros, which is why the full listing ends with zero flags.
    void SetUp() override {
        CacheTest::SetUp();
        host.resolve("VERIDADOR!ca_driver_data", kUnits);
        host.resolve("VERIDADOR!sys_cache_data", kSystem);
        host.memory.map(kUnits, 88 * 2052);
    }
    // Every printed field gets its own value so the text can be matched exactly. The words at 24
    // to 36 and 48 to 60 are the counters of the two queues, whose addresses print as at + 16 and
    // at + 40.
    void record(std::uint32_t at, std::uint32_t devId, std::uint32_t flags) {
        const brendl::CacheDriverDataLayout& D = L.driverData;
        RecordImage image = testkit::cacheDriverDataImage();
        image.set(D.devId, devId).set(D.openCount, 2).set(D.driverVid, 0xAB).set(D.lowerDriverBusy, 1);
        image.set(brendl::u32(24), 3).set(brendl::u32(28), 4).set(brendl::u32(32), 5).set(brendl::u32(36), 6);
        image.set(brendl::u32(48), 7).set(brendl::u32(52), 8).set(brendl::u32(56), 9).set(brendl::u32(60), 10);
        image.set(D.cacheDirty, 0).set(D.dirtyOutstanding, 11).set(D.cleanOutstanding, 12).set(D.flags, flags);
        image.place(host.memory, at);
    }
    // Builds the full expected block for one record. flagLines holds the decoded flag lines that
    // follow the hex flags word.
    static std::string text(std::uint32_t at, std::uint32_t devId, const std::string& flagLines, std::uint32_t flags) {
        return f("CACHE_DRIVER_DATA: 0x%x\n", at) + f("    Device ID:\t\t\t\t\t0x%x\n", devId) +
               "    Open Count:\t\t\t\t\t2\n    CD Driver VID:\t\t\t\t0xab\n    Lower Driver Busy:\t\t\tYES\n" +
               f("    Waiting For Ready Q:\t\t\t0x%x\n", at + 16) +
               "        Queue Length:\t\t\t\t3\n        Max Queue Length:\t\t\t4\n"
               "        Arrivals:\t\t\t\t\t5\n        Queue Busy:\t\t\t\t6\n" +
               f("    Waiting For CLN/DRTY Q:\t\t0x%x\n", at + 40) +
               "        Queue Length:\t\t\t\t7\n        Max Queue Length:\t\t\t8\n"
               "        Arrivals:\t\t\t\t\t9\n        Queue Busy:\t\t\t\t10\n"
               "    Cache Dirty:\t\t\t\t\tNO\n    Dirty Outstanding:\t\t\t11\n    Clean Outstanding:\t\t\t12\n" +
               f("    Flags:\t\t\t\t\t\t0x%08x\n", flags) + flagLines + "\n";
    }
};

TEST_F(DriverDataTest, SystemRecordAndFlags) {
    // An argument of -1 selects the system record. Flags 0xE set bits 1 to 3 and give three lines,
    // one of them the unknown-flag line.
    record(kSystem, 0x77, 0xE);
    EXPECT_EQ(run("ca_cadriver", "-1"),
              text(kSystem, 0x77,
                   "        Unknown CACHE_DRIVER_DATA flag\n        CA_PERFORMANCE_ENABLED\n        CA_STOPPED\n", 0xE));
}

TEST_F(DriverDataTest, LastUnitAndUnitsOutsideTheArray) {
    record(kUnits + 88 * 2051, 0x5, 1);
    // 0n2051 is decimal 2051, the last unit, at kUnits + 88 * 2051. Flag bit 0 decodes as
    // CA_DRIVER_CLOSING.
    EXPECT_EQ(run("ca_cadriver", "0n2051"), text(kUnits + 88 * 2051, 5, "        CA_DRIVER_CLOSING\n", 1));
    host.clearLogs();
    // Unit 2052 and -2 are both rejected with the same range message before any memory read.
    EXPECT_EQ(run("ca_cadriver", "0n2052"), "Enter a value for unit between 0 and 2051\n");
    EXPECT_EQ(run("ca_cadriver", "-2"), "Enter a value for unit between 0 and 2051\n");
    EXPECT_TRUE(host.reads.empty());
}

TEST_F(DriverDataTest, AllUnitsAndAFailedRecord) {
    record(kUnits, 1, 0);
    // Unit 1's record fails to read. The message takes the place of its block and the listing goes
    // on with unit 2 at kUnits + 176, through unit 2051.
    host.memory.failReads(kUnits + 88, 88);
    std::string out = run("ca_cadriver");
    std::string first = text(kUnits, 1, "", 0) + readFailed("CACHE_DRIVER_DATA", kUnits + 88) +
                        f("CACHE_DRIVER_DATA: 0x%x\n", kUnits + 176);
    EXPECT_EQ(out.substr(0, first.size()), first);
    EXPECT_THAT(out, ::testing::HasSubstr(f("CACHE_DRIVER_DATA: 0x%x\n", kUnits + 88 * 2051)));
    EXPECT_THAT(out, ::testing::EndsWith("    Flags:\t\t\t\t\t\t0x00000000\n\n"));
}

TEST_F(DriverDataTest, ABreakEndsTheListing) {
    // A break after two polls lets unit 1's header print but stops before unit 2.
    host.breakAfterPolls(2);
    std::string out = run("ca_cadriver");
    EXPECT_THAT(out, ::testing::HasSubstr(f("CACHE_DRIVER_DATA: 0x%x\n", kUnits + 88)));
    EXPECT_THAT(out, ::testing::Not(::testing::HasSubstr(f("CACHE_DRIVER_DATA: 0x%x\n", kUnits + 176))));
}

}  // namespace
