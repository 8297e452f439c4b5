// The back-end fault-recovery and loop-map views (!cmbefltrecovery, !cmloopmapinfo) and the
// peer-boot view (!cmpbinfo) over the fixture module's records.
#include "views64_target.h"

#include "target64/enclosure/peer_boot64.h"

#include <string>

namespace {

using views64::fmt;

// Fixture that writes typed records into the fixture module's globals for the recovery, loop-map
// and peer-boot views. testkit::run then returns each view's output for exact comparison.
class RecoveryViews : public views64::Views64 {
protected:
    // Each call returns a new builder on the same global. Fields set through separate calls
    // therefore add up in target memory, which setBus2 relies on when it calls this once per drive
    // entry.
    testkit::RecordBuilder beEnviron() { return target->global("VERIDADOR!cm_be_environ", "CM_BE_ENVIRON"); }
    testkit::RecordBuilder loopMap() { return target->global("VERIDADOR!LoopMap", "CPD_CM_LOOP_COMMAND"); }

    // Bus 2 in recovery: flags with two named bits, enclosures 0 good, 3 faulted, 5 in state 3;
    // drive information of enclosure 4, whose descriptor has address 2.
    void setBus2(std::uint32_t driveEnclosure = 4, bool descriptor = true)
    {
        const std::string r = "bus[2].recovery_info.";
        // Several fields carry a bit above bit 31, such as flags 0x100000021 and discovered_drvs
        // 0x100000007. The expected output shows only 0x21 and 7, so these fields are shown at
        // 32-bit width. Enclosure 5, in state 3, gets no line in kRecoveryHead; only states 1
        // (Good) and 2 (Faulted) are listed.
        beEnviron()
            .set("bus[2].flags", 0x100000021ull)
            .set(r + "state", 0)
            .set(r + "chain_pos", 3)
            .set(r + "loop_state", 1)
            .set(r + "encl[0].state", 1)
            .set(r + "encl[3].state", 2)
            .set(r + "encl[5].state", 3)
            .set(r + "drv_state.encl", driveEnclosure)
            .set(r + "drv_state.array_idx", 6)
            .set(r + "drv_state.discovered_drvs", 0x100000007ull)
            .set(r + "drv_state.failed_drvs", 1);
        // Fifteen drive entries. Entry i has position i and an initial state that cycles 0, 1, 2,
        // each again with bit 32 set, so the view must print i % 3.
        for (std::uint32_t i = 0; i < 15; ++i) {
            const std::string e = r + "drv_state.entry[" + std::to_string(i) + "].";
            beEnviron().set(e + "drv_pos", i).set(e + "init_state", 0x100000000ull + i % 3).set(e + "work_state", 1);
        }
        // Without the descriptor, encl[4].encl_desc_p stays zero.
        // MissingDescriptorOrEnclosureBeyondArrayEndsAfterDriveInfo relies on this to make the
        // view stop after the drive summary.
        if (descriptor) {
            auto desc = target->record("CM_ENCL_DESC", kDescAddress).set("address", 2);
            beEnviron().set(r + "encl[4].encl_desc_p", desc.address());
        }
    }

    // Fixed address of the CM_ENCL_DESC record that setBus2 creates and points encl[4] at.
    static constexpr std::uint64_t kDescAddress = 0xFFFFF80000600000ull;
    // Shared expected opening for bus 2. Flags print as 0x21 followed by their two names, and loop
    // state 1 prints with its name.
    const std::string kRecoveryHead =
        " Recovery Info for bus :2\n"
        " Flags          :0x21\n"
        "        BE FLT Recovery In Progress\n"
        "        Discovery In Progress\n"
        " Fault Recovery Info:\n"
        " State          :0x0\n"
        "\t\tFault Recovery Init\n"
        " Chain Position :3\n"
        " Loop State     :0x1\n"
        "\t\tRecovery Discovery Good\n"
        "\tEnclosure 0: Good\n"
        "\tEnclosure 3: Faulted\n"
        " Fault recovery Drive Info\n";
    // Formats the enclosure with %d, so the 0xFFFFFFFF case expects -1 on this side.
    std::string driveInfo(std::uint32_t encl)
    {
        return fmt(" Enclosure         :%d\n", encl) + " Array Index       :6\n Discovered Drives :7\n Failed Drives     :1\n";
    }
};

// Both out-of-range arguments get the message with no ioctl and no memory read. Logs are cleared
// before each argument so that the empty check covers that run alone.
TEST_F(RecoveryViews, BusOutsideZeroToSevenIsRefusedBeforeAnyRead)
{
    for (const char* args : {"8", "-1"}) {
        host.clearLogs();
        EXPECT_EQ(testkit::run("cmbefltrecovery", args), "Enter a value for bus between 0 and 7\n") << args;
        EXPECT_TRUE(host.ioctls.empty() && host.reads.empty()) << args;
    }
}

// The expected FRU numbers, 30 to 44, equal the descriptor address 2 times 15 plus the drive
// position. Each block names its initial state by index i % 3.
TEST_F(RecoveryViews, FifteenDriveBlocksShowFrusThirtyToFortyFour)
{
    setBus2();
    const char* driveFlags[] = {"Recovery Drive Not Present", "Recovery Drive Present", "Recovery Drive Fault"};
    std::string want = kRecoveryHead + driveInfo(4);
    for (std::uint32_t i = 0; i < 15; ++i) {
        want += "\n";
        want += fmt(" FRU             :%d\n", 30 + i);
        want += fmt(" Drive Position  :%d\n", i);
        want += fmt(" Initial State   :0x%x\n\t\t%s\n", i % 3, driveFlags[i % 3]);
        want += " Work State      :0x1\n\t\tRecovery Drive Present\n";
    }
    EXPECT_EQ(testkit::run("cmbefltrecovery", "2"), want);
}

// Without a descriptor, or with an enclosure number beyond the eight-element array, the view
// stops after the failed-drives line.
TEST_F(RecoveryViews, MissingDescriptorOrEnclosureBeyondArrayEndsAfterDriveInfo)
{
    // The first case, with no descriptor, must come first: setBus2 only ever sets
    // encl[4].encl_desc_p, and no earlier pass in this test has written it. Encl 8 and 0xFFFFFFFF
    // are past the eight-element array even though a descriptor exists.
    struct Case {
        std::uint32_t encl;
        bool descriptor;
    } cases[] = {{4, false}, {8, true}, {0xFFFFFFFF, true}};
    for (const Case& c : cases) {
        setBus2(c.encl, c.descriptor);
        EXPECT_EQ(testkit::run("cmbefltrecovery", "2"), kRecoveryHead + driveInfo(c.encl)) << c.encl;
    }
}

// With no argument the view reads bus 0, whose fields are all zero. Flags 0 names nothing, and
// loop state 0 gets the fallback "Unknown flag".
TEST_F(RecoveryViews, NoArgumentShowsBusZeroWithoutFlagNames)
{
    EXPECT_EQ(testkit::run("cmbefltrecovery", ""),
              " Recovery Info for bus :0\n Flags          :0x0\n"
              " Fault Recovery Info:\n State          :0x0\n\t\tFault Recovery Init\n"
              " Chain Position :0\n Loop State     :0x0\n\t\tUnknown flag\n"
              " Fault recovery Drive Info\n Enclosure         :0\n Array Index       :0\n"
              " Discovered Drives :0\n Failed Drives     :0\n");
}

// When both values are bad, as in "8 200", only the bus message appears, because the bus is
// checked first. Each refusal happens before any ioctl or read.
TEST_F(RecoveryViews, LoopMapArgumentsAreCheckedBusFirst)
{
    const std::pair<const char*, const char*> cases[] = {
        {"8 200", "Enter a value for bus between 0 and 7\n"},
        {"0 120", "Enter a value for slot between 0 and 119\n"},
        {"-1 0", "Enter a value for bus between 0 and 7\n"},
    };
    for (const auto& [args, want] : cases) {
        host.clearLogs();
        EXPECT_EQ(testkit::run("cmloopmapinfo", args), want) << args;
        EXPECT_TRUE(host.ioctls.empty() && host.reads.empty()) << args;
    }
}

// The element for bus 3 lies at LoopMap plus three times the size of CPD_CM_LOOP_COMMAND. Slot 119
// is the last valid one. Slot 118 holds a different state, so printing a neighbouring slot would
// fail the test. loop_fail_status carries bit 32 but prints as 0x8065.
TEST_F(RecoveryViews, LoopMapShowsTheBusCommandAndTheLastSlot)
{
    const std::uint64_t bus3 = loopMap().address() + 3 * target->module("veridador").typeSize("CPD_CM_LOOP_COMMAND");
    target->record("CPD_CM_LOOP_COMMAND", bus3)
        .set("command_type", 0x8004)
        .set("ioctl_status", 0x8041)
        .set("discover_loop_status", 0x8062)
        .set("loop_fail_status", 0x100008065ull)
        .set("port", 1)
        .set("loop_map[119].state", 0x8084)
        .set("loop_map[118].state", 0x8083);
    EXPECT_EQ(testkit::run("cmloopmapinfo", "3 119"),
              " CM Loop CMD Info for bus : 3\n\n"
              " Command Type     :0x8004\n\t\tReset Loop\n"
              " IOCTL Status     :0x8041\n\t\tCommand Accepted\n"
              " Discover Status  :0x8062\n\t\tLoop Hung\n"
              " Loop Fail Status :0x8065\n\t\tLoop Invalid Lip\n"
              " Command Port     :1\n"
              " CPD CM Slot      :0x8084\n\t\tSlot Normal\n");
}

// Only codes 1 to 50 are named. 0, 51 and 255 get the fallback, including its leading and trailing
// spaces.
TEST(PeerBootNames, ComponentCodesOneToFiftyAreNamed)
{
    EXPECT_STREQ(brendl::t64::peer_boot_component_name(1), "Software component 1");
    EXPECT_STREQ(brendl::t64::peer_boot_component_name(50), "Software component 50");
    for (std::uint32_t code : {0u, 51u, 255u})
        EXPECT_STREQ(brendl::t64::peer_boot_component_name(code), " *** Unknown Status Code *** ") << code;
}

// Puts peer-boot texts and status tables in host memory. The info block and the tables store
// 32-bit text addresses, written with put32. The description sits at kTexts and a zero byte at
// +0x40 makes an empty text. For s = 0 to 4, progress texts are at 0x100 + 0x20*s and exception
// texts at 0x200 + 0x20*s.
class PeerBootView : public RecoveryViews {
protected:
    static constexpr std::uint64_t kTexts = 0x00500000;  // the driver's texts lie below 4 GiB
    void SetUp() override
    {
        RecoveryViews::SetUp();
        host.memory.putText(kTexts, "Peer SP stopped during boot");
        host.memory.put8(kTexts + 0x40, 0);
        for (std::uint32_t s = 0; s < 5; ++s) {
            host.memory.putText(kTexts + 0x100 + 0x20 * s, fmt("progress %u", s));
            host.memory.putText(kTexts + 0x200 + 0x20 * s, fmt("exception %u", s));
            progress(s, kTexts + 0x100 + 0x20 * s);
            exception(s, kTexts + 0x200 + 0x20 * s);
        }
    }
    void progress(std::uint32_t s, std::uint64_t text)
    {
        // Table entries are 8 bytes long, with the text address in the second word. For example,
        // progress(4, …) writes at offset 36.
        host.memory.put32(target->symbol("VERIDADOR!ComponentProgressEntries") + 8 * s + 4, static_cast<std::uint32_t>(text));
    }
    void exception(std::uint32_t s, std::uint64_t text)
    {
        host.memory.put32(target->symbol("VERIDADOR!ComponentExceptionEntries") + 8 * s + 4, static_cast<std::uint32_t>(text));
    }
    void setInfo(std::uint8_t code, std::uint32_t timeout, std::uint8_t component, std::uint8_t status,
                 std::uint32_t description = kTexts)
    {
        // Layout written into the info block: code at byte 0, description address at 4, timeout in
        // minutes at 12, component at 33, status at 34. Offset 8 always gets 3, and every expected
        // head shows Boot State Hung.
        const std::uint64_t info = target->symbol("VERIDADOR!cm_peer_boot_info_global");
        host.memory.put8(info, code);
        host.memory.put32(info + 4, description);
        host.memory.put32(info + 8, 3);
        host.memory.put32(info + 12, timeout);
        host.memory.put8(info + 33, component);
        host.memory.put8(info + 34, status);
    }
    // In these tests the 32-bit word at offset 72 of cm_be_environ picks the peer named in the
    // head: 0x603 gives SPB and 0x604 gives SPA.
    void setSmuId(std::uint32_t id) { host.memory.put32(target->symbol("VERIDADOR!cm_be_environ") + 72, id); }
    std::string head(const char* peer, std::uint32_t code, const char* description = "Peer SP stopped during boot")
    {
        return fmt("  Peer Boot Information is for %s\n    Fault/Status code : 0x%x\n      %s\n    Boot State : Hung\n", peer,
                   code, description);
    }
};

// Status 4 shows progress entry 4, and status 128 shows exception entry 0. Statuses 5 and 133, and
// component 51, are reported as not supported. Code 0x41 prints "Not Valid during POST" instead of
// component lines.
TEST_F(PeerBootView, ExtendedInformationByComponentAndStatusCode)
{
    setSmuId(0x603);
    struct Case {
        std::uint8_t code, component, status;
        std::string tail;
    } cases[] = {
        {0x2d, 0, 4, "      Component Code (0x0)  *** Unknown Status Code *** \n"
                     "      Component Progress Info (0x4) progress 4\n"},
        {0x3a, 50, 5, "      Component Code (0x32) Software component 50\n"
                      "      SW Status Code (0x5) is not supported.\n"},
        {0x25, 51, 128, "      Component Code (0x33) is not supported.\n"
                        "      Component Exception Info (0x80) exception 0\n"},
        {0x2c, 1, 133, "      Component Code (0x1) Software component 1\n"
                       "      SW Status Code (0x85) is not supported.\n"},
        {0x41, 1, 0, "       Not Valid during POST\n"},
    };
    for (const Case& c : cases) {
        setInfo(c.code, 0, c.component, c.status);
        // int{c.code} makes the uint8_t print as a number rather than as a character.
        EXPECT_EQ(testkit::run("cmpbinfo", ""), head("SPB", c.code) + "    Extended Information:\n" + c.tail) << int{c.code};
    }
}

// A nonzero timeout adds the time-out line. The description pointing at a zero byte still prints
// its line, with nothing after the indent.
TEST_F(PeerBootView, TimeOutLineAndOtherPeerAndEmptyDescription)
{
    setSmuId(0x604);
    setInfo(0x10, 5, 0, 0, kTexts + 0x40);
    EXPECT_EQ(testkit::run("cmpbinfo", ""), head("SPA", 0x10, "") +
                                                "      Time out setting: 5 minute(s)\n"
                                                "    Extended Information:\n       Not Valid during POST\n");
}

// Of the 100-character description, only the first 80 characters appear.
TEST_F(PeerBootView, LongDescriptionIsCutAtEightyCharacters)
{
    const std::string longText(100, 'd');
    host.memory.putText(kTexts + 0x400, longText);
    setInfo(0x10, 0, 0, 0, kTexts + 0x400);
    EXPECT_EQ(testkit::run("cmpbinfo", ""),
              head("SPA", 0x10, longText.substr(0, 80).c_str()) + "    Extended Information:\n       Not Valid during POST\n");
}

// The smu_id read comes first. When it fails, the view prints only the failure, with the address
// as 16 hex digits, and none of the head.
TEST_F(PeerBootView, FailedReadsEndTheViewBeforeAnyLine)
{
    setInfo(0x2d, 0, 1, 4);
    const std::uint64_t smu = target->symbol("VERIDADOR!cm_be_environ") + 72;
    host.memory.failReads(smu, 4);
    EXPECT_EQ(testkit::run("cmpbinfo", ""), fmt("Read .smu_id @ 0x%s failed.\n", views64::hex16(smu).c_str()));
}

// A text that cannot be read is named with its 32-bit address, as the block holds it.
TEST_F(PeerBootView, UnreadableTextsNameTheirThirtyTwoBitAddress)
{
    // The first run fails on the description before any head line. The second fails on progress
    // entry 4's text, after the component line.
    constexpr std::uint32_t kUnreadable = 0x00720000;
    host.memory.failReads(kUnreadable, 1);
    setSmuId(0x603);
    setInfo(0x2d, 0, 0, 4, kUnreadable);
    EXPECT_EQ(testkit::run("cmpbinfo", ""), "Read description @ 0x00720000 failed.\n");
    setInfo(0x2d, 0, 0, 4);
    progress(4, kUnreadable);
    EXPECT_EQ(testkit::run("cmpbinfo", ""), head("SPB", 0x2d) + "    Extended Information:\n" +
                                                "      Component Code (0x0)  *** Unknown Status Code *** \n" +
                                                "Read comp status @ 0x00720000 failed.\n");
}

// Status 129 selects exception entry 1 at table offset 8. Failing those 8 bytes stops the view
// right after the component line, and the entry address is printed as 16 hex digits.
TEST_F(PeerBootView, UnreadableStatusEntryEndsAfterTheComponentLine)
{
    setSmuId(0x603);
    setInfo(0x2d, 2, 2, 129);
    const std::uint64_t entry = target->symbol("VERIDADOR!ComponentExceptionEntries") + 8;
    host.memory.failReads(entry, 8);
    EXPECT_EQ(testkit::run("cmpbinfo", ""),
              head("SPB", 0x2d) + "      Time out setting: 2 minute(s)\n    Extended Information:\n" +
                  "      Component Code (0x2) Software component 2\n" +
                  fmt("Read SW COMPONENT STATUS @ 0x%s failed.\n", views64::hex16(entry).c_str()));
}

}  // namespace
