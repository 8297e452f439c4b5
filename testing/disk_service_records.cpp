/*
 * Builds the on-disk database service, bind-driver and clean/dirty-table records from the
 * DiskServiceLayouts of the profile in force. It also places some of them in the fake host behind
 * the globals the extension looks up. The record builders only size an image and set the fields
 * they take. Each place function registers a symbol with FakeHost::resolve, stores a 32-bit
 * address in the pointer global, then copies the image into host memory. placeBindDriver maps the
 * BIND_DRIVER_GB table and queue headers that placeBddb and setBindQueue then write into.
 */
#include "disk_service_records.h"

#include "framework/profile.h"
#include "lu_raid/raid_frame.h"

namespace testkit {

using namespace brendl;

const DiskServiceLayouts& diskServiceLayouts() { return *target32().diskServices; }

namespace {
// Shorthand for the ODBS layouts of whichever profile is current at the call.
const OdbsLayouts& odbs() { return diskServiceLayouts().odbs; }
}  // namespace

RecordImage odbsImage() { return RecordImage(odbs().odbs.size); }
RecordImage fruInfoImage() { return RecordImage(odbs().fruInfo.size); }
RecordImage ddeDataImage() { return RecordImage(odbs().dde.size); }
RecordImage odbsSetImage() { return RecordImage(odbs().set.setSize); }

RecordImage setNodeImage(std::uint32_t next, std::uint32_t setNode, std::uint32_t request) {
    const OdbsSetLayout& S = odbs().set;
    RecordImage node(S.nodeSize);
    node.set(S.next, next).set(S.setNode, setNode).set(S.request, request);
    return node;
}

RecordImage dqueueImage(std::uint32_t first, std::uint32_t count) {
    const OdbsSetLayout& S = odbs().set;
    RecordImage queue(S.queueSize);
    queue.set(S.queueFirst, first).set(S.queueCount, count);
    return queue;
}

RecordImage dqueueElementImage(std::uint32_t request) {
    const OdbsSetLayout& S = odbs().set;
    RecordImage element(S.elementSize);
    element.set(S.elementRequest, request);
    return element;
}

RecordImage ioReqImage() { return RecordImage(odbs().request.ioReqSize); }
RecordImage subIoReqImage() { return RecordImage(odbs().request.subIoReqSize); }
RecordImage fruIoReqImage() { return RecordImage(odbs().request.fruIoReqSize); }
// The DDE and IORB are fixed parts of an IoReq; fields set on them are set within the IoReq image
// itself.
RecordImage ioReqDde(const RecordImage& ioReq) { return ioReq.part(odbs().request.ioReqDde); }
RecordImage ioReqIorb(const RecordImage& ioReq) { return ioReq.part(odbs().request.ioReqIorb); }

void placeOdbs(FakeHost& host, std::uint64_t address, const RecordImage& record) {
    // The symbol resolves to the pointer global, not to the record, so the extension reaches the
    // ODBS through one indirection.
    host.resolve("VERIDADOR!odb_dd_services", kOdbsPointer);
    // The global is a 32-bit word, so only the low 32 bits of address are stored.
    host.memory.put32(kOdbsPointer, static_cast<std::uint32_t>(address));
    record.place(host.memory, address);
}

namespace {
const BindDriverLayouts& bind() { return diskServiceLayouts().bind; }
// Each unit's BDDB pointer in the GB table takes one 32-bit word.
constexpr std::uint32_t kGbPointerSize = 4;
}  // namespace

void placeBindDriver(FakeHost& host) {
    const BindDriverGbLayout& G = bind().gb;
    host.resolve("VERIDADOR!bind_driver_gb_ptr", kBindDriverGbPointer);
    host.memory.put32(kBindDriverGbPointer, static_cast<std::uint32_t>(kBindDriverGb));
    // The BDDB pointer table sits at the start of the GB, one slot per unit; for example, 16 units
    // map 64 bytes.
    host.memory.map(kBindDriverGb, std::uint64_t(G.units) * kGbPointerSize);
    // The freed queue has its own size, unlike the five queues below, which all use G.queueSize.
    host.memory.map(kBindDriverGb + G.freedQueue, G.freedQueueSize);
    // Only the table and these queue ranges are mapped; other GB bytes stay unmapped unless these
    // ranges cover them.
    for (std::uint32_t offset : {G.freedSubQueue, G.pendingSub, G.pendingUserBuffer, G.pendingZeroFill, G.pendingMemory})
        host.memory.map(kBindDriverGb + offset, G.queueSize);
}

RecordImage bddbImage() {
    RecordImage bddb(bind().db.size);
    // Chunk size 0xFFFFFFFF stands for no chunks in an otherwise zero record.
    bddb.set(bind().db.chunkSize, 0xFFFFFFFF);
    return bddb;
}

void placeBddb(FakeHost& host, std::uint32_t unit, std::uint64_t address, const RecordImage& bddb) {
    // Unit u's slot lies at kBindDriverGb + 4u, so unit 3 is at 0xA000000C; it receives the low 32
    // bits of address.
    host.memory.put32(kBindDriverGb + std::uint64_t(unit) * kGbPointerSize, static_cast<std::uint32_t>(address));
    bddb.place(host.memory, address);
}

void setBindQueue(FakeHost& host, std::uint32_t offset, std::uint32_t head, std::uint32_t tail, std::uint32_t count) {
    const BindDriverGbLayout& G = bind().gb;
    RecordImage queue(G.queueSize);
    queue.set(G.head, head).set(G.tail, tail).set(G.count, count);
    // offset is relative to the GB base, the same offsets placeBindDriver mapped.
    queue.place(host.memory, kBindDriverGb + offset);
}

RecordImage bdtsImage(std::uint32_t unit, bool sub) {
    const BdtsLayout& B = bind().bdts;
    RecordImage bdts(B.size);
    // The kind goes into the RAID driver's common flags field, whose offset comes from
    // raidDriverLayouts and not from the BD_TS layout.
    bdts.set(brendl::raidDriverLayouts().common.flags, sub ? 0x400000 : 0x200000).set(B.unit, unit);
    return bdts;
}

RecordImage lockRequestImage(std::uint64_t start, std::uint64_t midend, std::uint64_t midstart, std::uint64_t end) {
    const BdtsLayout& B = bind().bdts;
    RecordImage lock(B.lockSize);
    // All four bounds are written as given, with no check on their order.
    lock.set(B.lockStart, start).set(B.lockMidend, midend).set(B.lockMidstart, midstart).set(B.lockEnd, end);
    return lock;
}

RecordImage zmPageImage(std::uint32_t sectors) {
    RecordImage page(bind().zeroMap.pageSize);
    page.set(bind().zeroMap.sectors, sectors);
    return page;
}

RecordImage zmSectorImage() { return RecordImage(bind().zeroMap.sectorSize); }

namespace {
const CldLayouts& cld() { return diskServiceLayouts().cld; }
}  // namespace

RecordImage cldtImage() { return RecordImage(cld().tableSize); }
RecordImage cldubImage() { return RecordImage(cld().cldubSize); }
RecordImage cldFruImage() { return RecordImage(cld().fruSize); }
RecordImage cldtsImage() { return RecordImage(cld().tsSize); }

RecordImage cldMemoryTsImage(std::uint32_t next) {
    RecordImage entry(cld().memoryTsSize);
    // next links this entry to another memory TS entry; 0 ends the chain.
    entry.set(cld().memoryTsNext, next);
    return entry;
}

void placeCldt(FakeHost& host, std::uint64_t address, const RecordImage& cldt) {
    // Same pattern as placeOdbs: the symbol names a 32-bit pointer global that holds the table's
    // address.
    host.resolve("VERIDADOR!clean_dirty_table", kCldtPointer);
    host.memory.put32(kCldtPointer, static_cast<std::uint32_t>(address));
    cldt.place(host.memory, address);
}

}  // namespace testkit
