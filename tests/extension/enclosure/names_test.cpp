// The enclosure, drive, platform and back-end name decoders.
#include "enclosure/encl_names.h"
#include "enclosure/loop_names.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

namespace names_test {
namespace {

using namespace brendl;

// One decoder call and the text it must return; decoder is only the label printed when the case
// fails.
struct NameCase {
    const char* decoder;
    // Each decoder takes a 32-bit code and returns a C string, and the std::function lets decoders
    // of different names share one table.
    std::function<const char*(std::uint32_t)> fn;
    std::uint32_t value;
    // Held as std::string so EXPECT_EQ compares the decoder's characters, not the pointer it
    // returns.
    std::string want;
};

// Each decoder is checked at some of its rows and just past them, where it must return its own
// fallback text.
TEST(EnclosureNames, EachDecoderNamesItsRowsAndFallsBack) {
    // Texts are compared character for character, so the leading and trailing spaces, letter case
    // and spelling in each decoder's table must stay as they are. Gaps inside a table fall back
    // too: encl_fault_symptom_abbrev names 21 and 25 but returns UNKNOWN for 22 and 24, and
    // platform_type_name names 1 and 17 but not 4 or 16. sps_state_name falls back for 0x100203
    // beside its 0x100202 row, and be_loop_flag_name returns Unknown Flags for 0x3 as well as for
    // 0x400, just past its 0x200 row.
    const NameCase cases[] = {
        {"encl_state_abbrev", encl_state_abbrev, 0, "MIS"},
        {"encl_state_abbrev", encl_state_abbrev, 3, "BYP"},
        {"encl_state_abbrev", encl_state_abbrev, 5, "UNKN"},
        {"encl_state_abbrev", encl_state_abbrev, 6, "TRANS"},
        {"encl_state_name", encl_state_name, 3, "Unknown State"},
        {"encl_state_name", encl_state_name, 5, "UNKNOWN STATE"},
        {"encl_state_name", encl_state_name, 6, "TRANSITIONING"},
        {"encl_fault_symptom_abbrev", encl_fault_symptom_abbrev, 21, "SPD CHG RET EXD"},
        {"encl_fault_symptom_abbrev", encl_fault_symptom_abbrev, 22, "UNKNOWN"},
        {"encl_fault_symptom_abbrev", encl_fault_symptom_abbrev, 24, "UNKNOWN"},
        {"encl_fault_symptom_abbrev", encl_fault_symptom_abbrev, 25, "SFP INVALID INFO"},
        {"encl_fault_symptom_abbrev", encl_fault_symptom_abbrev, 30, "POST DETECTED FAULT"},
        {"encl_fault_symptom_abbrev", encl_fault_symptom_abbrev, 31, "UNKNOWN"},
        {"encl_fault_symptom_name", encl_fault_symptom_name, 15, "CM ENCL A AND B LCC BE LOOP INCORRECTLY CABLED"},
        {"encl_fault_symptom_name", encl_fault_symptom_name, 22, "CM ENCL SYM DRIVE TYPE MISMATCH"},
        {"encl_fault_symptom_name", encl_fault_symptom_name, 29, "CM ENCL SYM UNSTABLE ENCL"},
        {"encl_fault_symptom_name", encl_fault_symptom_name, 30, "Unknown Fault Symptom"},
        {"encl_type_name", encl_type_name, 0, "Unknown Encl type"},
        {"encl_type_name", encl_type_name, 5, "Palvo 4G Enclosure"},
        {"lcc_type_name", lcc_type_name, 0, "Unknown LCC Type"},
        {"lcc_type_name", lcc_type_name, 3, "2G Palvo "},
        {"lcc_type_name", lcc_type_name, 4, "4G Palvo "},
        {"lcc_type_name", lcc_type_name, 5, "Unknown"},
        {"encl_drive_type_name", encl_drive_type_name, 3, "ATA2 drive on Govar"},
        {"encl_drive_type_name", encl_drive_type_name, 5, "Unknown Encl Drive type"},
        {"platform_type_name", platform_type_name, 1, "QR1"},
        {"platform_type_name", platform_type_name, 17, "NUSTRO"},
        {"platform_type_name", platform_type_name, 0, "Invalid Platform"},
        {"platform_type_name", platform_type_name, 4, "Invalid Platform"},
        {"platform_type_name", platform_type_name, 16, "Invalid Platform"},
        {"platform_type_name", platform_type_name, 0xFFFFFFFF, "Invalid Platform"},
        {"sps_state_name", sps_state_name, 0x100202, "SPS READY"},
        {"sps_state_name", sps_state_name, 0x20000, "SPS NOT PRESENT"},
        {"sps_state_name", sps_state_name, 0x1010C, "SPS FAILED"},
        {"sps_state_name", sps_state_name, 0x100203, "Unknown State"},
        {"sps_state_name", sps_state_name, 0x100000, "Unknown State"},
        {"speed_process_state_name", speed_process_state_name, 0, " CM_SPEED_PROCESS_IDLE"},
        {"speed_process_state_name", speed_process_state_name, 2, "CM_SPEED_PROCESS_CHANGING_SPEED "},
        {"speed_process_state_name", speed_process_state_name, 5, "Unknown"},
        {"discovery_mode_name", discovery_mode_name, 1, "Manual Discovery Mode"},
        {"discovery_mode_name", discovery_mode_name, 2, "Unknown Discovery Mode"},
        {"loop_fault_symptom_name", loop_fault_symptom_name, 7, "Resume Loop Failed"},
        {"loop_fault_symptom_name", loop_fault_symptom_name, 8, "Unknown Fault Symptom"},
        {"fault_recovery_state_name", fault_recovery_state_name, 4, "Fault Recovery Drv"},
        {"fault_recovery_state_name", fault_recovery_state_name, 5, "Fault Recovery drv"},
        {"fault_recovery_state_name", fault_recovery_state_name, 8, "Fault Recovery done"},
        {"fault_recovery_state_name", fault_recovery_state_name, 9, "Unknown state"},
        {"recovery_drive_flag_name", recovery_drive_flag_name, 0, "Recovery Drive Not Present"},
        {"recovery_drive_flag_name", recovery_drive_flag_name, 3, "Unknown flag"},
        {"recovery_discovery_flag_name", recovery_discovery_flag_name, 0, "Unknown flag"},
        {"recovery_discovery_flag_name", recovery_discovery_flag_name, 2, "Recovery Discovery Bad"},
        {"loop_command_name", loop_command_name, 0x8001, "Discover Loop"},
        {"loop_command_name", loop_command_name, 0x8008, "Fail Loop"},
        {"loop_command_name", loop_command_name, 0x8000, "Unknown Command"},
        {"loop_command_status_name", loop_command_status_name, 0x8042, "Command Rejected"},
        {"loop_command_status_name", loop_command_status_name, 0x8043, "Unknown Status"},
        {"loop_status_name", loop_status_name, 0x8065, "Loop Invalid Lip"},
        {"loop_status_name", loop_status_name, 0x8060, "Unknown status"},
        {"loop_slot_state_name", loop_slot_state_name, 0x8085, "Slot Suspected"},
        {"loop_slot_state_name", loop_slot_state_name, 0x8086, "Unknown"},
        {"peer_boot_state_name", peer_boot_state_name, 4, "Dumping"},
        {"peer_boot_state_name", peer_boot_state_name, 5, "Unknown"},
        {"be_loop_flag_name", be_loop_flag_name, 0x100, "Porcess Target Poll"},
        {"be_loop_flag_name", be_loop_flag_name, 0x200, "Target Poll Pending"},
        {"be_loop_flag_name", be_loop_flag_name, 0x3, "Unknown Flags"},
        {"be_loop_flag_name", be_loop_flag_name, 0x400, "Unknown Flags"},
        {"env_flag_name", env_flag_name, 0x4, "CM ENV FIRST ENCL INVALID"},
        {"env_flag_name", env_flag_name, 0x8, "Unknown flag value"},
        {"encl_flag_name", encl_flag_name, 0x20, "CM ENCL FLASHING LEDS "},
        {"encl_flag_name", encl_flag_name, 0x800, "CM ENCL PHYSICAL END"},
        {"encl_flag_name", encl_flag_name, 0x100, "Unknown Flags"},
        {"xpe_fault_led_reason_name", xpe_fault_led_reason_name, 0x40, "xPE Enclosure Fault"},
        {"xpe_fault_led_reason_name", xpe_fault_led_reason_name, 0x100, "SFP Cable Fault"},
        {"xpe_fault_led_reason_name", xpe_fault_led_reason_name, 0x200, "Unknown reason value"},
        {"encl_fault_led_reason_name", encl_fault_led_reason_name, 0x40, "VDX Enclosure Fault"},
        {"encl_fault_led_reason_name", encl_fault_led_reason_name, 0x400, "Peer LCC Fault"},
        {"encl_fault_led_reason_name", encl_fault_led_reason_name, 0x800, "Unknown reason value"},
    };
    // Every case runs even after a mismatch, since EXPECT_EQ records the failure without leaving
    // the loop.
    for (const auto& c : cases) {
        // Names the failing case with the value in decimal, so a mismatch at 0x100 shows as
        // be_loop_flag_name(256).
        SCOPED_TRACE(std::string(c.decoder) + "(" + std::to_string(c.value) + ")");
        EXPECT_EQ(c.fn(c.value), c.want);
    }
}

// A condition and sub-condition pair for sfp_condition_name, with the text it must build.
struct ConditionCase {
    std::uint32_t condition;
    std::uint32_t subcondition;
    std::string want;
};

// The sub-condition picks the text only under condition 4; the other conditions ignore it, and
// conditions without a row print their number.
TEST(EnclosureNames, SfpConditionSelectsBySubConditionOnlyWhenFaulted) {
    // Under condition 4, sub-conditions 0x1001 through 0x1009 all give the copper-SFP text while
    // 0x1000 and 0x100A do not, and unmatched ones print in lowercase hex, 0x100A as 0x100a.
    // Condition 5 with 0x2004 gives the copper-SFP text rather than the 0x2004 row, which shows
    // that it ignores the sub-condition; conditions 0 and 7 print as 0x0 and 0x7 before the
    // unknown text.
    const ConditionCase cases[] = {
        {1, 2, "Good"},
        {3, 0, "Removed"},
        {4, 2, "Faulted (bad checksum)"},
        {4, 3, "Faulted (hung EEPROM)"},
        {4, 0x1000, "Faulted (unknown reason 0x1000)"},
        {4, 0x1001, "Unqualified (should use copper SFP)"},
        {4, 0x1009, "Unqualified (should use copper SFP)"},
        {4, 0x100A, "Faulted (unknown reason 0x100a)"},
        {4, 0x2000, "Unqualified (not Copper SFP)"},
        {4, 0x2001, "Faulted (unknown reason 0x2001)"},
        {4, 0x2004, "Unqualified part"},
        {5, 0x2004, "Unqualified (should use copper SFP)"},
        {6, 0, "Information"},
        {7, 0, "0x7 - Unknown SFP Condition"},
        {0, 0, "0x0 - Unknown SFP Condition"},
    };
    for (const auto& c : cases) {
        // Labels a failure as condition/sub-condition, both in decimal.
        SCOPED_TRACE(std::to_string(c.condition) + "/" + std::to_string(c.subcondition));
        EXPECT_EQ(sfp_condition_name(c.condition, c.subcondition), c.want);
    }
}

// Status codes without a row, and every speed mask, are composed into text rather than taken whole
// from a table.
TEST(EnclosureNames, SfpStatusAndSpeedTexts) {
    EXPECT_STREQ(sfp_status_name(3), "CHECKSUM FAILED");
    EXPECT_STREQ(sfp_status_name(4), "Unknown Status 0x4");
    // From these cases the speed bits are 0x40 for 8G, 0x10 for 4G, 0x04 for 2G and 0x01 for 1G,
    // listed fastest first; 0x55 sets all four.
    EXPECT_STREQ(sfp_speed_text(0x55), "0x55 - 8G 4G 2G 1G");
    // A mask with no speed bits still prints the number and the dash, with nothing after them.
    EXPECT_STREQ(sfp_speed_text(0), "0x0 -");
    // Only the low eight bits are used, so 0x1FF prints as 0xff with every speed.
    EXPECT_STREQ(sfp_speed_text(0x1FF), "0xff - 8G 4G 2G 1G");
    EXPECT_STREQ(sfp_speed_text(0x2A), "0x2a -") << "bits that are no speed show in the number only";
    // 0x14 is 0x10 plus 0x04, so it shows 4G then 2G.
    EXPECT_STREQ(sfp_speed_text(0x14), "0x14 - 4G 2G");
}

// The condition, status and speed texts each have their own buffer, so all three pointers can be
// held at once and each keeps its text.
TEST(EnclosureNames, TheThreeComposedTextsKeepSeparateBuffers) {
    const char* condition = sfp_condition_name(9, 0);
    const char* status = sfp_status_name(9);
    const char* speed = sfp_speed_text(0x40);
    EXPECT_STREQ(condition, "0x9 - Unknown SFP Condition");
    EXPECT_STREQ(status, "Unknown Status 0x9");
    EXPECT_STREQ(speed, "0x40 - 8G");
    // A call that returns a constant text still clears its buffer.
    EXPECT_STREQ(sfp_condition_name(1, 0), "Good");
    // The pointer taken first now reads the emptied buffer, because the later call reused the
    // condition buffer.
    EXPECT_STREQ(condition, "");
}

}  // namespace
}  // namespace names_test
