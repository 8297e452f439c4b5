// Builders of the port record's link-manager log and of its SFP part (serial-ID image, texts and
// status words), laid out by the active flavour's profile.
#pragma once

#include "frontend/frontend_layouts.h"
#include "framework/record_image.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace testkit {

using brendl::RecordImage;

// An FC_HTD with its port state, link status, link-manager log and log index.
RecordImage lmLogHtdImage(std::uint32_t portState, std::uint32_t linkStatus, std::uint32_t logIndex,
                          std::span<const std::uint8_t> log);

// An FC_SFP holding a serial-ID image from byte 0.
RecordImage sfpImage(std::span<const std::uint8_t> serialId);

// An FC_SFP with the port driver's vendor and part-number texts and its four status words.
struct SfpStatusFields {
    std::string_view vendor, partNumber;
    std::uint32_t conditionSummary = 0, unqualSummary = 0, alarms = 0, warnings = 0;
};
RecordImage sfpStatusImage(const SfpStatusFields& fields);

}  // namespace testkit
