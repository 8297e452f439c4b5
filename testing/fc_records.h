// Builders of the Fibre Channel port driver's records (OS-wrapper and topology databases, port
// record, controller registers, device manager's database and DDBs, exchange manager's database,
// TCBs, AIBs, single-frame and inbound message queue entries), laid out by the active flavour's
// profile.
#pragma once

#include "frontend/frontend_layouts.h"
#include "framework/record_image.h"

#include <cstdint>

namespace testkit {

using brendl::RecordImage;

// The layouts of the profile in force.
const brendl::FcLayouts& fcLayouts();

// A CPD_OSW_DB pointing at the topology database.
RecordImage oswDbImage(std::uint32_t topology);
// An FC_TGDB with its database, port and register pointers.
struct TgdbPointers {
    std::uint32_t dvm = 0, exm = 0, cfg = 0, diag = 0, htd = 0, tachlite = 0;
};
RecordImage tgdbImage(const TgdbPointers& pointers);
RecordImage htdImage();
RecordImage tachliteImage(std::uint32_t fmStatus, std::uint32_t control1, std::uint32_t config1);
// An FC_DVM_GDB with every queue empty and no name-server entries.
RecordImage dvmGdbImage();
// An FC_DDB linked to next.
RecordImage ddbImage(std::uint32_t next);
// An FC_EXM_GDB with every queue empty.
RecordImage exmGdbImage();
RecordImage tcbImage(std::uint32_t next, std::uint32_t device, std::uint16_t oxId, std::uint32_t errorStatus,
                     std::uint32_t flags);
// An FC_AIB linked to next, with its own TCB queue.
RecordImage aibImage(std::uint32_t next, std::uint32_t requestingTcb, std::uint32_t device, std::uint32_t firstTcb,
                     std::uint32_t tcbCount);
// A single-frame queue entry: byte 7, the source id in the header's second word, the OX_ID in the
// high half of its fifth; the other words hold 0x100 + their index.
RecordImage frameImage(std::uint8_t kind, std::uint32_t sourceId, std::uint16_t oxId);
// An inbound message queue entry; the words other than the exchange id's hold 0x200 + their index.
RecordImage completionImage(std::uint8_t type, std::uint32_t exchangeWord);

}  // namespace testkit
