// The name decoders of the 64-bit-target environment views, and the shared ones as this flavour
// has them.
#include "enclosure/encl_names.h"
#include "enclosure/lcc_names.h"
#include "enclosure/loop_names.h"
#include "extension_kit.h"
#include "lu_raid/status_shared.h"
#include "target64/enclosure/env_names64.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace brendl::t64;

// Adds nothing to testkit::ExtensionTest, so every test in this file runs under whatever setup and
// teardown that base class gives.
class Names64 : public testkit::ExtensionTest {};

// One table row: a one-argument decoder, the code to pass to it, and the exact text it must
// return. Both table tests loop over arrays of this struct, so a new case is one more initializer
// line.
struct Case {
    const char* (*decoder)(std::uint32_t);
    std::uint32_t value;
    const char* text;
};

// Each decoder is checked at the ends of its table and just past them. For example,
// fan_module_name names 0 and 3 and gives its fallback for 4. For pe_prom_fru_name, 0 and 25 frame
// the named range, and 14 is a gap inside it. prom_read_status_name gives "Success" for both 0 and
// 3, has a name for 255, and falls back at 256. Codes 1 and 5 of pe_prom_fru_name are left out
// here because they follow sim_odd_flag_copy, which is tested below.
TEST_F(Names64, SingleValueDecoders)
{
    // Leading and trailing spaces in the expected texts are part of what the decoders return:
    // EXPECT_STREQ compares every byte, so "Power Supply A Register " fails without its last
    // space. The 0xFFFFFFFF rows check that the largest code still gets the fallback.
    const Case cases[] = {
        {fan_module_name, 0, "FanA"},
        {fan_module_name, 3, "FanD"},
        {fan_module_name, 4, "Unknown Fan Module"},
        {mgmt_port_speed_name, 0, "10Mbps"},
        {mgmt_port_speed_name, 2, "1000Mbps"},
        {mgmt_port_speed_name, 3, "INVALID"},
        {mgmt_port_duplex_name, 0, "HALF DUPLEX"},
        {mgmt_port_duplex_name, 1, "FULL DUPLEX"},
        {mgmt_port_duplex_name, 2, "INVALID"},
        {shutdown_enable_name, 2, "UNCONDITIONAL_SHTDN"},
        {shutdown_enable_name, 3, "RESERVED"},
        {shutdown_enable_name, 4, "INVALID"},
        {led_blink_rate_name, 0, "LED_BLINK_OFF"},
        {led_blink_rate_name, 2, "LED_BLINK_0_50HZ"},
        {led_blink_rate_name, 7, "LED_BLINK_ON"},
        {led_blink_rate_name, 8, "INVALID"},
        {led_blink_rate_name, 0xFFFFFFFF, "INVALID"},
        {encl_prom_fru_name, 1, "LCC A"},
        {encl_prom_fru_name, 5, "Midplane"},
        {pe_prom_fru_name, 2, "SPA Power Supply 0"},
        {pe_prom_fru_name, 14, "Unrecognized Device"},
        {pe_prom_fru_name, 22, "SPB IO Slot 5"},
        {pe_prom_fru_name, 24, "SPB Power Supply 1"},
        {pe_prom_fru_name, 0, "Unrecognized Device"},
        {pe_prom_fru_name, 25, "Unrecognized Device"},
        {prom_read_status_name, 0, "Success"},
        {prom_read_status_name, 3, "Success"},
        {prom_read_status_name, 2, "Unknown Error"},
        {prom_read_status_name, 17, "Bus Arbitration Error"},
        {prom_read_status_name, 255, "Read Not Started Yet"},
        {prom_read_status_name, 256, "Unknown Error"},
        {fru_stability_fault_name, 0, "Asserted PBC"},
        {fru_stability_fault_name, 1, "DH Timeout"},
        {fru_stability_fault_name, 2, "Unknown Fault Type"},
        // The platform table of this flavour has four rows more.
        {brendl::platform_type_name, 17, "NUSTRO"},
        {brendl::platform_type_name, 18, "ULTERO"},
        {brendl::platform_type_name, 19, "HOLMAR"},
        {brendl::platform_type_name, 20, "FARNIS"},
        {brendl::platform_type_name, 21, "ESKOLA"},
        {brendl::platform_type_name, 22, "Invalid Platform"},
        {brendl::platform_type_name, 16, "Invalid Platform"},
        {brendl::platform_type_name, 4, "Invalid Platform"},
        {brendl::platform_type_name, 0xFFFFFFFF, "Invalid Platform"},
        // The LCC debug registers, shared with the 32-bit-target views.
        {brendl::lcc_register_name, 0, "Power Supply A Register "},
        {brendl::lcc_register_name, 3, "Insert 2 Register(Disks 0-7)"},
        {brendl::lcc_register_name, 4, "Unknown Register"},
    };
    for (const Case& c : cases) {
        // Labels any failure with the expected text and the code. Without it, a failing EXPECT
        // inside the loop reports only the loop's line and not which row failed.
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.value));
        // EXPECT_STREQ compares contents, not pointers, so a decoder may return a static table
        // entry or a shared buffer. The actual value comes first and the expected text second.
        EXPECT_STREQ(c.decoder(c.value), c.text);
    }
}

// The environment decoders shared with the 32-bit-target views, as this flavour's views name
// the codes: each table's ends and the values just past them.
TEST_F(Names64, SharedEnvironmentDecodersOfThisFlavour)
{
    using namespace brendl;
    // Same row format for the decoders shared with the 32-bit-target views. sps_state_name takes
    // whole-word codes, not small indices. encl_state_name has two different fallbacks: 3 and 7
    // give "Unknown State", while 5 gives "UNKNOWN STATE". sfp_speed_text prints only the low byte
    // of 0x1FF as 0xff. It lists one speed for each set bit it knows: 0x14 has bits 2 and 4 set
    // and gives two speeds.
    const Case cases[] = {
        {env_flag_name, 1, "CM ENV DEGRADED OPERATION"},
        {env_flag_name, 4, "CM ENV FIRST ENCL INVALID"},
        {env_flag_name, 8, "Unknown flag value"},
        {sps_state_name, 0x100202, "SPS READY"},
        {sps_state_name, 0x20000, "SPS NOT PRESENT"},
        {sps_state_name, 0x1010C, "SPS FAILED"},
        {sps_state_name, 0x100802, "Unknown State"},
        {speed_process_state_name, 0, " CM_SPEED_PROCESS_IDLE"},
        {speed_process_state_name, 2, "CM_SPEED_PROCESS_CHANGING_SPEED "},
        {speed_process_state_name, 4, "CM_SPEED_PROCESS_COMPLETED_PROC"},
        {speed_process_state_name, 5, "Unknown"},
        {encl_state_name, 3, "Unknown State"},
        {encl_state_name, 5, "UNKNOWN STATE"},
        {encl_state_name, 6, "TRANSITIONING"},
        {encl_state_name, 7, "Unknown State"},
        // 9 and 39 are both a back-end fault recovery; 30 to 38 and above 39 are unknown.
        {encl_fault_symptom_name, 9, "CM ENCL SYM BE FLT RECOVERY FAULT"},
        {encl_fault_symptom_name, 28, "CM ENCL SYM SFP UNQUAL ERROR"},
        {encl_fault_symptom_name, 29, "CM ENCL SYM UNSTABLE ENCL"},
        {encl_fault_symptom_name, 30, "Unknown Fault Symptom"},
        {encl_fault_symptom_name, 38, "Unknown Fault Symptom"},
        {encl_fault_symptom_name, 39, "CM ENCL SYM BE FLT RECOVERY FAULT"},
        {encl_fault_symptom_name, 40, "Unknown Fault Symptom"},
        {encl_flag_name, 0x20, "CM ENCL FLASHING LEDS "},
        {encl_flag_name, 0x800, "CM ENCL PHYSICAL END"},
        {encl_flag_name, 0x100, "Unknown Flags"},
        {encl_type_name, 5, "Palvo 4G Enclosure"},
        {encl_type_name, 0, "Unknown Encl type"},
        {encl_drive_type_name, 0, "Unknown Enclosure Drive type"},
        {encl_drive_type_name, 4, "Ivrel drive in Palvo Enclosure"},
        {encl_drive_type_name, 5, "Unknown Encl Drive type"},
        {lcc_type_name, 0, "Unknown LCC Type"},
        {lcc_type_name, 4, "4G Palvo "},
        {lcc_type_name, 5, "Unknown"},
        {be_loop_flag_name, 0x100, "Porcess Target Poll"},
        {be_loop_flag_name, 0x200, "Target Poll Pending"},
        {be_loop_flag_name, 0x400, "Unknown Flags"},
        {discovery_mode_name, 1, "Manual Discovery Mode"},
        {discovery_mode_name, 2, "Unknown Discovery Mode"},
        {loop_fault_symptom_name, 7, "Resume Loop Failed"},
        {loop_fault_symptom_name, 8, "Unknown Fault Symptom"},
        {fault_recovery_state_name, 0, "Fault Recovery Init"},
        {fault_recovery_state_name, 8, "Fault Recovery done"},
        {fault_recovery_state_name, 9, "Unknown state"},
        {recovery_discovery_flag_name, 2, "Recovery Discovery Bad"},
        {recovery_discovery_flag_name, 0, "Unknown flag"},
        {recovery_drive_flag_name, 2, "Recovery Drive Fault"},
        {recovery_drive_flag_name, 3, "Unknown flag"},
        {loop_command_name, 0x8001, "Discover Loop"},
        {loop_command_name, 0x8008, "Fail Loop"},
        {loop_command_name, 0x8009, "Unknown Command"},
        {loop_command_status_name, 0x8042, "Command Rejected"},
        {loop_command_status_name, 0x8043, "Unknown Status"},
        {loop_status_name, 0x8065, "Loop Invalid Lip"},
        {loop_status_name, 0x8066, "Unknown status"},
        {loop_slot_state_name, 0x8081, "Slot unknown"},
        {loop_slot_state_name, 0x8085, "Slot Suspected"},
        {loop_slot_state_name, 0x8086, "Unknown"},
        {peer_boot_state_name, 4, "Dumping"},
        {peer_boot_state_name, 5, "Unknown"},
        {lcc_request_status_name, 4, "LCC_REQUEST_DONE"},
        {lcc_request_status_name, 5, "Unknown Command Status"},
        {sfp_status_name, 3, "CHECKSUM FAILED"},
        {sfp_status_name, 4, "Unknown Status 0x4"},
        {sfp_speed_text, 0x1FF, "0xff - 8G 4G 2G 1G"},
        {sfp_speed_text, 0x14, "0x14 - 4G 2G"},
    };
    // Same traced loop as the first test, so a failure names its row.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.value));
        EXPECT_STREQ(c.decoder(c.value), c.text);
    }
}

// power_supply_name depends on both the index and the supply count. With 2 supplies, index 0 is
// PSA0 and index 1 is PSB0. With 4 supplies, indices 0–1 are side A and 2–3 are side B, so 1 of 4
// is PSA1. A count of 3, or an index at or past the count, gives the fallback.
TEST_F(Names64, PowerSupplyNamesDependOnTheNumberOfSupplies)
{
    const struct {
        std::uint32_t supply, supplies;
        const char* text;
    } cases[] = {
        {0, 2, "PSA0"}, {1, 2, "PSB0"}, {0, 4, "PSA0"}, {1, 4, "PSA1"}, {2, 4, "PSB0"}, {3, 4, "PSB1"},
        {2, 2, "Unknown Power Supply"}, {0, 3, "Unknown Power Supply"}, {4, 4, "Unknown Power Supply"},
    };
    // The streamed text names the failing pair, for example "1 of 4", since this loop has no
    // SCOPED_TRACE.
    for (const auto& c : cases)
        EXPECT_STREQ(power_supply_name(c.supply, c.supplies), c.text) << c.supply << " of " << c.supplies;
}

// The global brendl::sim_odd_flag_copy swaps the two SP names that pe_prom_fru_name gives for FRU
// codes 1 and 5.
TEST_F(Names64, TheLocalAndThePeerSpFollowTheCopiedSimOddFlag)
{
    EXPECT_STREQ(pe_prom_fru_name(1), "SPA");
    EXPECT_STREQ(pe_prom_fru_name(5), "SPB");
    brendl::sim_odd_flag_copy = 1;
    EXPECT_STREQ(pe_prom_fru_name(1), "SPB");
    EXPECT_STREQ(pe_prom_fru_name(5), "SPA");
    // The global outlives this test. If it stayed at 1, any later test in the same binary that
    // decodes FRU 1 or 5 would see the swapped names.
    brendl::sim_odd_flag_copy = 0;
}

// Reason builders turn a bit mask into lines, one per named set bit, each indented by two tabs. A
// zero mask gives a single "did not turn on" line. A mask with only unnamed bits gives an empty
// string, for example 0x20000 for the xPE reasons and 0x1000 for the enclosure reasons. In
// port_led_state_text, each set bit adds a word and a space, and 0 gives "OFF".
TEST_F(Names64, ReasonTexts)
{
    // Text expected for a mask with all 32 bits set. It has seventeen lines, one for each of the
    // low seventeen bits, and it is the longest text any row here produces.
    const std::string allXpe =
        "\t\txPE Fan Fault\n\t\txPE Power Supply Fault\n\t\txPE Peer SP Fault\n\t\txPE SPS Fault\n"
        "\t\txPE CMI Fault\n\t\txPE Resume PROM Fault\n\t\txPE Bad Enclosure State Fault\n"
        "\t\txPE Mgmt Module Fault\n\t\txPE SFP Fault\n\t\txPE I/O Module Fault\n\t\txPE I/O Annex Fault\n"
        "\t\tCTLCMD Induced LED\n\t\txPE Power Supply SMBus Access Fault\n\t\txPE Fan SMBus Access Fault\n"
        "\t\txPE Mgmt Module SMBus Access Fault\n\t\txPE I/O Module SMBus Access Fault\n"
        "\t\txPE I/O Annex SMBus Access Fault\n";
    const struct {
        const char* (*builder)(std::uint32_t);
        std::uint32_t value;
        // Kept as a std::string so that EXPECT_EQ compares contents with the returned const char*,
        // not pointer values.
        std::string text;
    } cases[] = {
        {xpe_fault_led_reasons, 0, "\t\tDravel did not turn on xPE Fault LED\n"},
        {xpe_fault_led_reasons, 0x3, "\t\txPE Fan Fault\n\t\txPE Power Supply Fault\n"},
        {xpe_fault_led_reasons, 0x20000, ""},
        {xpe_fault_led_reasons, 0xFFFFFFFF, allXpe},  // all 17 lines, within the buffer
        {encl_fault_led_reasons, 0, "\t\tDravel did not turn on VDX Fault LED\n"},
        {encl_fault_led_reasons, 0x900, "\t\tDrive Fault\n\t\tCTLCMD Induced LED\n"},
        {encl_fault_led_reasons, 0x1000, ""},
        {encl_fault_led_reasons, 0x600, "\t\tLCC Communication Fault\n\t\tPeer LCC Fault\n"},
        {port_led_state_text, 0, "OFF"},
        {port_led_state_text, 0xC, "2G 4G "},
        {port_led_state_text, 0xF, "FAULTED MARKED 2G 4G "},
        {port_led_state_text, 0x10, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const char* text = c.builder(c.value);
        EXPECT_EQ(text, c.text);
        // Every result, the seventeen-line one included, must stay shorter than kReasonTextRoom.
        EXPECT_LT(std::strlen(text), kReasonTextRoom);
    }
}

// All three builders return the same buffer. Each call overwrites the text of the one before, so a
// caller must print or copy a result before it calls another builder.
TEST_F(Names64, TheBuildersShareOneBuffer)
{
    const char* reasons = encl_fault_led_reasons(0x1);
    EXPECT_STREQ(reasons, "\t\tFan Fault\n");
    const char* port = port_led_state_text(0x10);
    // Pointer equality shows the buffer is shared, not just equal in content.
    EXPECT_EQ(port, reasons);
    // port_led_state_text(0x10) wrote an empty string into the buffer that reasons still points
    // at.
    EXPECT_STREQ(reasons, "");  // the earlier text is gone
    xpe_fault_led_reasons(0x1);
    // The xPE builder rewrote the buffer again, so the pointer kept from the port call now reads
    // the xPE text.
    EXPECT_STREQ(port, "\t\txPE Fan Fault\n");
}

}  // namespace
