// The environment records of the fixture module (fixtures/environ.c) as the views' tests set them:
// bus 0's local environment and enclosure 9 (slot 1 of bus 1), with the views' text for them.
#pragma once

#include "typed_target.h"

#include <string>

namespace environtest {

// Load address of the fixture module in the target image built by the console test.
constexpr std::uint64_t kVeridadorBase = 0xFFFFF80001000000ull;
constexpr std::uint32_t kBuses = 8;

// Bus 0's local environment: flags with bits 0 and 3, a 64-bit duplicate flag and removal time,
// an unknown speed-change state, no unstable enclosure.
inline void setBus0(testkit::RecordBuilder& bus0)
{
    // Traced into kBus0Text: pbu_state 0x100202 prints in decimal as 1049090, and hbaAlpa 0xEF
    // prints as 239. duplicate_encl_address 0x100000000 prints YES although its low 32 bits are
    // zero. last_time_enclosure_gone 0x100000010 prints as 16, only its low 32 bits.
    bus0.set("max_enclosures", 8)
        .set("num_enclosures", 3)
        .set("flags", 0x9)
        .set("encl_status_change_count", 12)
        .set("pbu_state", 0x100202)
        .set("md_deads_outstanding", 1)
        .set("pf_sniffs_outstanding", 2)
        .set("sendEnclMapData", 3)
        .set("hbaAlpa", 0xEF)
        .set("current_bus_speed", 2)
        .set("possible_bus_speed", 4)
        .set("duplicate_encl_address", 0x100000000ull)
        .set("speed_process.state", 7)
        .set("speed_process.encl_count", 5)
        .set("speed_process.requested_speed", 4)
        .set("last_time_enclosure_gone", 0x100000010ull)
        .set("last_time_drive_gone", 20)
        .set("unstable_encl_address", 0xFFFFFFFF);
}

// Must match the view exactly, line for line and space for space, for the values that setBus0
// writes.
inline const std::string kBus0Text =
    "cm_environ_local Info for bus 0: \n"
    " Max. Enclosures            :8\n"
    " Number of Encl.            :3\n"
    " Flags                      :0x00000009\n"
    "        Unknown flag value\n"
    "        CM ENV DEGRADED OPERATION\n"
    " Encl. Status change count  :12\n"
    " PBU State                  :1049090\n"
    " SPS READY\n"
    " MD Deads Outstanding       :1\n"
    " PF Sniffs Outstanding      :2\n"
    " Enclosure Map Type         :3\n"
    " HBA Alpa                   :239\n"
    " Current Bus Speed          :2\n"
    " Possible Bus Speed         :4\n"
    " Duplicate encl. on this bus:YES\n"
    " Speed Process details:\n"
    "\t\t Speed change State     :7(Unknown)\n"
    " \t\t Enclosure Count       :5\n"
    " \t\t Requested Speed       :4\n"
    " Last encl removal time     :16\n"
    " Last drv removal time      :20\n"
    " Unstable Encl Address      : No enclosure is unstable\n";

// Enclosure 9 through its bus record (bus 1): every descriptor line with a value of its own,
// a 64-bit count, and a stability flag whose low 32 bits are 0.
inline void setEnclosure9(testkit::RecordBuilder& bus1)
{
    // Slot 1 of bus 1 is enclosure 9, because each bus holds 8 enclosures (1*8+1). In the text,
    // duplicate_encl_count 0x100000003 prints as 3 and fault_symptom 19 prints as 0x13. Members
    // left unset, such as the cable port, verify-after-write and write-error handling, print FALSE
    // or NO.
    bus1.set("encl[1].position", 1)
        .set("encl[1].state", 2)
        .set("encl[1].fault_symptom", 19)
        .set("encl[1].flags", 0x801)
        .set("encl[1].drive_discovery_pending", 0x1)
        .set("encl[1].drive_inserts_pending", 0x2)
        .set("encl[1].drive_removes_pending", 0x3)
        .set("encl[1].drive_insert_retries", 0x4)
        .set("encl[1].drive_remove_retries", 0x5)
        .set("encl[1].software_pbc_bmask", 0xABCD)
        .set("encl[1].software_led_bmask", 0x1234)
        .set("encl[1].num_writes_outstanding", 0x6)
        .set("encl[1].debounce_count", 0x7)
        .set("encl[1].debounce_matches", 0x8)
        .set("encl[1].two_gig_mode", 1)
        .set("encl[1].encl_type", 5)
        .set("encl[1].encl_drive_type", 2)
        .set("encl[1].current_encl_speed", 2)
        .set("encl[1].max_encl_speed", 4)
        .set("encl[1].max_lcc_speed", 4)
        .set("encl[1].current_lcc_speed", 2)
        .set("encl[1].lcc_type", 4)
        .set("encl[1].lcc_peer_to_peer_channel_fault", 1)
        .set("encl[1].duplicate_encl_count", 0x100000003ull)
        .set("encl[1].disable_read_error_handling", 1)
        .set("encl[1].newly_added", 1)
        .set("encl[1].ps_wattage_rating[0]", 450)
        .set("encl[1].ps_wattage_rating[1]", 460)
        .set("encl_stability[1].is_unstable_enclosure", 0x100000000ull)
        .set("encl_stability[1].nof_unstable_encl_removal", 3)
        .set("encl_stability[1].timestamp_of_first_encl_removal", 0x5F00)
        .set("encl_stability[1].timestamp_of_last_encl_removal", 0x6F00);
}

// The expected view output for setEnclosure9. The masks print in lower-case hex, so 0xABCD is
// shown as 0xabcd, and the view ends with a blank line.
inline const std::string kEnclosure9Text =
    "cm_environ_desc Info for encl v9: \n"
    " Position                   :1\n"
    " Encl. State                :2\n"
    "\t\tCM ENCL DEGRADING\n"
    " Fault Symptom              :0x13\n"
    "\t\tCM ENCL SYM LOOP SPEED MISMATCH\n"
    " Encl. Flags                :0x00000801\n"
    "        CM ENCL PHYSICAL END\n"
    "        CM ENCL LOGICAL END\n"
    " Drive Discovery Pending    :0x0001\n"
    " Drive Inserts Pending      :0x0002\n"
    " Drive Removes Pending      :0x0003\n"
    " Drive Insert Retries       :0x0004\n"
    " Drive Remove Retries       :0x0005\n"
    " Software PBC Mask          :0xabcd\n"
    " Software LED Mask          :0x1234\n"
    " Num Writes Outstanding     :0x0006\n"
    " Debounce Count             :0x0007\n"
    " Debounce Matches           :0x0008\n"
    " Two Gig Mode               :TRUE\n"
    " Cable Port Open            :FALSE\n"
    " Enclosure Type             :5\n"
    "\t\tPalvo 4G Enclosure\n"
    " Enclosure Drive Type       :2\n"
    "\t\tSATA drive in Traske Enclosure\n"
    " Current Encl Speed         :2\n"
    " Max Encl Speed             :4\n"
    " Max Lcc Speed              :4\n"
    " Current Lcc Speed          :2\n"
    " LCC Type                   :4\n"
    "\t\t4G Palvo \n"
    " LCC Comm channel faulted?  :YES\n"
    " Duplicate encl count       :3\n"
    " Verify after write enabled :NO\n"
    " Disable read err handling  :YES\n"
    " Disable write err handling :NO\n"
    " Encl. newly added          :YES\n"
    " PS:A Wattage Rating       :450\n"
    " PS:B Wattage Rating       :460\n"
    " Enclosure Stability Details:\n"
    "\t\t Is Unstable Enclosure        :NO\n"
    "\t\t Enclosure Removals Count     :3\n"
    "\t\t First Encl Removal Timestamp :0x5f00\n"
    "\t\t Last Encl Removal Timestamp  :0x6f00\n"
    "\n";

}  // namespace environtest
