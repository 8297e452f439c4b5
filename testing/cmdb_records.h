// Builders of the configuration manager's records (requests, request blocks, queue headers,
// CM_DB_OP, the busy-log ring, CM_LOCAL, resume PROMs, the SP-info and CMI SP id records), laid out
// by the active flavour's profile.
#pragma once

#include "cmdb/cmdb_layouts.h"
#include "framework/record_image.h"
#include "sparse_memory.h"

#include <cstdint>
#include <string_view>

namespace testkit {

using brendl::RecordImage;

// The layouts of the profile in force.
const brendl::CmdbLayouts& cmdbLayouts();

// A request linked to next, with its request block (0: none); everything else zero.
RecordImage cmRequestImage(std::uint32_t next = 0, std::uint32_t requestBlock = 0);
RecordImage requestBlockImage(std::uint32_t opcode = 0, std::uint32_t flags = 0, std::uint32_t flags1 = 0);
RecordImage queueHeaderImage(std::uint32_t first, std::uint32_t count);
// CM_DB_OP with its three queues (active, busy, reservation).
RecordImage cmDbOpImage(std::uint32_t activeFirst, std::uint32_t activeCount, std::uint32_t busyFirst,
                        std::uint32_t busyCount, std::uint32_t reservationFirst, std::uint32_t reservationCount);
// The busy-log ring, and one record of it.
RecordImage busyLogImage();
void setBusyRecord(RecordImage& ring, std::uint32_t index, std::uint32_t line, std::uint32_t action,
                   std::uint32_t group, std::uint32_t unit, std::uint32_t path);
RecordImage cmLocalStateImage();
// A drive's DBA_FRU_SIG_CACHE entry naming fru, every partition slot empty (lun -1).
RecordImage fruSigCacheImage(std::int32_t fru);
// The resume-PROM records of a disk enclosure and of the processor enclosure; a slot's status and
// image (a part sharing the record's bytes).
RecordImage enclosurePromImage();
RecordImage pePromImage();
RecordImage enclosurePromSlot(const RecordImage& record, std::uint32_t id);
RecordImage pePromSlot(const RecordImage& record, std::uint32_t id);
RecordImage promImage(const RecordImage& slot);
RecordImage spInfoImage(std::uint32_t spId);
RecordImage cmiSpIdImage(std::uint64_t nodeBytes, std::uint32_t engine, std::uint32_t signature);

}  // namespace testkit
