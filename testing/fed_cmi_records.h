// Builders of the front end's tracking table and EMM records and of the messaging interface's
// records, laid out by the active flavour's profile.
#pragma once

#include "frontend/frontend_layouts.h"
#include "framework/record_image.h"

#include <cstdint>

namespace testkit {

using brendl::RecordImage;

// The layouts of the profile in force.
const brendl::FedLayout& fedLayouts();
const brendl::EmmLayout& emmLayouts();
const brendl::CmiLayout& cmiLayouts();

// FED_VIRTUAL_DRIVER_TABLE with every FED_TS, all zero.
RecordImage fedTableImage();
// The EMM_POOL_REC array.
RecordImage emmPoolsImage();
// One EMM_MEMORY_VECTOR linked to next.
RecordImage emmVectorImage(std::uint16_t magic, std::uint64_t data, std::uint32_t next);

// CMI_PIB up to its last field read, all zero.
RecordImage cmiPibImage();
// Sets a CMI_QUEUE of the block: the table (txmitPending or ackWaiting) of channel.
void setCmiQueue(RecordImage& pib, const brendl::Table& queues, std::uint32_t channel, std::uint32_t head,
                 std::uint32_t tail, std::uint32_t count, std::uint32_t maxCount);
// A CMI_CMB linked to next (the cache's builders have one unlinked).
RecordImage cmiCmbImage(std::uint32_t next);
// A CMI_CMB_CTL queued before next, naming the block cmb.
RecordImage cmiCmbCtlImage(std::uint32_t next, std::uint32_t cmb);
// (CMI_MDB: cmiMdbImage of cache_records.h.)
RecordImage cmiRbImage();
// A CMI_OUTSTANDING_REQUEST_ELEMENT linked to next.
RecordImage cmiRequestImage(std::uint32_t next, bool outstanding, std::uint32_t data, std::uint32_t conduit);
RecordImage cmiStatsImage();

}  // namespace testkit
