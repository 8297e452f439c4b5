/*
 * Builds the RAID and LUN drivers' records from the profile's layouts and lays their globals into
 * a fake host's memory at fixed addresses. Request records get their kind in the common flags;
 * RGDBs get the none marker in every member vid and in the spare link. placeRaidDriver must run
 * first: it resolves the driver's symbols, writes the debug-pointer record and maps the RGDB
 * table, LUN_GB and device table. After it, placeRgdb, placeLunDb and placeDevice each fill one
 * 4-byte slot with a record's address and write the record there.
 */
#include "raid_records.h"

#include "lu_raid/raid_frame.h"
#include "lu_raid/raid_requests.h"

namespace testkit {

using namespace brendl;

namespace {
// All-ones vid meaning no member or no spare.
constexpr std::uint32_t kNoVid = 0xFFFFFFFF;
// Table slots hold 32-bit addresses.
constexpr std::uint32_t kPointerSize = 4;

// The kind is written over the whole flags field, so a request starts with only its kind set.
RecordImage request(std::uint32_t size, std::uint32_t kind) {
    RecordImage r(size);
    r.set(raidDriverLayouts().common.flags, kind);
    return r;
}
}  // namespace

const RaidDriverLayouts& raidDriverLayouts() { return brendl::raidDriverLayouts(); }

RecordImage rgdbImage() {
    const RgdbLayout& G = raidDriverLayouts().rgdb;
    RecordImage rgdb(G.size);
    for (std::uint32_t i = 0; i < G.members.count; ++i)
        rgdb.element(G.members, i).set(G.memberVid, kNoVid);
    rgdb.set(G.spareLink, kNoVid);
    return rgdb;
}

RecordImage lunDbImage() { return RecordImage(raidDriverLayouts().lunDb.size); }
RecordImage lunTsImage() { return request(raidDriverLayouts().lunTs.size, kKindLunTs); }
RecordImage iotsImage() { return request(raidDriverLayouts().iots.size, kKindIots); }
// nested picks the nested kind, so the flags tell a nested SIOTS from a plain one.
RecordImage siotsImage(bool nested) {
    return request(raidDriverLayouts().siots.size, nested ? kKindNestedSiots : kKindSiots);
}
RecordImage frutsImage() { return request(raidDriverLayouts().fruts.size, kKindFruts); }
RecordImage vrtsImage() { return RecordImage(raidDriverLayouts().vrts.size); }
RecordImage resourceQueueImage() { return RecordImage(raidDriverLayouts().resourceQueue.size); }
RecordImage reservedResourceImage() { return RecordImage(raidDriverLayouts().reserved.size); }

RecordImage deviceImage(std::string_view name, std::uint32_t minor) {
    const DeviceLayout& D = raidDriverLayouts().device;
    RecordImage device(D.size);
    device.text(D.name, name).set(D.minor, minor);
    return device;
}

RecordImage iotsQueueImage() { return RecordImage(raidDriverLayouts().iotsQueue.size); }
RecordImage scheduleGbImage() { return RecordImage(raidDriverLayouts().schedule.gbSize); }
RecordImage scheduleDbImage() { return RecordImage(raidDriverLayouts().schedule.dbSize); }
RecordImage bmGroupImage() { return RecordImage(raidDriverLayouts().bm.groupSize); }
RecordImage bmVectorImage() { return RecordImage(raidDriverLayouts().bm.vectorSize); }

RecordImage sgElementImage(std::uint32_t count, std::uint32_t address) {
    const BufferManagerLayout& B = raidDriverLayouts().bm;
    RecordImage element(B.sgElementSize);
    element.set(B.sgCount, count).set(B.sgAddress, address);
    return element;
}

RecordImage sectorImage() { return RecordImage(raidDriverLayouts().sector.size); }
RecordImage xorHistoryImage() { return RecordImage(raidDriverLayouts().xorHistory.size); }
RecordImage errorSimImage() { return RecordImage(raidDriverLayouts().errorSim.size); }
RecordImage epuTracingImage() { return RecordImage(raidDriverLayouts().epu.size); }

RecordImage iorbOf(const RecordImage& record, bool lunTs) {
    const RaidDriverLayouts& R = raidDriverLayouts();
    // lunTs alone selects which request layout gives the IORB's place; the record's own kind flags
    // are not checked.
    return record.part(lunTs ? R.lunTs.iorb : R.iots.iorb);
}

RecordImage rgdbMember(const RecordImage& rgdb, std::uint32_t i) {
    return rgdb.element(raidDriverLayouts().rgdb.members, i);
}

void placeRaidDriver(FakeHost& host) {
    const RaidDriverLayouts& R = raidDriverLayouts();
    host.resolve("VERIDADOR!rg_debug_ptrs", kRgDebugPointers);
    RecordImage pointers(R.gbPointers.size);
    pointers.set(R.gbPointers.rgdbTable, kRgdbTable);
    pointers.place(host.memory, kRgDebugPointers);
    // One slot per minor; e.g. 256 minors map 1024 bytes.
    host.memory.map(kRgdbTable, std::uint64_t(R.spaces.minors) * kPointerSize);
    host.resolve("VERIDADOR!lungb_ptr", kLunGbPointer);
    host.memory.put32(kLunGbPointer, static_cast<std::uint32_t>(kLunGb));
    // LUN_GB is mapped up to the end of its available-queue record, so the unit slots and that
    // queue lie in one mapped range.
    host.memory.map(kLunGb, R.lunGb.availableQueue + R.resourceQueue.size);
    host.resolve("VERIDADOR!global_device_table", kDeviceTable);
    // Room for 0x1000 device slots, 0x4000 bytes.
    host.memory.map(kDeviceTable, 0x1000 * kPointerSize);
}

void placeRgdb(FakeHost& host, std::uint32_t minor, std::uint64_t address, const RecordImage& rgdb) {
    // Only the low 32 bits of address are stored; minor 3 uses the slot at 0x9001000C.
    host.memory.put32(kRgdbTable + std::uint64_t(minor) * kPointerSize, static_cast<std::uint32_t>(address));
    rgdb.place(host.memory, address);
}

void placeLunDb(FakeHost& host, std::uint32_t unit, std::uint64_t address, const RecordImage& ldb) {
    // Unit slots start at LUN_GB's first byte; e.g. unit 2 uses 0x90100008.
    host.memory.put32(kLunGb + std::uint64_t(unit) * kPointerSize, static_cast<std::uint32_t>(address));
    ldb.place(host.memory, address);
}

void placeDevice(FakeHost& host, std::uint32_t vid, std::uint64_t address, std::string_view name,
                 std::uint32_t minor) {
    // vid 0x10 uses the slot at 0x90200040.
    host.memory.put32(kDeviceTable + std::uint64_t(vid) * kPointerSize, static_cast<std::uint32_t>(address));
    deviceImage(name, minor).place(host.memory, address);
}

void setGbPointer(FakeHost& host, Field field, std::uint32_t value) {
    // field.offset counts from the start of RAID_GROUP_GB_PTRS, so this overwrites one word that
    // placeRaidDriver wrote.
    host.memory.put32(kRgDebugPointers + field.offset, value);
}

}  // namespace testkit
