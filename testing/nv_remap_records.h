// Builders of the storage driver's non-volatile write records and the remap thread's database and
// requests, laid out by the active flavour's profile.
#pragma once

#include "frontend/frontend_layouts.h"
#include "framework/record_image.h"

#include <cstdint>

namespace testkit {

using brendl::RecordImage;

// The layouts of the profile in force.
const brendl::NvLayout& nvLayouts();
const brendl::RemapLayout& remapLayouts();

// One NV_WRITE_RECORD; lba and count are given as values and stored big-endian.
RecordImage nvWriteRecordImage(std::uint32_t unit, std::uint32_t lba, std::uint16_t count, std::uint8_t next);
RecordImage remapDatabaseImage();
// A REMAP_TS linked to next.
RecordImage remapRequestImage(std::uint32_t next);

}  // namespace testkit
