// Builders of the records of the rebuild-logging, rebuild, verify, expansion and log-RAID views,
// laid out by the active flavour's profile.
#pragma once

#include "framework/record_image.h"
#include "lu_raid/service_layouts.h"
#include "sparse_memory.h"

#include <cstdint>
#include <initializer_list>

namespace testkit {

// The layouts of the profile in force.
const brendl::LuServiceLayouts& serviceLayouts();

using brendl::RecordImage;

// Zero records of their flavour size.
RecordImage rlGlobalImage();
RecordImage rlProbFruTsImage();
RecordImage rlLogTsImage();
RecordImage rbTeImage();
RecordImage rbldRbImage();
RecordImage xdTrackingImage();
RecordImage lgSystemLogImage();
RecordImage lgReserveElementImage();
RecordImage lgMinorEntryImage();
RecordImage lgqeImage();
RecordImage rgMemoryImage();
RecordImage rgMemorySectionImage();
RecordImage lgMapElementImage();
RecordImage lgListImage(std::uint32_t count);

// An RL_LOG of drive fru, logging, with the partition slots of dirty marked in the
// dirty-partition words and those of startDirty and endDirty in theirs.
RecordImage rlLogImage(std::int32_t fru, bool logging, std::initializer_list<std::uint32_t> dirty,
                       std::initializer_list<std::uint32_t> startDirty = {},
                       std::initializer_list<std::uint32_t> endDirty = {});
// Sets bit b of region word r.
void markRegion(RecordImage& log, std::uint32_t r, std::uint32_t b);

// The LG_MAP_ELEMENT packed word of a segment offset, LUN slot and length.
std::uint32_t lgPackedWord(std::uint32_t offset, std::uint32_t slot, std::uint32_t length);

// Links structures already placed at addresses, each to the next through its link field, the
// last to last (0 ends the chain; an earlier address closes a loop).
void linkChain(SparseMemory& memory, std::initializer_list<std::uint64_t> addresses, brendl::Field link,
               std::uint32_t last = 0);

}  // namespace testkit
