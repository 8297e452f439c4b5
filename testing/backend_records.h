// Builders of the back-end driver's records (lock requests and queue headers, the named-pipe
// driver's data, pipes and messages, device drivers, buffer-manager request blocks), laid out by
// the active flavour's profile. The buffer manager's groups and vectors are raid_records.h's.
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

}  // namespace testkit
