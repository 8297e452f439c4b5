// Builders of the back-end driver's records (lock requests and queue headers, the named-pipe
// driver's data, pipes and messages, device drivers, buffer-manager request blocks, the device
// handler's disks, request blocks and SCBs, the memory map, the NT back end's contexts and
// queues), laid out by the active flavour's profile. The buffer manager's groups, vectors and SG
// elements are raid_records.h's.
#pragma once

#include "drvobj_trace/drvobj_layouts.h"
#include "framework/record_image.h"

namespace testkit {

using brendl::RecordImage;

RecordImage lockRequestImage();
RecordImage queueHeaderImage();
RecordImage npDataImage();
RecordImage npipeCntlImage();
RecordImage npMessageImage();
RecordImage deviceDriverImage();
RecordImage bmRequestImage();
RecordImage ddDevInfoImage();
RecordImage ddrbImage();
RecordImage scbImage();
RecordImage memDataImage();
RecordImage memoryLinksImage();
RecordImage memoryImage();
RecordImage ntbeContextImage();
// An I/O context with its pending-chain link, its link on the list of all, its flag word and SCB.
RecordImage ntbeContextImage(std::uint32_t pendingNext, std::uint32_t allNext, std::uint32_t inUse,
                             std::uint32_t pscb);
RecordImage dualQueueImage();

}  // namespace testkit
