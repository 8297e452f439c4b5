// The environment views of the 64-bit-target flavour where the target's type information lacks a
// member they locate by offset, or gives a field larger than their buffer: a hand-written type
// table behind the typed reads.
#include "extension_kit.h"
#include "typed_table.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testkit::Type;

// SetUp resolves each symbol to these fixed addresses and maps memory there, with no module image
// involved.
constexpr std::uint64_t kEnviron = 0xFFFFF80001100000ull;  // VERIDADOR!cm_environ_local
constexpr std::uint64_t kLimits = 0xFFFFF80001200000ull;   // VERIDADOR!cm_global_platform_limits
constexpr std::uint64_t kBackEnd = 0xFFFFF80001300000ull;  // VERIDADOR!cm_be_environ

// Each bus record is 0x1000 bytes, and SetUp maps eight of them back to back from kEnviron.
constexpr std::uint32_t kEnvironSize = 0x1000;
// The enclosure array starts 0x100 bytes into a bus record, with 0x200 bytes per descriptor.
// Descriptor n of bus 0 is therefore at kEnviron + 0x100 + n*0x200.
constexpr std::uint32_t kEnclOffset = 0x100, kDescSize = 0x200;
// These are offsets within CM_ENCL_DESC. Tests write raw values at kDesc0 plus these offsets, so
// the offsets must agree with the table below.
constexpr std::uint32_t kStateOffset = 0x4, kReadStateOffset = 0x40, kWriteStateOffset = 0x100;
constexpr std::uint64_t kDesc0 = kEnviron + kEnclOffset;

// Each entry is a type name mapped to its size and its members, each member as {offset, size}.
// Only the members listed here can be resolved. Several LCC_ReadB members share offset 0x30, so
// they read the same bytes.
std::map<std::string, Type> environTypes()
{
    return {
        {"CM_ENVIRON_LOCAL",
         {kEnvironSize,
          {{"flags", {0x8, 4}},
           {"unstable_encl_address", {0x40, 8}},
           {"speed_process", {0x50, 12}},
           {"encl", {kEnclOffset, 8 * kDescSize}},
           {"encl_stability", {0xA00, 8 * 0x20}}}}},
        {"CM_BUS_ENCL_SPEED_PROCESS", {12, {{"state", {0, 4}}}}},
        {"CM_ENCL_DESC",
         {kDescSize,
          {{"state", {kStateOffset, 4}},
           {"flags", {0x8, 4}},
           {"ps_wattage_rating", {0x20, 8}},
           {"read_state", {kReadStateOffset, 0x40}},
           {"retEnclStatInfo", {0x80, 0x40}},
           {"write_state", {kWriteStateOffset, 124}},
           {"debug_state", {0x180, 14 * 8}}}}},
        {"ENCL_STABILITY_INFO", {0x20, {{"is_unstable_enclosure", {0, 8}}}}},
        {"LCC_ReadB",
         {0x40,
          {{"single_fan_fault", {0x0, 8}},
           {"mult_fan_fault", {0x8, 8}},
           {"ps_shut", {0x10, 8}},
           {"ps_present", {0x18, 8}},
           {"ps_fault", {0x20, 8}},
           {"thermal_fault", {0x28, 8}},
           {"cable_port_byp", {0x30, 8}},
           {"cable_in_1_gig", {0x30, 8}},
           {"cable_signal_loss", {0x30, 8}},
           {"cable_latched_signal_loss", {0x30, 8}},
           {"ps_ac_fail", {0x30, 8}},
           {"mc_cable_fault", {0x30, 8}},
           {"lcc_type", {0x38, 4}}}}},
        {"LCC_RetEnclStatB", {0x40, {{"genFltBytes", {0x20, 16}}}}},
        {"LCC_DebugB", {8, {{"and_mask", {0, 4}}, {"or_mask", {4, 4}}}}},
        {"CM_GLOBAL_PLATFORM_LIMITS",
         {0x80,
          {{"licensed_platform_type", {0, 4}},
           {"licensed_be_bus_count", {8, 8}},
           {"enable_ha", {0x10, 4}},
           {"max_fru_count", {0x14, 4}},
           {"max_allowed_enclosures", {0x18, 32}},
           {"max_drives", {0x38, 32}},
           {"min_drives", {0x58, 32}}}}},
        {"CM_BE_ENVIRON", {0x208, {{"bus", {8, 8 * 0x40}}}}},
        {"CM_BE_BUS_INFO", {0x40, {{"flags", {0, 4}}}}},
        {"CORE_CONFIG_RUNTIME", {84, {}}},
        {"BOOL", {4, {}}},
        {"UINT_32", {4, {}}},
    };
}

class EnvironTypeFaults : public testkit::ExtensionTest {
protected:
    void SetUp() override
    {
        // The base setup has to run before the table is installed and before host memory is
        // mapped.
        ExtensionTest::SetUp();
        table.types = environTypes();
        table.install();
        host.resolve("VERIDADOR!cm_environ_local", kEnviron);
        host.resolve("VERIDADOR!cm_global_platform_limits", kLimits);
        host.resolve("VERIDADOR!cm_be_environ", kBackEnd);
        host.memory.map(kEnviron, 8 * kEnvironSize);
        host.memory.map(kLimits, 0x80);
        host.memory.map(kBackEnd, 0x208);
        // Enclosure 0 is present; no enclosure is unstable.
        host.memory.put32(kDesc0 + kStateOffset, 1);
        // Offset 0x40 is unstable_encl_address in the table above. Writing 0xFFFFFFFF into every
        // bus's record gives each bus the "no enclosure is unstable" value.
        for (std::uint64_t bus = 0; bus < 8; ++bus)
            host.memory.put64(kEnviron + bus * kEnvironSize + 0x40, 0xFFFFFFFF);
    }
    void TearDown() override
    {
        // No view may write to target memory, whatever the test.
        EXPECT_TRUE(host.writes.empty());
        host.typedReads = nullptr;
        ExtensionTest::TearDown();
    }
    // Asserts that exactly one member was erased, so a misspelled name fails the test instead of
    // leaving the table unchanged. A failed ASSERT returns only from drop, so the test body still
    // runs on.
    void drop(const std::string& type, const std::string& field) { ASSERT_EQ(table.types[type].fields.erase(field), 1u); }

    testkit::TypedTable table;
};

bool endsWith(const std::string& text, const std::string& tail)
{
    // The size check comes first because the subtraction is unsigned. A tail longer than the text
    // would otherwise wrap around to a huge offset.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST_F(EnvironTypeFaults, ABusRecordWithoutItsSpeedProcessEndsTheLocalViewBeforeTheBusIsChecked)
{
    drop("CM_ENVIRON_LOCAL", "speed_process");
    // Out-of-range inputs such as 8 and -1 give the same single error, so the speed_process lookup
    // fails before the input is examined.
    for (const char* args : {"", "3", "8", "-1"}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(testkit::run("cmenvironlocal", args), "Error in reading speed_process offset of CM_ENVIRON_LOCAL \n");
    }
}

TEST_F(EnvironTypeFaults, ABusRecordWithoutEnclosuresEndsEachEnclosureOfTheDescriptorWalk)
{
    drop("CM_ENVIRON_LOCAL", "encl");
    const std::string failure = "Error in reading encl offset of CM_ENVIRON_LOCAL \n";
    EXPECT_EQ(testkit::run("cmencldesc", ""), "New !cmencldesc, input 0\n" + failure);
    std::string walk = "New !cmencldesc, input -1\n";
    // Input -1 walks all 64 enclosures (8 buses of 8), and each one prints the error and moves on.
    for (int encl = 0; encl < 64; ++encl)
        walk += failure;
    EXPECT_EQ(testkit::run("cmencldesc", "-1"), walk);
    // The LCC views end at the same lookup.
    for (const char* command : {"cmlccreaddata", "cmlccwritedata", "cmlccdebugdata"})
        EXPECT_EQ(testkit::run(command, "0"), failure) << command;
}

TEST_F(EnvironTypeFaults, ADescriptorWithoutWattageRatingsEndsAfterItsOwnLines)
{
    drop("CM_ENCL_DESC", "ps_wattage_rating");
    std::string out = testkit::run("cmencldesc", "0");
    // rfind at position 0 works as a starts-with test: it matches only when the output begins with
    // the heading.
    EXPECT_EQ(out.rfind("New !cmencldesc, input 0\ncm_environ_desc Info for encl v0: \n", 0), 0u) << out;
    EXPECT_TRUE(endsWith(out, " Encl. newly added          :NO\n"
                              "Error in reading ps_wattage_rating offset of CM_ENCL_DESC \n"))
        << out;
    EXPECT_EQ(out.find("Wattage"), std::string::npos);
    EXPECT_EQ(out.find("Stability"), std::string::npos);
}

TEST_F(EnvironTypeFaults, ADescriptorWithoutStabilityRecordsEndsAfterTheRatings)
{
    drop("CM_ENVIRON_LOCAL", "encl_stability");
    // ps_wattage_rating is 8 bytes at 0x20, holding the values for PS A and PS B in two 4-byte
    // halves.
    host.memory.put32(kDesc0 + 0x20, 450);
    host.memory.put32(kDesc0 + 0x24, 460);
    std::string out = testkit::run("cmencldesc", "0");
    EXPECT_TRUE(endsWith(out, " PS:A Wattage Rating       :450\n"
                              " PS:B Wattage Rating       :460\n"
                              "Error in reading encl_stability offset of CM_ENVIRON_LOCAL \n"))
        << out;
}

TEST_F(EnvironTypeFaults, AnLccReadRecordWithoutAPairEndsWhereThePairWouldBe)
{
    drop("LCC_ReadB", "ps_fault");
    // read_state is at 0x40 in the descriptor and ps_present at 0x18 in LCC_ReadB. The second
    // 4-byte half, at +4, is PS B, which the view shows as YES while PS A stays NO.
    host.memory.put32(kDesc0 + kReadStateOffset + 0x18 + 4, 1);  // ps_present[1]
    std::string out = testkit::run("cmlccreaddata", "0");
    EXPECT_TRUE(endsWith(out, "PS A Inserted?               :NO\n"
                              "PS B Inserted?               :YES\n"
                              "Error in reading ps_fault offset of LCC_ReadB \n"))
        << out;
}

TEST_F(EnvironTypeFaults, ADescriptorWithoutReturnStatusEndsAfterTheExtendedLines)
{
    drop("CM_ENCL_DESC", "retEnclStatInfo");
    // lcc_type sits at 0x38 of LCC_ReadB. With value 4 the view names the type and prints the four
    // extended lines before it reaches retEnclStatInfo.
    host.memory.put32(kDesc0 + kReadStateOffset + 0x38, 4);  // lcc_type
    std::string out = testkit::run("cmlccreaddata", "0");
    EXPECT_TRUE(endsWith(out, "Enclosure Type               :PALVO 2G\n"
                              "    Ext State Chg :0\n"
                              "    Encl Map Chg  :0\n"
                              "    Volt Marg Hi  :0\n"
                              "    Volt Marg Lo  :0\n"
                              "Error in reading retEnclStatInfo offset of CM_ENCL_DESC \n"))
        << out;
}

TEST_F(EnvironTypeFaults, AReturnStatusWithoutGeneralFaultWordsEndsAfterItsChangeCount)
{
    drop("LCC_RetEnclStatB", "genFltBytes");
    host.memory.put32(kDesc0 + kReadStateOffset + 0x38, 4);
    std::string out = testkit::run("cmlccreaddata", "0");
    EXPECT_TRUE(endsWith(out, "    Return Encl Status\n"
                              "      Drv Init Flt bmask    :0x0\n"
                              "      Gen Flt Chg        :0\n"
                              "Error in reading genFltBytes offset of LCC_RetEnclStatB \n"))
        << out;
}

TEST_F(EnvironTypeFaults, AWriteStateLargerThanTheBufferAbandonsTheCommand)
{
    // The table entry is 124 bytes. Raising it to 128 makes the view refuse the read, and the
    // command ends through its exception handler with no lines printed.
    table.types["CM_ENCL_DESC"].fields["write_state"] = {kWriteStateOffset, 128};
    EXPECT_EQ(testkit::run("cmlccwritedata", "0"),
              "Not enough space to read CM_ENCL_DESC-write_state\nCaught exception in cmlccwritedata()\n");
    // Also for an absent enclosure: the write state is fetched before the state.
    host.memory.put32(kDesc0 + kStateOffset, 0);
    EXPECT_EQ(testkit::run("cmlccwritedata", "0"),
              "Not enough space to read CM_ENCL_DESC-write_state\nCaught exception in cmlccwritedata()\n");
}

TEST_F(EnvironTypeFaults, ASmallerWriteStateLeavesTheRestOfTheBufferZero)
{
    // Only 8 bytes are read, although all 64 bytes at write_state hold 0x00010001 in every word.
    // Every line after the two pbc masks and PS A comes out 0x0000 or NO.
    table.types["CM_ENCL_DESC"].fields["write_state"] = {kWriteStateOffset, 8};
    for (std::uint32_t i = 0; i < 64; i += 4)
        host.memory.put32(kDesc0 + kWriteStateOffset + i, 0x00010001);
    EXPECT_EQ(testkit::run("cmlccwritedata", "0"),
              "LCC Write Info for encl 0: \n"
              "pbc bmask                         :0x0001\n"
              "pbc odis bmask                    :0x0001\n"
              "drv led bmask                     :0x0000\n"
              "Shutdown PS A?                    :YES\n"
              "Shutdown PS B?                    :NO\n"
              "Turn on LCC fault LED?            :NO\n"
              "Turn on Encl Fault LED?           :NO\n"
              "Bypass Cable 0 Loop?              :NO\n"
              "Bypass Cable 1 Loop?              :NO\n"
              "Disable O/P from Cable 0?         :NO\n"
              "Disable O/P from Cable 1?         :NO\n"
              "Bypass Cable 0?                   :NO\n"
              "Bypass Cable 1?                   :NO\n"
              "Disable O/P from PBC to SPA?      :NO\n"
              "Disable O/P from PBC to SPB?      :NO\n"
              "Disable O/P of MC from Cable 0?   :NO\n"
              "Disable O/P of MC from Cable 1?   :NO\n");
}

TEST_F(EnvironTypeFaults, ADescriptorWithoutDebugRegistersEndsAfterTheHeading)
{
    drop("CM_ENCL_DESC", "debug_state");
    // The heading prints before the debug_state lookup, and nothing follows the error.
    EXPECT_EQ(testkit::run("cmlccdebugdata", "0"),
              "LCC Debug Info for encl 0: \nError in reading debug_state offset of CM_ENCL_DESC \n");
}

TEST_F(EnvironTypeFaults, PlatformLimitsWithoutAPerBusArrayEndBeforeTheFruLine)
{
    drop("CM_GLOBAL_PLATFORM_LIMITS", "max_drives");
    // The licensed platform type at offset 0 is 10 and the bus count at offset 8 is 2. enable_ha
    // is left zero, so it prints NO.
    host.memory.put32(kLimits, 10);
    host.memory.put64(kLimits + 8, 2);
    EXPECT_EQ(testkit::run("cmglobalplatformlimits"),
              "Platform Limits Information \n"
              "Max. allowed LUNs            :0\n"
              "Licensed Platform Type       :10 (ORLENA)\n"
              "Licensed Bus Count           :2\n"
              "High Availability Enabled    :NO\n"
              "Error in reading max_drives offset of CM_GLOBAL_PLATFORM_LIMITS \n");
}

TEST_F(EnvironTypeFaults, ABackEndRecordWithoutBusesEndsTheBusView)
{
    drop("CM_BE_ENVIRON", "bus");
    // The lookup fails before bus 2 is read, so the view prints only the error.
    EXPECT_EQ(testkit::run("cmbeenviron", "2"), "Error in reading bus offset of CM_BE_ENVIRON \n");
}

}  // namespace
