/*
 * Builds images of the front end's request records from the 32-bit target's layouts, formats the
 * lines its views are expected to print, and sets up a FrontEndTarget in the fake host. The
 * target's constructor registers each driver global through FakeHost::resolve and gives it memory,
 * so views find empty lists, zero counters and mapped tables. Its members then write IRPs, SFE
 * database entries and HIQE chains into that memory. The text helpers build strings with
 * printfText in the views' exact wording and spacing.
 */
#include "frontend_records.h"
#include "printf_text.h"

#include "framework/profile.h"

namespace testkit {

// These are the drvObj layouts of the 32-bit target profile; every record size below comes from
// them.
const brendl::DrvObjLayouts& drvObjLayouts() { return *brendl::target32().drvObj; }

RecordImage irpImage() { return RecordImage(drvObjLayouts().irp.size); }
RecordImage ioStackImage() { return RecordImage(drvObjLayouts().irp.stackSize); }
RecordImage iopbImage() { return RecordImage(drvObjLayouts().iopb.size); }
RecordImage sfeItlqImage() { return RecordImage(drvObjLayouts().itlq.size); }
RecordImage sfeLunInfoImage() { return RecordImage(drvObjLayouts().lunInfo.size); }
RecordImage fedMsgbImage() { return RecordImage(drvObjLayouts().msgb.size); }
RecordImage genericPoolImage() { return RecordImage(drvObjLayouts().pools.poolSize); }
RecordImage genericRequestImage() { return RecordImage(drvObjLayouts().pools.requestSize); }
RecordImage irpQueueImage() { return RecordImage(drvObjLayouts().pools.irpQueueSize); }

// There is one counter per entry, and the constructor places entry i at kCounters + 4 * i, so this
// order fixes which word each symbol names.
const char* const kAbortCounterSymbols[8] = {
    "VERIDADOR!ntfeCancelledIrpReqRcvd",
    "VERIDADOR!ntfeCancelledIrpReqGivenToSFE",
    "VERIDADOR!ntfeCancelledIrpReqRaced",
    "VERIDADOR!sfeUnstartedIopbCancelledCnt",
    "VERIDADOR!sfeExecqIopbCancelledBeforeCompletionCnt",
    "VERIDADOR!sfeExecqIopbCancelledAtCompletionCnt",
    "VERIDADOR!sfeExecqIopbCancelQueuedCnt",
    "VERIDADOR!sfeIopbGivenToAepCnt",
};

const brendl::DataMoveLayout& dataMoveLayouts() { return brendl::dataMoveLayouts(); }
const brendl::DcaLayout& dcaLayouts() { return brendl::dcaLayouts(); }
const brendl::FrontLuLayout& frontLuLayouts() { return brendl::frontLuLayouts(); }

RecordImage dmRequestImage(const DmRequestWords& w) {
    const brendl::DataMoveLayout& L = dataMoveLayouts();
    return RecordImage(L.requestSize)
        .set(L.next, w.next)
        .set(L.prev, w.prev)
        .set(L.srcArg, w.srcArg)
        .set(L.dstArg, w.dstArg)
        .set(L.type, w.type)
        .set(L.srcBlocksRemaining, w.srcBlocksRemaining)
        .set(L.dstBlocksRemaining, w.dstBlocksRemaining)
        .set(L.blocksTransferred, w.blocksTransferred)
        .set(L.iopb, w.iopb)
        .set(L.tag, w.tag);
}

RecordImage dmArgImage(std::uint32_t next, std::uint32_t irp) {
    const brendl::DataMoveLayout& L = dataMoveLayouts();
    return RecordImage(L.argSize).set(L.link, next).set(L.assignedIrp, irp);
}

RecordImage dcaRequestImage(std::uint32_t next) {
    const brendl::DcaLayout& L = dcaLayouts();
    return RecordImage(L.requestSize).set(L.next, next);
}

RecordImage frontLuImage() { return RecordImage(frontLuLayouts().size); }

RecordImage listEntryImage(std::uint32_t forward, std::uint32_t backward) {
    const brendl::GenericPoolLayouts& G = drvObjLayouts().pools;
    return RecordImage(G.listEntrySize).set(G.listForward, forward).set(G.listBackward, backward);
}

FrontEndTarget::FrontEndTarget(FakeHost& h) : host(h) {
    const brendl::DrvObjLayouts& D = drvObjLayouts();
    struct Global {
        const char* symbol;
        std::uint64_t address;
    };
    // These are single-word globals: each resolves to its own address and starts at 0, which is an
    // empty list head or a clock reading of 0.
    const Global words[] = {
        {"VERIDADOR!the_clock", kClock},          {"VERIDADOR!fedAllIOPBsList", kAllIopbs},
        {"VERIDADOR!fedHighPriFreeIopbPool", kHighPriFree}, {"VERIDADOR!fedFreeIopbPool", kFreeIopbs},
        {"VERIDADOR!sfeAllHiqes", kAllHiqes},     {"VERIDADOR!sfeFreeHiqes", kFreeHiqes},
        {"VERIDADOR!sfe_msgb_queue", kMsgbQueue},
    };
    for (const Global& g : words) {
        host.resolve(g.symbol, g.address);
        host.memory.put32(g.address, 0);
    }
    // sfe_itlq_db is a pointer: its word holds kItlqBase, where the table itself is mapped, so a
    // view reaches the table through that word.
    host.resolve("VERIDADOR!sfe_itlq_db", kItlqSymbol);
    host.memory.put32(kItlqSymbol, kItlqBase);
    // The size is widened to 64 bits before multiplying, so the size of all units entries cannot
    // wrap at 32 bits.
    host.memory.map(kItlqBase, std::uint64_t{D.itlq.size} * D.units);
    host.resolve("VERIDADOR!sfe_lun_info", kLunInfo);
    host.memory.map(kLunInfo, std::uint64_t{D.lunInfo.size} * D.units);
    host.resolve("VERIDADOR!AEP_DB", kAepDb);
    host.memory.map(kAepDb, D.aep.dbSize);
    host.resolve("VERIDADOR!AEP_auto_active", kAepActive);
    // Each auto-assign table gets one 4-byte word per LU entry.
    host.memory.map(kAepActive, 4ull * D.luEntries);
    host.resolve("VERIDADOR!AEP_auto_assign_complete", kAepComplete);
    host.memory.map(kAepComplete, 4ull * D.luEntries);
    host.resolve("VERIDADOR!genericPoolQueue", kPoolQueue);
    host.memory.map(kPoolQueue, D.pools.poolQueueSize);
    host.resolve("VERIDADOR!genericRequestQueue", kRequestQueue);
    host.memory.map(kRequestQueue, D.pools.requestQueueSize);
    host.resolve("VERIDADOR!ntfeRequestQueues", kIrpQueues);
    host.memory.map(kIrpQueues, std::uint64_t{D.pools.irpQueueSize} * D.pools.irpQueues);
    // Counter i lies at kCounters + 4 * i; for example, the fourth, sfeUnstartedIopbCancelledCnt,
    // lies at 0x8066000C.
    for (std::uint32_t i = 0; i < 8; ++i) {
        host.resolve(kAbortCounterSymbols[i], kCounters + 4 * i);
        host.memory.put32(kCounters + 4 * i, 0);
    }
}

// Entries are packed at their size from kItlqBase: with a 0x40-byte entry, unit 2 lies at
// 0x84000080.
std::uint32_t FrontEndTarget::itlqEntry(std::uint32_t unit) const { return kItlqBase + drvObjLayouts().itlq.size * unit; }

void FrontEndTarget::itlq(std::uint32_t unit, const RecordImage& entry) { entry.place(host.memory, itlqEntry(unit)); }

void FrontEndTarget::irp(std::uint32_t address, std::uint8_t major, std::uint8_t minor, std::uint32_t ioctl,
                         bool cancel) {
    const brendl::IrpLayout& L = drvObjLayouts().irp;
    // The stack location is placed right after the IRP's own bytes. The IRP's
    // current-stack-location field points there, so a view that follows it reads the major, minor
    // and control code written on the next line.
    std::uint32_t stack = address + L.size;
    irpImage().set(L.cancel, cancel ? 1 : 0).set(L.currentStackLocation, stack).place(host.memory, address);
    ioStackImage().set(L.majorFunction, major).set(L.minorFunction, minor).set(L.ioControlCode, ioctl).place(host.memory, stack);
}

void FrontEndTarget::hiqes(const std::vector<std::uint32_t>& addresses, brendl::Field link,
                           const std::vector<RecordImage>& images) {
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        // Addresses beyond the given images get a default hiqeImage(). The image is copied, so the
        // caller's images keep their own link field.
        RecordImage image = i < images.size() ? images[i] : hiqeImage();
        // Each HIQE links to the next address and the last links to 0: addresses A, B, C give A to
        // B, B to C, C to 0.
        image.set(link, i + 1 < addresses.size() ? addresses[i + 1] : 0);
        image.place(host.memory, addresses[i]);
    }
}

std::string dcaRequestLines(std::uint32_t address, const DcaRequestWords& w) {
    // The text and spacing are the request view's own, line for line. The SG list line shows
    // address + 60 rather than a word of the request, so a request at 0x1000 prints 0x103c.
    return printfText("DCA Request 0x%x:\n", address) + printfText("    MCB (IOPB) Ptr:          0x%x\n", w.mcb) +
           printfText("    hiqe->iopbPtr:                0x%x\n", w.iopb) +
           printfText("    Status:                  0x%x\n", w.status) + "    DCA Argument:\n" +
           printfText("        Request Byte Offset: 0x%x\n", w.offset) +
           printfText("        SG Physical Offset:  0x%x\n", w.sgPhysicalOffset) + "        Callback:\n" +
           printfText("            Function:        0x%x\n", w.callback) +
           printfText("            Argument 1:      0x%x\n", w.context1) +
           printfText("            SglType  :      0x%x\n", w.sglType) +
           printfText("    DCA SG List Ptr:         0x%x\n", address + 60) + "\n";
}

std::string dmRequestLines(std::uint32_t address, const DmRequestWords& w) {
    // The Prev line is followed by a blank line, and the lines stop at the tag line.
    return printfText("NTFE_LU_DM_REQUEST 0x%x:\n", address) + printfText("  Next DMRQ: 0x%x\n", w.next) +
           printfText("  Prev DMRQ: 0x%x\n\n", w.prev) +
           printfText("  SRC Blocks Remaining: 0x%x\n", w.srcBlocksRemaining) +
           printfText("  DST Blocks Remaining: 0x%x\n", w.dstBlocksRemaining) +
           printfText("  Blocks Transferred: 0x%x\n", w.blocksTransferred) +
           printfText("  FED_IOPB address: 0x%x\n", w.iopb) + printfText("  DM Request Tag: 0x%x\n", w.tag);
}

std::string zeroUnitLines(std::uint32_t unit) {
    // Every field prints as 0 or NO, as when the unit's words could not be read; for example, unit
    // 5 opens with "NTFE Logical Unit 5:".
    return printfText("NTFE Logical Unit %d:\n", unit) +
           "    Device Object:                0x0\n"
           "    Data Flags:\n"
           "        Ready for I/O:            NO\n"
           "    Attach Data:\n"
           "        Allow Attaching:          NO\n"
           "        Delete on Last Attach:    NO\n"
           "    Pending Capacity Notify:      NO\n";
}

}  // namespace testkit
