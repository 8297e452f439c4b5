// The processor-enclosure views (!xpereaddata, !xpewritedata, !cmxpedesc, !cmxpeflt) and the
// enclosure fault view (!cmenclflt) over the fixture module's records, for both forms of the fan
// faults: one byte a module (logicalFault) and one BOOL a module (fanLogicalFault).
#include "views64_target.h"

#include <string>

namespace {

using views64::hex16;

// Each test runs twice, over the byte-fan build and over the BOOL-fan build, and must give the
// same text for both.
class XpeViews : public views64::Views64, public ::testing::WithParamInterface<bool> {
protected:
    // The parameter is read in the constructor because the base class takes the module path there.
    XpeViews() : Views64(GetParam() ? BOOL_FANS_DIR "/veridador.sys" : FIXTURE_DIR "/x64/veridador.sys") {}

    // The fan member's name follows the parameter, so the tests set fan i without knowing which
    // form the build has.
    void setFan(std::uint32_t i, std::uint64_t value)
    {
        xpe().set(x("xpe_read_state.xpe_fan_sum.") + (GetParam() ? "fanLogicalFault[" : "logicalFault[") +
                      std::to_string(i) + "]",
                  value);
    }
    // Supply i's member, given as a path below its psInfo entry.
    void setSupply(std::uint32_t i, const std::string& member, std::uint64_t value)
    {
        xpe().set(x("xpe_read_state.xpe_ps_sum.psInfo[" + std::to_string(i) + "].") + member, value);
    }
    // Two supplies, five fans (the fifth past the named ones), two faulted, the multiple-fan flag
    // beside a set neighbour.
    void setReadData()
    {
        // The views take their loop counts from the platform limits, not from the summaries.
        limits().set("max_system_ps_count", 2).set("max_fan_module_count", 5);
        setSupply(0, "psStatus.okayToShutdown", 1);
        // The expected text shows 2 as UNCONDITIONAL_SHTDN and 3 as RESERVED; the outer
        // okayToShutdown of 4 shows as INVALID.
        setSupply(0, "psStatus.Tap12V_1", 2);
        setSupply(0, "psStatus.Tap12V_2", 3);
        setSupply(0, "psStatus.inserted", 1);
        setSupply(0, "psStatus.ACFail", 1);
        setSupply(0, "logicalFault", 1);
        setSupply(0, "okayToShutdown", 4);
        setSupply(1, "psStatus.inserted", 1);
        setSupply(1, "psStatus.generalFault", 1);
        // Fans 1 and 4 print as FanB and as the fifth fan, which has no name and prints as Unknown
        // Fan Module.
        setFan(1, 1);
        setFan(4, 1);
        // An LED value of 8 prints as INVALID.
        xpe().set(x("xpe_read_state.xpe_fan_sum.fanSummary.multFanFault"), 1)
            .set(x("xpe_read_state.xpe_fan_sum.fanSummary.spareFault"), 1)
            .set(x("xpe_read_state.xpe_led_sum.EnclosureFaultLED"), 8);
    }
};

// The name generator gives the two runs the suffixes BoolFans and ByteFans.
INSTANTIATE_TEST_SUITE_P(FanForms, XpeViews, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "BoolFans" : "ByteFans"; });

// The whole output for setReadData; later tests compare against its prefixes.
const std::string kReadDataText =
    "xPE Read Info \n"
    "PSA0 Shutdown?         :OK_TO_SHTDN\n"
    "PSA0 Tap_12V_1?        :UNCONDITIONAL_SHTDN\n"
    "PSA0 Tap_12V_2?        :RESERVED\n"
    "PSA0 Inserted?         :YES\n"
    "PSA0 Faulted?          :NO\n"
    "PSA0 AC Faulted?       :YES\n"
    "PSA0 Amb Overtemp?     :NO\n"
    "PSA0 Logical Fault?    :YES\n"
    "PSA0 Shutdown?         :INVALID\n"
    "PSB0 Shutdown?         :NOT_OK_TO_SHTDN\n"
    "PSB0 Tap_12V_1?        :NOT_OK_TO_SHTDN\n"
    "PSB0 Tap_12V_2?        :NOT_OK_TO_SHTDN\n"
    "PSB0 Inserted?         :YES\n"
    "PSB0 Faulted?          :YES\n"
    "PSB0 AC Faulted?       :NO\n"
    "PSB0 Amb Overtemp?     :NO\n"
    "PSB0 Logical Fault?    :NO\n"
    "PSB0 Shutdown?         :NOT_OK_TO_SHTDN\n"
    "FanA faulted?          :NO\n"
    "FanB faulted?          :YES\n"
    "FanC faulted?          :NO\n"
    "FanD faulted?          :NO\n"
    "Unknown Fan Module faulted?          :YES\n"
    "MultiFanFlt          :YES\n"
    "xPE Fault LED status : INVALID\n";

// --- !xpereaddata

TEST_P(XpeViews, ReadDataOfTwoSuppliesAndFiveFans)
{
    setReadData();
    EXPECT_EQ(testkit::run("xpereaddata"), kReadDataText);
}

// Four supplies are named PSA0, PSA1, PSB0 and PSB1 in that order, while a count of three names
// none of them.
TEST_P(XpeViews, SupplyCountsNameTheSupplies)
{
    const struct {
        std::uint32_t count;
        std::vector<std::string> names;
    } cases[] = {
        {0, {}},
        {4, {"PSA0", "PSA1", "PSB0", "PSB1"}},
        {3, {"Unknown Power Supply", "Unknown Power Supply", "Unknown Power Supply"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        // The fan count is set to 0 each time; the LED left at 0 prints LED_BLINK_OFF.
        limits().set("max_system_ps_count", c.count).set("max_fan_module_count", 0);
        std::string want = "xPE Read Info \n";
        for (const std::string& name : c.names)
            want += name + " Shutdown?         :NOT_OK_TO_SHTDN\n" + name + " Tap_12V_1?        :NOT_OK_TO_SHTDN\n" +
                    name + " Tap_12V_2?        :NOT_OK_TO_SHTDN\n" + name + " Inserted?         :NO\n" + name +
                    " Faulted?          :NO\n" + name + " AC Faulted?       :NO\n" + name +
                    " Amb Overtemp?     :NO\n" + name + " Logical Fault?    :NO\n" + name +
                    " Shutdown?         :NOT_OK_TO_SHTDN\n";
        // A fan count of 0: no fan lines and no multiple-fan line, the LED line still follows.
        want += "xPE Fault LED status : LED_BLINK_OFF\n";
        EXPECT_EQ(testkit::run("xpereaddata"), want);
    }
}

// With both counts at 0xFFFFFFFF the output ends at 4 supplies and 8 fans; all 4 supplies are
// unnamed, as in the count-3 case, while fans 0 to 3 keep the names A to D.
TEST_P(XpeViews, HugeCountsStopAtTheElementsTheSummariesHold)
{
    limits().set("max_system_ps_count", 0xFFFFFFFF).set("max_fan_module_count", 0xFFFFFFFF);
    xpe().set(x("xpe_read_state.xpe_led_sum.EnclosureFaultLED"), 7);
    std::string want = "xPE Read Info \n";
    for (int i = 0; i < 4; ++i)
        want += "Unknown Power Supply Shutdown?         :NOT_OK_TO_SHTDN\n"
                "Unknown Power Supply Tap_12V_1?        :NOT_OK_TO_SHTDN\n"
                "Unknown Power Supply Tap_12V_2?        :NOT_OK_TO_SHTDN\n"
                "Unknown Power Supply Inserted?         :NO\n"
                "Unknown Power Supply Faulted?          :NO\n"
                "Unknown Power Supply AC Faulted?       :NO\n"
                "Unknown Power Supply Amb Overtemp?     :NO\n"
                "Unknown Power Supply Logical Fault?    :NO\n"
                "Unknown Power Supply Shutdown?         :NOT_OK_TO_SHTDN\n";
    want += "FanA faulted?          :NO\n"
            "FanB faulted?          :NO\n"
            "FanC faulted?          :NO\n"
            "FanD faulted?          :NO\n";
    for (int i = 4; i < 8; ++i)
        want += "Unknown Fan Module faulted?          :NO\n";
    want += "MultiFanFlt          :NO\n"
            "xPE Fault LED status : LED_BLINK_ON\n";
    EXPECT_EQ(testkit::run("xpereaddata"), want);
}

TEST_P(XpeViews, ABreakStopsTheSupplyLoop)
{
    setReadData();
    // Breaking after one poll leaves only the first supply's lines, so the expected text is the
    // prefix before the first PSB0.
    host.breakAfterPolls(1);
    const std::string out = testkit::run("xpereaddata");
    EXPECT_EQ(out, kReadDataText.substr(0, kReadDataText.find("PSB0")));
}

// --- !xpewritedata

TEST_P(XpeViews, WriteDataShowsTheLastValuesWritten)
{
    // The 64-bit values have only bit 32 set and still print YES and ON, so those checks cover the
    // whole value and not only its low 32 bits; speed 2 prints 1000Mbps and duplex 1 prints FULL
    // DUPLEX.
    xpe().set(x("xpe_write_state.shut_spa_enable"), 2)
        .set(x("xpe_write_state.shut_spb_enable"), 1)
        .set(x("xpe_write_state.encl_fault_led"), 0x100000000ull)
        .set(x("xpe_write_state.mgmt_fru_config_mode"), 5)
        .set(x("xpe_write_state.mgmt_port_auto_neg"), 0x100000000ull)
        .set(x("xpe_write_state.mgmt_port_speed"), 2)
        .set(x("xpe_write_state.mgmt_port_duplex_mode"), 1);
    EXPECT_EQ(testkit::run("xpewritedata"),
              "xPE Write Info \n"
              "Shutdown SP A?               :UNCONDITIONAL_SHTDN\n"
              "Shutdown SP B?               :OK_TO_SHTDN\n"
              "Turn on Encl. Fault LED      :YES\n"
              "Mgmt vLanConfigMode          :0x05\n"
              "Mgmt Port Auto Negotiate?    :ON\n"
              "Mgmt Port Speed              :1000Mbps\n"
              "Mgmt Port Duplex             :FULL DUPLEX\n");
}

TEST_P(XpeViews, UnreadableWriteStateIsReportedAndShownAsZero)
{
    // Resolving the environ symbol to unmapped memory makes the write state unreadable; the view
    // reports the read and then prints every field as zero, for example speed 0 as 10Mbps.
    host.resolve("VERIDADOR!cm_environ_local", views64::kUnmapped);
    // Both offsets come from the module's types, so the expected address follows the record
    // layout.
    const std::uint32_t xpeOffset = target->module("veridador").place("CM_ENVIRON_LOCAL", "xpe_encl_environ").offset;
    const std::uint32_t writeOffset = target->module("veridador").place("CM_XPE_ENV_DESC", "xpe_write_state").offset;
    EXPECT_EQ(testkit::run("xpewritedata"),
              "Err reading the CM_XPE_WRITE_STATE at " + hex16(views64::kUnmapped + xpeOffset + writeOffset) +
                  "\n"
                  "xPE Write Info \n"
                  "Shutdown SP A?               :NOT_OK_TO_SHTDN\n"
                  "Shutdown SP B?               :NOT_OK_TO_SHTDN\n"
                  "Turn on Encl. Fault LED      :NO\n"
                  "Mgmt vLanConfigMode          :0x00\n"
                  "Mgmt Port Auto Negotiate?    :OFF\n"
                  "Mgmt Port Speed              :10Mbps\n"
                  "Mgmt Port Duplex             :HALF DUPLEX\n");
}

// --- !cmxpedesc

TEST_P(XpeViews, DescriptorOfAPresentXpe)
{
    // The symptom 19 prints as 0x13, and the flags 0x901 print two named flags with an Unknown
    // Flags line between them.
    xpe().set(x("state"), 1)
        .set(x("fault_symptom"), 19)
        .set(x("flags"), 0x901)
        .set(x("num_writes_outstanding"), 3)
        .set(x("xpe_force_read_flags"), 0xA5)
        .set(x("xpe_poll_fail_count"), 9)
        .set(x("xpeFaultLedReason"), 0x3);
    EXPECT_EQ(testkit::run("cmxpedesc"),
              "xPE Encl Desc: \n"
              " xPE Encl. State            :1\n"
              "\t\tCM ENCL OK\n"
              " Fault Symptom              :0x13\n"
              "\t\tCM ENCL SYM LOOP SPEED MISMATCH\n"
              " Encl. Flags                :0x00000901\n"
              "        CM ENCL PHYSICAL END\n"
              "        Unknown Flags\n"
              "        CM ENCL LOGICAL END\n"
              " Num Writes Outstanding     :0x0003\n"
              " XPE Force Read Flags       :0x000000a5\n"
              " XPE Poll Fail Count        :0x00000009\n"
              " XPE Fault Led Reason       :0x00000003\n");
}

TEST_P(XpeViews, AnAbsentXpe)
{
    // SetUp leaves the state at zero, which both views report as absent; the fault view starts
    // with a newline.
    EXPECT_EQ(testkit::run("cmxpedesc"), "xPE is not present\n");
    EXPECT_EQ(testkit::run("cmxpeflt"), "\nxPE is not present\n");
}

// --- !cmxpeflt

TEST_P(XpeViews, FaultViewByReasonWord)
{
    // The full read data, so that each reason can print its additional info.
    setReadData();
    xpe().set(x("state"), 1);
    const struct {
        std::uint32_t led;
        std::uint32_t reasons;
        std::string tail;
    } cases[] = {
        {0, 0x3, ""},  // LED off: nothing after the LED line, whatever the reasons
        {8, 0, "Environmental did not turn on xPE Fault LED\n"},
        {8, 1,
         "\t\txPE Fan Fault\n"
         "Additional Info related to xPE Fault LED:\n"
         "\tFanA Flt: 0\tFanB Flt: 1\tFanC Flt: 0\tFanD Flt: 0\tUnknown Fan Module Flt: 1\tMultiFanFlt 1\n"
         "\txPE Enclosure State CM ENCL OK\n"},
        {8, 2,
         "\t\txPE Power Supply Fault\n"
         "\n\tPSA0 GeneralFlt: 0\tPSA0 AmbOt: 0\tPSA0 LogicalFault: 1\t"
         "\n\tPSB0 GeneralFlt: 1\tPSB0 AmbOt: 0\tPSB0 LogicalFault: 0\t"
         "\txPE Enclosure State CM ENCL OK\n"},
        {8, 8, "\t\txPE SPS Fault\n\txPE Enclosure State CM ENCL OK\n"},
    };
    // With LED 8 and reason 0 the view says the environmental code did not turn the LED on;
    // reasons 1, 2 and 8 give the fan, supply and SPS lines. The supply info has no newline before
    // the enclosure-state line.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reasons);
        xpe().set(x("xpe_read_state.xpe_led_sum.EnclosureFaultLED"), c.led).set(x("xpeFaultLedReason"), c.reasons);
        // 8 prints as INVALID and 0 as LED_BLINK_OFF, as in kReadDataText.
        const std::string led = c.led == 0 ? "LED_BLINK_OFF" : "INVALID";
        EXPECT_EQ(testkit::run("cmxpeflt"), "\nxPE Fault LED status : " + led + "\n" + c.tail);
    }
}

TEST_P(XpeViews, FanReasonWithoutFanModules)
{
    // State 3 prints Unknown State and LED 3 prints LED_BLINK_1HZ; with no fan count set, the
    // additional info line holds only its tab.
    xpe().set(x("state"), 3).set(x("xpeFaultLedReason"), 1).set(x("xpe_read_state.xpe_led_sum.EnclosureFaultLED"), 3);
    EXPECT_EQ(testkit::run("cmxpeflt"),
              "\nxPE Fault LED status : LED_BLINK_1HZ\n"
              "\t\txPE Fan Fault\n"
              "Additional Info related to xPE Fault LED:\n\t"
              "\txPE Enclosure State Unknown State\n");
}

// The fault view asks for the fan summary's offset before the fan count: a type without it ends the
// view there, before any fan entry, also without fans. The read-data view asks for it only when
// there are fans.
TEST_P(XpeViews, AFanSummaryMissingFromTheTypes)
{
    setReadData();
    // Reason 3 names both the fan fault and the supply fault.
    xpe().set(x("state"), 1).set(x("xpeFaultLedReason"), 3);
    EXPECT_NE(testkit::run("cmxpeflt").find("\tMultiFanFlt 1\n"), std::string::npos) << "the sound summary first";
    // The wrapped answers hide the fanSummary field from the type queries, while the earlier check
    // passed with the full types.
    host.typedReads = testkit::withoutField(host.typedReads, "fanSummary");
    const std::string missing = "Error in reading fanSummary offset of XPE_FAN_SUMMARY \n";
    const std::string fault = "\nxPE Fault LED status : INVALID\n"
                              "\t\txPE Fan Fault\n"
                              "\t\txPE Power Supply Fault\n"
                              "Additional Info related to xPE Fault LED:\n\t" + missing;
    const struct {
        const char* command;
        std::uint32_t fans;
        std::string want;
    } cases[] = {
        {"cmxpeflt", 5, fault},
        {"cmxpeflt", 0, fault},
        {"xpereaddata", 5, kReadDataText.substr(0, kReadDataText.find("MultiFanFlt")) + missing},
        {"xpereaddata", 0, kReadDataText.substr(0, kReadDataText.find("FanA")) + "xPE Fault LED status : INVALID\n"},
    };
    // Only the fan count changes between cases; the other records stay as setReadData left them.
    for (const auto& c : cases) {
        limits().set("max_fan_module_count", c.fans);
        EXPECT_EQ(testkit::run(c.command), c.want) << c.command << " with " << c.fans << " fans";
    }
}

// --- !cmenclflt

class EnclosureFault : public views64::Views64 {
protected:
    // Bus 1's record, whose encl[1] entry the argument 9 reaches, as the expected text shows.
    testkit::RecordBuilder& bus1() { return buses[1]; }
};

TEST_F(EnclosureFault, BoundAndAbsentEnclosure)
{
    // 64 and -1 are out of range and print only the bound.
    EXPECT_EQ(testkit::run("cmenclflt", "64"), "\nEnter a value for encl. between 0 and 63\n");
    EXPECT_EQ(testkit::run("cmenclflt", "-1"), "\nEnter a value for encl. between 0 and 63\n");
    EXPECT_EQ(testkit::run("cmenclflt", "9"), "\nThe enclosure requested is 1\nEnclosure 9 is not present\n");
    // No argument asks for enclosure 0, and the enclosure state left at zero reads as not present.
    EXPECT_EQ(testkit::run("cmenclflt"), "\nThe enclosure requested is 0\nEnclosure 0 is not present\n");
}

TEST_F(EnclosureFault, RequestAndReasonWords)
{
    // Each fault array has an A entry at 0 and a B entry at 1; the values alternate so that each
    // column shows which entry it read.
    bus1().set("encl[1].state", 1)
        .set("encl[1].read_state.single_fan_fault[1]", 1)
        .set("encl[1].read_state.mult_fan_fault[0]", 1)
        .set("encl[1].read_state.ps_fault[1]", 1)
        .set("encl[1].read_state.thermal_fault[0]", 1)
        .set("encl[1].read_state.mc_cable_fault[1]", 1);
    const std::string head = "\nThe enclosure requested is 1\n";
    // With the write image's LED at 0 the view prints OFF and nothing more, whatever the read
    // state holds.
    EXPECT_EQ(testkit::run("cmenclflt", "9"), head + "VDX Fault LED status : OFF\n");

    bus1().set("encl[1].write_state.encl_fault_led", 1);
    EXPECT_EQ(testkit::run("cmenclflt", "9"),
              head + "VDX Fault LED status : ON\nEnvironmental did not turn on Fault LED\n");

    // 0x900 prints two reason lines, followed by the additional info from the read state.
    bus1().set("encl[1].faultLedReason", 0x900);
    EXPECT_EQ(testkit::run("cmenclflt", "9"), head +
                                                  "VDX Fault LED status : ON\n"
                                                  "\t\tDrive Fault\n"
                                                  "\t\tCTLCMD Induced LED\n"
                                                  "Additional Info related to VDX Fault LED:\n"
                                                  "\tSingleFltA 0,SingleFltB 1,MultiFltA 1,MultiFltB 0\n"
                                                  "\tPsFltA 0, PsFltB 1, ThermalFltA 1, ThermalFltB 0\n"
                                                  "\tVDX Enclosure State CM ENCL OK\n"
                                                  "\tMcCableFltA 0, McCableFltB 1\n");
}

TEST_F(EnclosureFault, UnreadableWriteImageEndsTheView)
{
    bus1().set("encl[1].state", 1).set("encl[1].write_state.encl_fault_led", 1);
    const std::uint64_t write = bus1().at("encl[1].write_state");
    // The failed four bytes lie 100 bytes into the write image, yet the whole read fails and the
    // message names the image's start.
    host.memory.failReads(write + 100, 4);
    EXPECT_EQ(testkit::run("cmenclflt", "9"),
              "\nThe enclosure requested is 1\nRead LCC_WB @ 0x" + hex16(write) + " failed.\n");
}

}  // namespace
