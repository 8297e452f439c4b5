// Decoders of the back end's numbers: loop flags, discovery modes, loop fault symptoms, the
// speed-change process, fault-recovery states and flags, loop commands and their results, loop
// slot states, and the peer storage processor's boot state. Each returns a constant text.
#pragma once

#include <cstdint>

namespace brendl {

// A flag-name function (FlagNameFn) of the back-end bus flags.
const char* be_loop_flag_name(std::uint32_t bit);

const char* speed_process_state_name(std::uint32_t state);
const char* discovery_mode_name(std::uint32_t mode);
const char* loop_fault_symptom_name(std::uint32_t symptom);
const char* fault_recovery_state_name(std::uint32_t state);
const char* recovery_drive_flag_name(std::uint32_t flag);
const char* recovery_discovery_flag_name(std::uint32_t flag);
const char* loop_command_name(std::uint32_t command);
const char* loop_command_status_name(std::uint32_t status);
const char* loop_status_name(std::uint32_t status);
const char* loop_slot_state_name(std::uint32_t state);
const char* peer_boot_state_name(std::uint32_t state);

}  // namespace brendl
