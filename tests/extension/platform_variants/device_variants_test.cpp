// !dev under the second-platform flavours: a device table of 17,002 entries.
#include "../drvobj_trace/backend_fixture.h"

#include "framework/profile.h"

#include <gtest/gtest.h>

namespace {

using namespace backendtest;
namespace flavours = brendl::flavours;
using testkit::run;

// Addresses for the device table, the two devices the table points to (the second at kDevices +
// 0x100), and the driver pointer that every placed device holds.
constexpr std::uint32_t kTable = 0x80900000, kDevices = 0x80A00000, kDriver = 0x80A80000;
// The table is mapped at 4 bytes per entry, so index 17001 is its last slot and 17002 lies one
// past it.
constexpr std::uint32_t kEntries = 17002;

class SecondPlatformDeviceTest : public ProcessViewTest {
protected:
    void SetUp() override {
        ProcessViewTest::SetUp();
        host.resolve("VERIDADOR!global_device_table", kTable);
        // This maps 4 * 17002 = 68008 bytes, which ends just after slot 17001's word.
        host.memory.map(kTable, 4 * kEntries);
    }
    void TearDown() override {
        // Drops the flavour a test chose, so the next test starts under the default profile again.
        brendl::useProfile(nullptr);
        ProcessViewTest::TearDown();
    }
    const brendl::DeviceTableLayouts& DV() const { return brendl::target32().drvObj->devices; }
    // The field offsets come from the current profile's layouts, so this must run after
    // useProfile. Type 0x10 + n and minor n make each device's output tell it apart.
    void place(std::uint32_t at, const std::string& name, std::uint32_t n) {
        testkit::deviceImage()
            .set(DV().driver, kDriver).text(brendl::target32().drvObj->device.name, name).set(DV().type, 0x10 + n)
            .set(DV().mode, 2).set(DV().minor, n).set(DV().openCount, 3).set(DV().registration, 0x55)
            .set(DV().nextDevice, 0).place(host.memory, at);
    }
    // Gives the exact text for a device written by place with the same arguments, ending in an
    // empty line.
    static std::string shown(std::uint32_t at, const std::string& name, std::uint32_t n) {
        return f("DEVICE: 0x%x\n", at) + f("    Device Driver:    0x%x\n", kDriver) +
               "    Name:             " + name + "\n" + f("    Type:             0x%x\n", 0x10 + n) +
               "    Mode:             0x2\n" + f("    Minor:            0x%x\n", n) +
               "    Open Count:       3\n" + "    Registration:     0x55\n" + "    Next Device:      0x0\n" + "\n";
    }
};

TEST_F(SecondPlatformDeviceTest, TheLastEntryIs17001AndAnyLargerValueAnAddress) {
    for (const brendl::Profile* p : {&flavours::n2, &flavours::o2}) {
        brendl::useProfile(p);
        host.memory.put32(kTable + 4 * 8034, kDevices);
        place(kDevices, "mid", 8034);
        host.memory.put32(kTable + 4 * 17001, kDevices + 0x100);
        place(kDevices + 0x100, "last", 17001);
        // No table slot points here, so this device is reached only when 17002 is read as the
        // address 0x426a.
        place(0x426a, "at_17002", 1);
        EXPECT_EQ(run("dev", "8034"), shown(kDevices, "mid", 8034)) << p->name;
        EXPECT_EQ(run("dev", "17001"), shown(kDevices + 0x100, "last", 17001)) << p->name;
        EXPECT_EQ(run("dev", "17002"), shown(0x426a, "at_17002", 1)) << p->name;
        // The walk goes on past the newest driver's table to the last entry.
        EXPECT_EQ(run("dev"), " 8034 " + shown(kDevices, "mid", 8034) + "17001 " + shown(kDevices + 0x100, "last", 17001))
            << p->name;
    }
}

}  // namespace
