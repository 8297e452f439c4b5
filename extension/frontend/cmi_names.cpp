/*
 * Turns channel and channel-state numbers read from the target into names from two fixed tables; a
 * number past a table's end is printed as its decimal value.
 */
#include "frontend/cmi_names.h"

namespace brendl {
namespace {

const char* const kChannels[kCmiChannelNames] = {"CACHE_CHANNEL", "L2_CACHE_CHANNEL", "CM_RB_CHANNEL",
                                                 "MAX_CMI_CHANNELS"};
const char* const kStates[kCmiStateNames] = {"CMI_PIB_OPEN",    "CMI_PIB_DISABLING", "CMI_PIB_DISABLED",
                                             "CMI_PIB_CLOSING", "CMI_PIB_CLOSED",    "CMI_PIB_ILLEGAL_STATE"};

}  // namespace

// A channel of 4 or more, say 7, comes back as "7".
std::string cmi_channel_name(std::uint32_t channel) {
    return channel < kCmiChannelNames ? kChannels[channel] : std::to_string(channel);
}

std::string cmi_pib_state_name(std::uint32_t state) {
    return state < kCmiStateNames ? kStates[state] : std::to_string(state);
}

}  // namespace brendl
