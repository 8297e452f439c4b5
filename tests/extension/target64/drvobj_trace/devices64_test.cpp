// !dev and !devdrv of the 64-bit-target flavour over the fixture module's device table of 34004
// entries, a few of them set.
#include "drvobj64_target.h"

#include "framework/abort.h"

#include <gmock/gmock.h>

namespace devices64_test {
namespace {

using namespace drvobj64;

// Device i is placed at kDevices + 0x1000 * i, so device 1 sits at 0xFFFFF80060001000, the address
// one of the lookup rows passes directly.
constexpr std::uint64_t kDevices = 0xFFFFF80060000000ULL;
// No record is placed here, so a DEVICE read at this address fails.
constexpr std::uint64_t kNowhere = 0xFFFFF80099000000ULL;

class Devices64 : public DrvObjViews64 {
protected:
    // Entries 0 and 34003 both point at device 0 and entry 17 at device 1; every other entry stays
    // 0. The logs are cleared last so that the setup's own writes do not count against the
    // empty-write check in TearDown.
    void SetUp() override
    {
        DrvObjViews64::SetUp();
        table = symbol("VERIDADOR!global_device_table");
        diskDriver = symbol("VERIDADOR!disk_driver");
        device(0, "disk0", 1);
        // The name is exactly 32 characters long, and the expected text shows it whole.
        device(1, "port_of_a_name_that_fills_all_32", 2);
        setEntry(0, at(0));
        setEntry(17, at(1));
        // 34003 is the last index of the 34004-entry table; 34004 itself is rejected as exceeding
        // MAXDEVICES.
        setEntry(34003, at(0));
        host.clearLogs();
    }

    static std::uint64_t at(std::uint32_t i) { return kDevices + 0x1000 * i; }
    // Table slots are 8 bytes each, so entry id lives at table + 8 * id.
    void setEntry(std::uint32_t id, std::uint64_t device) { host.memory.put64(table + 8ULL * id, device); }
    void device(std::uint32_t i, const std::string& name, std::uint32_t minor)
    {
        // An open_count of 0xFFFFFFFF is expected to print as -1. Only device 0 links on, to
        // device 1.
        rec("DEVICE", at(i))
            .set("signature", 0xDE)
            .set("driver_ptr", diskDriver)
            .bytes("name", std::vector<std::uint8_t>(name.begin(), name.end()))
            .set("type", 0x10 + i)
            .set("mode", 0x20 + i)
            .set("minor", minor)
            .set("open_count", 0xFFFFFFFF)
            .set("registration", 0x30 + i)
            .set("next_device", i == 0 ? at(1) : 0);
    }
    // The device printer's lines for device i.
    std::string shown(std::uint32_t i, const std::string& name, std::uint32_t minor) const
    {
        // The expected block ends with a blank line, so consecutive devices in a list are
        // separated by an empty line.
        return printfText("DEVICE: 0x%llx\n", ull(at(i))) + printfText("    Device Driver:    0x%llx\n", ull(diskDriver)) +
               "    Name:             " + name + "\n" + printfText("    Type:             0x%x\n", 0x10 + i) +
               printfText("    Mode:             0x%x\n", 0x20 + i) + printfText("    Minor:            0x%x\n", minor) +
               "    Open Count:       -1\n" + printfText("    Registration:     0x%x\n", 0x30 + i) +
               printfText("    Next Device:      0x%llx\n", ull(i == 0 ? at(1) : 0)) + "\n";
    }
    std::string disk0() const { return shown(0, "disk0", 1); }
    std::string port() const { return shown(1, "port_of_a_name_that_fills_all_32", 2); }

    std::uint64_t table = 0;
    std::uint64_t diskDriver = 0;
};

// Each set entry is prefixed by its id right-aligned in five columns ("    0 ", "   17 ", "34003
// "), and entries holding 0 are skipped.
TEST_F(Devices64, TheListShowsTheSetEntriesWithTheirIds)
{
    EXPECT_EQ(testkit::run("dev", ""), "    0 " + disk0() + "   17 " + port() + "34003 " + disk0());
}

TEST_F(Devices64, OneDeviceByIdOrByAddress)
{
    // A bare "17" is expected to reach entry 17, the same as "0n17". Ids at or past 34004 and
    // negative ids are reported as their 32-bit value, e.g. -0n17 as 0xffffffef. An argument with
    // its upper 32 bits set is read as the DEVICE address itself.
    const struct {
        const char* args;
        std::string want;
    } rows[] = {
        {"0n17", port()},
        {"17", port()},
        {"0x84d3", disk0()},                   // 34003
        {"5", ""},                             // an empty entry
        {"0n34004", "Error: device 0x84d4 exceeds MAXDEVICES\n"},
        {"-1", "Error: device 0xffffffff exceeds MAXDEVICES\n"},
        {"-0n17", "Error: device 0xffffffef exceeds MAXDEVICES\n"},
        // An address with its upper half set is the DEVICE itself, whatever its low half.
        {"0xFFFFF80060001000", port()},
        {"FFFFF800`60000000", disk0()},
        {"0x100000011", "DEVICE: 0x100000011\nError in reading DEVICE at 0x100000011\n"},
    };
    // Streaming row.args into the failure message names the failing row.
    for (const auto& row : rows)
        EXPECT_EQ(testkit::run("dev", row.args), row.want) << row.args;
}

TEST_F(Devices64, EntriesAndDevicesThatCannotBeRead)
{
    // The entry is set, but what it points at cannot be read: the header line prints, then an
    // error, and the list goes on.
    setEntry(3, kNowhere);
    // If entry 17's own slot is unreadable, that entry is skipped silently, and asking for 17
    // alone prints nothing.
    host.memory.failReads(table + 8 * 17, 8);
    EXPECT_EQ(testkit::run("dev", ""), "    0 " + disk0() + "    3 " + printfText("DEVICE: 0x%llx\n", ull(kNowhere)) +
                                           printfText("Error in reading DEVICE at 0x%llx\n", ull(kNowhere)) + "34003 " +
                                           disk0());
    EXPECT_EQ(testkit::run("dev", "0n17"), "");
}

TEST_F(Devices64, ABreakEndsTheList)
{
    // A break after 17 polls leaves only entry 0 shown; after 18 polls entry 17 also shows. Either
    // way entry 34003 is never reached, and stickyAbort is left at 1.
    host.breakAfterPolls(17);
    EXPECT_EQ(testkit::run("dev", ""), "    0 " + disk0());
    EXPECT_EQ(brendl::stickyAbort, 1u);
    host.breakAfterPolls(18);
    EXPECT_EQ(testkit::run("dev", ""), "    0 " + disk0() + "   17 " + port());
}

TEST_F(Devices64, DriverAddresses)
{
    // With no argument, devdrv prints nothing. Any given address, 0 included, prints the header
    // and a blank line.
    EXPECT_EQ(testkit::run("devdrv", ""), "");
    EXPECT_EQ(testkit::run("devdrv", "0"), "DEVICE_DRIVER: 0x0\n\n");
    EXPECT_EQ(testkit::run("devdrv", "0xFFFFF80001234560"), "DEVICE_DRIVER: 0xfffff80001234560\n\n");
}

}  // namespace
}  // namespace devices64_test
