// The device table views (!dev, !devdrv).
#include "backend_fixture.h"

#include <gtest/gtest.h>

namespace device_test {
namespace {

using namespace backendtest;
using testkit::run;

// The pointer table, the device records, and the one driver record that every placed device names.
constexpr std::uint32_t kTable = 0x80900000, kDevices = 0x80A00000, kDriver = 0x80A80000;

class DeviceTest : public BackendViewTest {
protected:
    void SetUp() override {
        BackendViewTest::SetUp();
        host.resolve("VERIDADOR!global_device_table", kTable);
        // Maps one 32-bit pointer for each of the DV.devices ids.
        host.memory.map(kTable, 4 * DV.devices);
    }
    // Each id gets 0x40 bytes within a block of 0x100 ids, and each block takes 0x4000. For
    // example, 8033 is 0x1F61, giving kDevices + 0x7C000 + 0x1840 = 0x80A7D840.
    static std::uint32_t deviceAt(std::uint32_t id) { return kDevices + 0x40 * (id % 0x100) + 0x4000 * (id / 0x100); }
    // Writes the table entry for id and the record it points to, with n equal to id.
    void device(std::uint32_t id, const std::string& name) {
        host.memory.put32(kTable + 4 * id, deviceAt(id));
        place(deviceAt(id), name, id);
    }
    void place(std::uint32_t at, const std::string& name, std::uint32_t n) {
        testkit::deviceImage()
            .set(DV.driver, kDriver).text(D.device.name, name).set(DV.type, 0x10 + n).set(DV.mode, 2)
            .set(DV.minor, n).set(DV.openCount, 3).set(DV.registration, 0x55).set(DV.nextDevice, 0)
            .place(host.memory, at);
    }
    static std::string shown(std::uint32_t at, const std::string& name, std::uint32_t n) {
        return f("DEVICE: 0x%x\n", at) + f("    Device Driver:    0x%x\n", kDriver) +
               "    Name:             " + name + "\n" + f("    Type:             0x%x\n", 0x10 + n) +
               "    Mode:             0x2\n" + f("    Minor:            0x%x\n", n) +
               "    Open Count:       3\n" + "    Registration:     0x55\n" + "    Next Device:      0x0\n" + "\n";
    }
};

// 8033 is read as a table id, and 0x1f62, which is 8034, as an address where place() put a record.
// The table is therefore expected to end between the two values.
TEST_F(DeviceTest, AnIdBelowTheTableSizeIsAnEntryAndAnyOtherValueAnAddress) {
    device(8033, "last");
    place(8034, "at_8034", 1);
    EXPECT_EQ(run("dev", "8033"), shown(deviceAt(8033), "last", 8033));
    EXPECT_EQ(run("dev", "0x1f62"), shown(0x1f62, "at_8034", 1));
    EXPECT_EQ(run("dev", "12"), "");  // a zero entry
}

// Only ids with a nonzero entry print, each prefixed by its id right-aligned in five columns. A
// 40-character name comes back cut to 32.
TEST_F(DeviceTest, TheWholeTableShowsTheIdsWithADevice) {
    device(0, "zero");
    device(7, std::string(40, 'n'));  // the name has 32 bytes of room
    device(8033, "last");
    std::string want = "    0 " + shown(deviceAt(0), "zero", 0) + "    7 " +
                       shown(deviceAt(7), std::string(32, 'n'), 7) + " 8033 " + shown(deviceAt(8033), "last", 8033);
    EXPECT_EQ(run("dev"), want);
}

// A table entry that points to unmapped memory fails on the device record. A failing table word
// fails on the pointer itself.
TEST_F(DeviceTest, ReadFailures) {
    host.memory.put32(kTable + 4 * 5, 0x70000000);
    EXPECT_EQ(run("dev", "5"), readFailed("DEVICE", 0x70000000));
    host.memory.failReads(kTable + 4 * 6, 4);
    EXPECT_EQ(run("dev", "6"), readFailed("DEVICE pointer", kTable + 4 * 6));
}

TEST_F(DeviceTest, ABreakEndsTheWholeTable) {
    device(0, "zero");
    device(1, "one");
    // One poll passes and the next is the break, so only id 0 prints.
    host.breakAfterPolls(1);
    EXPECT_EQ(run("dev"), "    0 " + shown(deviceAt(0), "zero", 0));
}

// Each of the eleven entry points prints its label and the symbol at its address. Codes from
// 0x90000000 up get symbols, while the last, 0x100, has none and prints an empty name. With no
// argument the view prints nothing, and an unmapped driver address reports the failed read.
TEST_F(DeviceTest, DriverEntryPointsByTheirSymbols) {
    const char* labels[] = {"Interrupt:        ", "Init:             ", "Open:             ",
                            "Close:            ", "Read:             ", "Write:            ",
                            "IOCTL:            ", "Read (No Wait):   ", "Start:            ",
                            "Abort:            ", "Notify:           "};
    RecordImage driver = testkit::deviceDriverImage();
    std::string want = f("DEVICE_DRIVER: 0x%x\n", kDriver);
    for (std::uint32_t i = 0; i < 11; ++i) {
        // The last entry point has no symbol.
        std::uint32_t code = i < 10 ? 0x90000000 + 0x1000 * i : 0x100;
        driver.element(DV.entryPoints, i).set(brendl::u32(0), code);
        std::string symbol = i < 10 ? f("VERIDADOR!entry_%d", i) : "";
        if (i < 10)
            host.symbolAt(code, symbol);
        want += std::string("    ") + labels[i] + symbol + "\n";
    }
    driver.place(host.memory, kDriver);
    EXPECT_EQ(run("devdrv", f("0x%x", kDriver)), want + "\n");
    EXPECT_EQ(run("devdrv", ""), "");
    EXPECT_EQ(run("devdrv", "0x1000"), readFailed("DEVICE_DRIVER", 0x1000));
}

}  // namespace
}  // namespace device_test
