// Builders of the front end's request records (IRP, IOPB, SFE database, LU information, abort
// blocks, generic pools and requests), laid out by the active flavour's profile, and a front-end
// target for the fake host with the driver's globals at fixed addresses.
#pragma once

#include "cache_records.h"
#include "drvobj_trace/drvobj_layouts.h"
#include "frontend/frontend_layouts.h"
#include "fake_host.h"
#include "framework/record_image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testkit {

// The layouts of the profile in force.
const brendl::DrvObjLayouts& drvObjLayouts();

RecordImage irpImage();
RecordImage ioStackImage();
RecordImage iopbImage();
RecordImage sfeItlqImage();
RecordImage sfeLunInfoImage();
RecordImage fedMsgbImage();
RecordImage genericPoolImage();
RecordImage genericRequestImage();
RecordImage irpQueueImage();

// The front end's globals at fixed addresses, every one resolving and holding 0 (empty lists and
// queues, zero counters); the SFE database, the LU information, the auto-assign tables and the
// pending-IRP queues are mapped whole and zero. Each lies clear of the next: the LU information's
// 2052 entries end before the clock.
struct FrontEndTarget {
    static constexpr std::uint64_t kItlqSymbol = 0x80600000, kLunInfo = 0x80608000, kClock = 0x80620000,
                                   kAllIopbs = 0x80620004, kHighPriFree = 0x80620008, kFreeIopbs = 0x8062000C,
                                   kAllHiqes = 0x80620010, kFreeHiqes = 0x80620014, kMsgbQueue = 0x80620018,
                                   kAepDb = 0x80620100, kAepActive = 0x80630000, kAepComplete = 0x80640000,
                                   kPoolQueue = 0x80650000, kRequestQueue = 0x80650100,
                                   kIrpQueues = 0x80650200, kCounters = 0x80660000;
    static constexpr std::uint32_t kItlqBase = 0x84000000;

    explicit FrontEndTarget(FakeHost& host);

    // The SFE_ITLQ_DB entry of unit, and where it lies.
    std::uint32_t itlqEntry(std::uint32_t unit) const;
    void itlq(std::uint32_t unit, const RecordImage& entry);
    // An IRP at address with its stack location right behind it.
    void irp(std::uint32_t address, std::uint8_t major, std::uint8_t minor, std::uint32_t ioctl, bool cancel = false);
    // HIQEs chained through link (allLink, sfeNextHiqe or aepNext) in the order given; each keeps
    // what the images set.
    void hiqes(const std::vector<std::uint32_t>& addresses, brendl::Field link,
               const std::vector<RecordImage>& images);

    FakeHost& host;
};

// The symbols of the abort counters, in the order the counter view reads them.
extern const char* const kAbortCounterSymbols[8];

// The data-movement, DCA and logical-unit records of the front end, laid out by the profile in
// force: NTFE_LU_DM_REQUEST, DRAVEL_DM_ARG (linked to next, with the IRP assigned to it),
// NTFE_LU_DCA_REQUEST (linked to next), NTFE_LU_DATA_TYPE and a LIST_ENTRY.
const brendl::DataMoveLayout& dataMoveLayouts();
const brendl::DcaLayout& dcaLayouts();
const brendl::FrontLuLayout& frontLuLayouts();
// The words of a data-movement request (dmType included), a request laid out with them, and the
// lines its view prints for them up to the tag line (all words 0: a request none of whose bytes
// were read).
struct DmRequestWords {
    std::uint32_t next = 0, prev = 0, srcArg = 0, dstArg = 0, type = 0, srcBlocksRemaining = 0,
                  dstBlocksRemaining = 0, blocksTransferred = 0, iopb = 0, tag = 0;
};
RecordImage dmRequestImage(const DmRequestWords& words = {});
std::string dmRequestLines(std::uint32_t address, const DmRequestWords& words = {});
RecordImage dmArgImage(std::uint32_t next, std::uint32_t irp);
RecordImage dcaRequestImage(std::uint32_t next);
// The words of a DCA request that the request view prints, and its lines for a request at address
// (all words zero: a request none of whose bytes were read).
struct DcaRequestWords {
    std::uint32_t mcb = 0, iopb = 0, status = 0, offset = 0, sgPhysicalOffset = 0, callback = 0, context1 = 0,
                  sglType = 0;
};
std::string dcaRequestLines(std::uint32_t address, const DcaRequestWords& words = {});
// The DCA views' fixed texts: the notices before the completed-request queue, and the pool
// view's usage with the request view's help record.
inline constexpr const char* kDcaNotices =
    "Outstanding DCA Requests no longer directly maintained\n"
    "   The MCB/IOPB contains a count of outstanding dca recquests\n"
    "Completed DCA Requests, not yet serviced: \n";
inline constexpr const char* kDcaPoolNotice =
    "Parameter needed - DCA Pool to display\n\n"
    "!ntfedcarequest <DCA request pointer>\n   Display information on the specified NTFE DCA request structure\n";
RecordImage frontLuImage();
RecordImage listEntryImage(std::uint32_t forward, std::uint32_t backward);
// The lines of a logical unit whose words are all 0, as after a failed read of it (without the
// closing line).
std::string zeroUnitLines(std::uint32_t unit);

}  // namespace testkit
