/*
 * Builds zero-filled records of the process layer and the device, sized by the 32-bit target
 * profile's driver-object layouts, and places a process entry with its UPTBL and name.
 * placeProcess writes the entry, then the UPTBL, then the name, and stops at the first zero link,
 * so a test can end the chain at the entry or at its UPTBL.
 */
#include "process_records.h"

#include "framework/profile.h"

namespace testkit {
namespace {
// Dereferences the profile's drvObj layouts on each call.
const brendl::DrvObjLayouts& layouts() { return *brendl::target32().drvObj; }
}  // namespace

RecordImage processGlobalsImage() { return RecordImage(layouts().process.globalsSize); }
RecordImage sptblImage() { return RecordImage(layouts().process.sptblSize); }
RecordImage uptblImage() { return RecordImage(layouts().process.uptblSize); }
RecordImage clkHeadImage() { return RecordImage(layouts().clock.headSize); }
RecordImage clkEventImage() { return RecordImage(layouts().clock.eventSize); }
RecordImage msgCtrlImage() { return RecordImage(layouts().pipes.msgCtrlSize); }
RecordImage scoreboardImage() { return RecordImage(layouts().pipes.scoreboardSize); }
RecordImage ulogPageImage() { return RecordImage(layouts().unitLog.pageSize); }
RecordImage hptlEntryImage() { return RecordImage(layouts().hptl.entrySize); }
RecordImage deviceImage() { return RecordImage(layouts().device.size); }

void placeProcess(SparseMemory& memory, std::uint32_t sptbl, RecordImage image, std::uint32_t uptbl,
                  std::uint32_t nameAt, std::string_view name) {
    const brendl::ProcessTableLayouts& P = layouts().process;
    image.set(P.userPtbl, uptbl).place(memory, sptbl);
    if (uptbl == 0)
        return;
    uptblImage().set(P.name, nameAt).place(memory, uptbl);
    if (nameAt == 0)
        return;
    // Some views read a name in one piece of its whole room.
    memory.map(nameAt, layouts().process.nameRoom);
    // The name is written after mapping, so its room exists even beyond the text's length.
    memory.putText(nameAt, name);
}

}  // namespace testkit
