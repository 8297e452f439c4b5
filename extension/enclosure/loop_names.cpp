/*
 * Maps the back end's numeric codes to display texts, one NameRow table per kind of code. Each
 * lookup function passes its table to nameOf with its own fallback text for codes without a row.
 * Some rows carry a flavour set, so the same code can read differently, or not be named at all,
 * depending on the target flavour. The loop command, command status, loop status and slot state
 * codes occupy separate ranges starting at 0x8001, 0x8041, 0x8061 and 0x8081.
 */
#include "enclosure/loop_names.h"

#include "enclosure/flavour_rows.h"
#include "framework/names.h"

namespace brendl {
namespace {

// Each row is a single bit. Bits 0x100 and 0x200 are named only under kBesideSecondPlatform.
const NameRow kBeLoopFlags[] = {
    {0x1, "Discovery In Progress"}, {0x2, "Delayed Discovery"},          {0x4, "Discovery Needed"},
    {0x8, "Discovery is Pending"},  {0x10, "Loop Is Held"},              {0x20, "BE FLT Recovery In Progress"},
    {0x40, "Reset in Progress"},    {0x80, "Reset is Pending"},
    {0x100, "Porcess Target Poll", kBesideSecondPlatform},
    {0x200, "Target Poll Pending", kBesideSecondPlatform},
};

const NameRow kSpeedProcessStates[] = {
    {0, " CM_SPEED_PROCESS_IDLE"},
    {1, "CM_SPEED_PROCESS_GET_ENCL_INFO"},
    {2, "CM_SPEED_PROCESS_CHANGING_SPEED "},
    {3, "CM_SPEED_PROCESS_WAITING_ON_PEER"},
    {4, "CM_SPEED_PROCESS_COMPLETED_PROC"},
};

const NameRow kDiscoveryModes[] = {{0, "Automatic Discovery Mode"}, {1, "Manual Discovery Mode"}};

const NameRow kLoopFaultSymptoms[] = {
    {0, "No Fault"},      {1, "Loop Dead"},    {2, "Other SP Failed"}, {3, "Loop Needs Reset"},
    {4, "Retry Drive Discovery"}, {5, "Drive Failed"}, {6, "Loop is Hung"}, {7, "Resume Loop Failed"},
};

// Code 6 has two rows with different flavour sets. Under kNewestRows it starts the transmit check
// and 8 is done; under kEitherSwitch, 6 itself is done.
const NameRow kFaultRecoveryStates[] = {
    {0, "Fault Recovery Init"},        {1, "Fault Recovery ENC"},    {2, "Fault Recovery Add ENC"},
    {3, "Fault Recovery Drv Init"},    {4, "Fault Recovery Drv"},    {5, "Fault Recovery drv"},
    {6, "Fault Recovery Chk Tx Init", kNewestRows}, {7, "Fault Recovery Chk Tx", kNewestRows},
    {8, "Fault Recovery done", kNewestRows},
    // The other flavours' recovery ends without the transmit check.
    {6, "Fault Recovery done", kEitherSwitch},
};

const NameRow kRecoveryDriveFlags[] = {
    {0, "Recovery Drive Not Present"}, {1, "Recovery Drive Present"}, {2, "Recovery Drive Fault"}};

// There is no row for 0, so a zero flag reads as "Unknown flag".
const NameRow kRecoveryDiscoveryFlags[] = {{1, "Recovery Discovery Good"}, {2, "Recovery Discovery Bad"}};

const NameRow kLoopCommands[] = {
    {0x8001, "Discover Loop"}, {0x8002, "Enable Loop"}, {0x8003, "Disable Loop"}, {0x8004, "Reset Loop"},
    {0x8005, "Login Loop"},    {0x8006, "Hold Loop"},   {0x8007, "Resume Loop"},  {0x8008, "Fail Loop"},
};

const NameRow kLoopCommandStatus[] = {{0x8041, "Command Accepted"}, {0x8042, "Command Rejected"}};

const NameRow kLoopStatus[] = {
    {0x8061, "Loop Discovered"}, {0x8062, "Loop Hung"},        {0x8063, "Loop Failure"},
    {0x8064, "Loop Offline"},    {0x8065, "Loop Invalid Lip"},
};

const NameRow kLoopSlotStates[] = {
    {0x8081, "Slot unknown"}, {0x8082, "Slot Empty"},     {0x8083, "Slot Failed"},
    {0x8084, "Slot Normal"},  {0x8085, "Slot Suspected"},
};

const NameRow kPeerBootStates[] = {
    {0, "Completed"}, {1, "Booting"}, {2, "Fault detected"}, {3, "Hung"}, {4, "Dumping"}};

}  // namespace

// Takes one bit at a time, as a FlagNameFn does; a value with more than one bit set matches no row
// and gets "Unknown Flags".
const char* be_loop_flag_name(std::uint32_t bit) { return nameOf(kBeLoopFlags, bit, "Unknown Flags"); }
const char* speed_process_state_name(std::uint32_t state) { return nameOf(kSpeedProcessStates, state, "Unknown"); }
const char* discovery_mode_name(std::uint32_t mode) {
    return nameOf(kDiscoveryModes, mode, "Unknown Discovery Mode");
}
const char* loop_fault_symptom_name(std::uint32_t symptom) {
    return nameOf(kLoopFaultSymptoms, symptom, "Unknown Fault Symptom");
}
const char* fault_recovery_state_name(std::uint32_t state) {
    return nameOf(kFaultRecoveryStates, state, "Unknown state");
}
const char* recovery_drive_flag_name(std::uint32_t flag) { return nameOf(kRecoveryDriveFlags, flag, "Unknown flag"); }
const char* recovery_discovery_flag_name(std::uint32_t flag) {
    return nameOf(kRecoveryDiscoveryFlags, flag, "Unknown flag");
}
const char* loop_command_name(std::uint32_t command) { return nameOf(kLoopCommands, command, "Unknown Command"); }
const char* loop_command_status_name(std::uint32_t status) {
    return nameOf(kLoopCommandStatus, status, "Unknown Status");
}
const char* loop_status_name(std::uint32_t status) { return nameOf(kLoopStatus, status, "Unknown status"); }
const char* loop_slot_state_name(std::uint32_t state) { return nameOf(kLoopSlotStates, state, "Unknown"); }
const char* peer_boot_state_name(std::uint32_t state) { return nameOf(kPeerBootStates, state, "Unknown"); }

}  // namespace brendl
