// Names of the messaging interface's channels and channel states. A number the tables do not
// hold (read from the target) is shown as itself.
#pragma once

#include <cstdint>
#include <string>

namespace brendl {

// Rows of the channel table; every per-channel loop runs over all of them.
constexpr std::uint32_t kCmiChannelNames = 4;
constexpr std::uint32_t kCmiStateNames = 6;

std::string cmi_channel_name(std::uint32_t channel);
std::string cmi_pib_state_name(std::uint32_t state);

}  // namespace brendl
