// Names of the Fibre Channel device manager's device flags, discovery modes, device events and
// device states. They read no record, so the 64-bit-target views share them. A state or mode the
// tables do not hold (read from the target) is shown as its number.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace brendl {

constexpr std::uint32_t kFcDvmModeNames = 3;
constexpr std::uint32_t kFcDvmEventNames = 26;
constexpr std::uint32_t kFcDvmStateNames = 62;

// A flag bit of a device record and the line printed when it is set.
struct FcFlagLine {
    std::uint32_t bit;
    const char* line;
};
// The device flags that have a line, from bit 0 upwards.
std::span<const FcFlagLine> fc_dvm_device_flag_lines();

std::string fc_dvm_mode_name(std::uint32_t mode);
std::string fc_dvm_state_name(std::uint32_t state);
// Null for an event above the table.
const char* fc_dvm_event_name(std::uint32_t event);

}  // namespace brendl
