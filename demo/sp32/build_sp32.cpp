// The demo storage processor for 32-bit targets of the first platform's newest flavour (n1): the
// array of demo/array_story.h, its records laid out by that flavour's profile with the test kit's
// record builders and written as a target image.
//
//     demo_sp32 <globals.txt> <module folder> <image file>
//
// The builders place records in the fake host's memory and name the globals they fill there.
// Each global of globals.txt then gets the bytes of its record, copied to the place the symbol
// file gives it in its demo module; the records the globals point to stay where they were laid
// out.
#include "../array_story.h"
#include "cache_page_records.h"
#include "cache_records.h"
#include "cmdb_records.h"
#include "enclosure_records.h"
#include "fake_host.h"
#include "lu_raid_records.h"
#include "raid_records.h"
#include "target32_image.h"

#include "drvobj_trace/trace_layouts.h"
#include "framework/profile.h"
#include "framework/time_fields.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using brendl::RecordImage;
using brendl::u32;
namespace trace = brendl::trace;

// Where the modules are loaded.
const std::vector<testkit::TargetModule> kModules = {
    {"veridador", 0xF7A00000}, {"jtrace", 0xF7C00000}, {"nt", 0xF7E00000}};

// Where the builders lay records out: the globals first (each copied to its module afterwards),
// then the records they point to.
constexpr std::uint32_t kGlobals = 0xA0000000;
// The array database record is laid out here: arrayDatabase stores this address in adm_data_ptr,
// and adm is built for it and placed here at the end of groupsAndUnits.
constexpr std::uint32_t kAdm = 0xA1000000;
// The local and peer write cache tables lie 1 MB apart, each placed in spWords at the address that
// ca_write_cache_table or ca_peer_write_cache_table holds.
constexpr std::uint32_t kWriteCache = 0xA2000000;
constexpr std::uint32_t kPeerWriteCache = 0xA2100000;
constexpr std::uint32_t kReadCacheTable = 0xA2200000;
// The queued requests lie back to back from here, C.request.size apart, and the busy queue's two
// requests start 0x10000 further on. The rebuilding drive's rebuildCmElement points here, which is
// the first queued request: drive 3's needs-rebuild request.
constexpr std::uint32_t kRequests = 0xA3000000;
// Group 0's record lies at kRgdbs with its busy queue at +0x8000. Group 1's record lies at
// +0x10000 with its queue at +0x18000.
constexpr std::uint32_t kRgdbs = 0xA4000000;
// Device vid lies at kDevices + 0x100 * vid; for example, vid 34 (drive 18) is at 0xA5002200.
constexpr std::uint32_t kDevices = 0xA5000000;
constexpr std::uint32_t kTraceNames = 0xA6000000;
// The ring is mapped for 64 records of the trace record layout's size. Only the first 11 are
// written.
constexpr std::uint32_t kTraceRing = 0xA6100000;
// Each text gets its own 0x100-byte page, numbered by its index. The seven formats take pages 0-6
// and the serial takes page 7, at 0xA6200700.
constexpr std::uint32_t kTraceTexts = 0xA6200000;

// All ones marks an empty entry: no hot drive, no group, a free partition, an unused trace ring
// slot.
constexpr std::uint32_t kNone = 0xFFFFFFFF;
// The maps cover 480 drives, although records are laid out only for the 30 drives of the two
// enclosures.
constexpr std::uint32_t kDrives = 480;  // the drive maps' entries

using namespace demo;

// build's steps fill one shared adm image through arrayDatabase, drives and groupsAndUnits.
// groupsAndUnits places that image in the fake host at its end, so the drive records that drives
// edits are set before the image is placed.
class Sp32 {
public:
    // The image is held by reference, so it must outlive the builder, as it does in main.
    explicit Sp32(testkit::Target32Image& image) : image_(image) {}

    void build()
    {
        arrayDatabase();
        drives();
        groupsAndUnits();
        spWords();
        environment();
        raidDriver();
        requestQueues();
        trace();
    }

private:
    // These are initialised when Sp32 is constructed, which main does only after useProfile and
    // the fake host's reset.
    testkit::FakeHost& host = testkit::fakeHost();
    const brendl::LuRaidLayouts& L = testkit::luRaidLayouts();
    const brendl::EnclosureLayouts& E = testkit::enclosureLayouts();
    const brendl::CmdbLayouts& C = testkit::cmdbLayouts();
    const brendl::RaidDriverLayouts& R = testkit::raidDriverLayouts();

    // This is the address the image gives the global's record in the fake host's memory, at or
    // after kGlobals. The image later copies those bytes to the module's symbol.
    std::uint32_t global(const std::string& name) { return image_.global(name); }
    void word(const std::string& name, std::uint32_t value) { image_.word(name, value); }

    // adm is placed at kAdm, so the pointer global leads to it.
    void arrayDatabase() { host.memory.put32(global("adm_data_ptr"), kAdm); }

    // The drive maps are the identity.
    void drives()
    {
        // Entry f holds f, so both maps send each of the 480 drives to itself: 1920 bytes each.
        std::vector<std::uint32_t> identity(kDrives);
        for (std::uint32_t f = 0; f < kDrives; ++f)
            identity[f] = f;
        for (const char* map : {"phy_to_log_fru", "log_to_phy_fru"})
            host.memory.put(global(map), identity.data(), identity.size() * 4);
        // driveState enables drives 0-9 and 15-21 and leaves 10-14 and 22-29 removed, so the
        // removed ones get capacity 0.
        for (std::uint32_t f = 0; f < 2 * kSlots; ++f)
            drive(f, driveState(f));
        const brendl::DrtFruLayout& D = C.drtFru;
        // The rebuilding drive points at the first queued request, its own needs-rebuild request,
        // and keeps the replacement's serial.
        adm.fru(kRebuildingDrive).set(L.fru.rebuildCmElement, kRequests).text(D.serialNum, kRebuildingSerial);
        // Drive 22 is removed but still counts one death in progress, and its obituary is filled
        // from the story's constants.
        adm.fru(kPulledDrive).set(L.fru.deadsInProgress, 1).set(D.deathReason, kPulledDeathReason)
            .set(D.dhErrorCode, kPulledErrorCode).text(D.serialNum, kPulledSerial);
    }

    // The drive's place, size and groups as the 64-bit target's demo sets them; every partition free.
    void drive(std::uint32_t f, std::uint32_t state)
    {
        const brendl::DrtFruLayout& D = C.drtFru;
        // d is written before the image is placed, so every drive's record reaches memory with the
        // adm image.
        RecordImage d = adm.fru(f);
        d.set(L.fru.state, state)
            .set(L.fru.hotFru, kNone)
            .set(D.bus, kDriveBus)
            .set(D.enclosure, f / kSlots)
            .set(D.slotMask, 1u << (f % kSlots))
            .set(D.deviceId, f % kSlots)
            .set(D.capacity, driveCapacity(state));
        // All group slots start empty. groupsAndUnits then writes slot 0 of each member drive.
        for (std::uint32_t k = 0; k < L.fru.groups.count; ++k)
            d.element(L.fru.groups, k).set(u32(0), kNone);
        // Every partition starts free, with both its unit and its place in that unit's drive list
        // set to kNone.
        for (std::uint32_t p = 0; p < L.fru.partitions.count; ++p)
            d.element(L.fru.partitions, p).set(L.partition.lun, kNone).set(L.partition.lunFruInfoIndex, kNone);
    }

    void groupsAndUnits()
    {
        for (const Group& g : kGroups) {
            // For group 1, disk set entries 0-3 are drives 15-18. Each of those drives gets 1 as
            // its first group and its unit count.
            RecordImage r = adm.group(g.number);
            r.set(L.group.stateFlags, 2).set(L.group.numDisks, g.drives).set(L.group.unitType, g.type);
            r.set(L.group.lunList, g.firstUnit).set(L.group.numLuns, g.units);
            for (std::uint32_t k = 0; k < g.drives; ++k) {
                r.element(L.group.diskSet, k).set(u32(0), g.firstDrive + k);
                RecordImage d = adm.fru(g.firstDrive + k);
                d.set(L.fru.numLuns, g.units);
                d.element(L.fru.groups, 0).set(u32(0), g.number);
            }
        }
        for (const Unit& u : kUnits) {
            const Group& g = kGroups[u.group];
            std::vector<std::uint32_t> drives;
            for (std::uint32_t k = 0; k < g.drives; ++k)
                drives.push_back(g.firstDrive + k);
            // bindUnit gets the whole member list and the unit's partition on those drives. The
            // lines after it then write the fields that come from the story's rows over the bound
            // record.
            testkit::bindUnit(adm, u.number, g.type, u.capacity, drives, u.partition);
            RecordImage r = adm.unit(u.number);
            r.set(L.unit.groupId, g.number).set(L.unit.state, u.state).set(L.unit.luAttributes, u.attributes);
            r.set(L.unit.cacheFlags, u.cacheFlags);
            // This chains each unit to the next unit of its group. In group 0 (units 0 and 1),
            // unit 0 gets 1, and for unit 1, 1 + 1 < 0 + 2 fails, so nothing is set. Units 2 and
            // 3, each alone in its group, get nothing either.
            if (u.number + 1 < g.firstUnit + g.units)
                r.set(L.unit.rgNextLun, u.number + 1);
        }
        // Unit 0's fruInfo entry 3 is group 0's position 3, the rebuilding drive. Its checkpoint
        // is gb(200) / 10 = 41943040 sectors.
        adm.unit(0).element(L.unit.fruInfo, 3).set(L.fruInfo.checkpoint, kRebuildCheckpoint);
        adm.record().set(L.adm.systemConfig, 3);
        // The cache settings live inside the adm record, so they must be written before the place
        // below.
        cacheSettings();
        adm.place(host.memory);
    }

    // The cache settings of the system configuration: 1 GB of mirrored write cache, 512 MB of read
    // cache on each SP, 8 KB pages, watermarks 80 and 60; a read-cache table.
    void cacheSettings()
    {
        const brendl::CacheSysconfigLayout& S = testkit::cachePageLayouts().sysconfig;
        // Sizes are given in megabytes shifted by the layout's shift. For example, 1024u << shift
        // is the 1 GB write cache.
        const std::uint32_t shift = testkit::cacheLayouts().forms.cacheSizeShift;
        RecordImage sysconfig = adm.record().part(S.offset);
        sysconfig.set(S.writeCacheSize, 1024u << shift).set(S.spaReadCacheSize, 512u << shift);
        sysconfig.set(S.spbReadCacheSize, 512u << shift).set(S.cachePageSize, 16);
        sysconfig.set(S.hiWatermark, 80).set(S.loWatermark, 60);
        // The read-cache table is only mapped, at its layout's size, and ca_read_cache_table
        // points to it.
        host.memory.map(kReadCacheTable, testkit::cachePageLayouts().readTable.size);
        word("ca_read_cache_table", kReadCacheTable);
    }

    // SP A, its peer present, both caches enabled, a quarter of the write-cache pages dirty.
    void spWords()
    {
        struct Word {
            const char* name;
            std::uint32_t value;
        };
        const Word words[] = {
            {"SimOddFlag", 0},           {"log_enabled", 1},          {"cm_WriteCacheAllowed", 1},
            {"ca_cache_state", 3},       {"ca_read_cache_state", 3},  {"ca_peer_read_cache_state", 3},
            {"ca_allow_caching", 1},     {"ca_mirrored_cache", 1},    {"ca_peer_state", 3},
            {"ca_write_cache_table", kWriteCache}, {"ca_peer_write_cache_table", kPeerWriteCache},
            {"KeMaximumIncrement", 156250},
        };
        // Each word is written to its global through the image.
        for (const Word& w : words)
            word(w.name, w.value);
        // Both tables start from the test kit's image. Only the local one gets the dirty and
        // unassigned counts; 4211 of 16384 pages is about a quarter.
        RecordImage local = testkit::writeCacheTableImage(), peer = testkit::writeCacheTableImage();
        local.set(L.snapshot.totalPages, kCachePages).set(L.snapshot.dirtyPages, kDirtyPages);
        local.set(L.snapshot.unassignedPages, kUnassignedPages);
        peer.set(L.snapshot.totalPages, kCachePages);
        local.place(host.memory, kWriteCache);
        peer.place(host.memory, kPeerWriteCache);
        // These three snapshots are placed straight at their globals' addresses rather than at a
        // separate record area.
        RecordImage hostInfo = testkit::hostInfoImage(), cmLocal = testkit::cmLocalImage(),
                    hardware = testkit::hardwareInformationImage();
        hostInfo.set(L.snapshot.requestsComplete, kRequestsComplete);
        cmLocal.set(L.snapshot.peerState, 1);
        hardware.set(L.snapshot.localSpsStatus, 2).set(L.snapshot.peerSpsStatus, 2);
        hostInfo.place(host.memory, global("host_info"));
        cmLocal.place(host.memory, global("cm_local"));
        hardware.place(host.memory, global("hardware_information"));
    }

    // Bus 0: the processor enclosure, its power supply B faulted, and the disk enclosure, a drive
    // death still being processed.
    void environment()
    {
        RecordImage bus = testkit::environLocalImage();
        // The bus counts two enclosures and one outstanding drive death, the pulled drive 22.
        bus.set(E.environLocal.numEnclosures, 2).set(E.environLocal.mdDeadsOutstanding, 1);
        RecordImage xpe = testkit::xpePart(bus);
        xpe.set(E.xpe.state, 1).set(E.xpe.psInsertedA, 1).set(E.xpe.psInsertedB, 1).set(E.xpe.psFaultedB, 1);
        // Enclosure 0 is the processor enclosure. Its LCC read data, which enclosure returns, also
        // records power supply B's fault.
        enclosure(bus, 0, 2).set(E.lccRead.dpeEncl, 1).set(E.lccRead.psFaultB, 1);
        enclosure(bus, 1, 5);
        // The bus is placed only after its XPE part and both enclosure parts are filled.
        bus.place(host.memory, global("cm_environ_local"));
    }
    // An enclosure descriptor of a bus, both supplies present; its last-read LCC data.
    RecordImage enclosure(RecordImage& bus, std::uint32_t e, std::uint32_t type)
    {
        // The enclosure's position is its index e on the bus.
        RecordImage desc = testkit::enclDescPart(bus, e);
        desc.set(E.enclDesc.state, 1).set(E.enclDesc.position, e).set(E.enclDesc.enclType, type);
        desc.set(E.enclDesc.currentEnclSpeed, 4);
        RecordImage read = testkit::lccReadPart(desc);
        read.set(E.lccRead.psPresentA, 1).set(E.lccRead.psPresentB, 1);
        return read;
    }

    // The RAID-group driver: an instance record of each group, its members' disk devices.
    void device(std::uint32_t vid, std::uint32_t minor, const std::string& name)
    {
        // Each device gets its own 0x100 bytes; the test kit places it and records its vid, name
        // and minor.
        testkit::placeDevice(host, vid, kDevices + 0x100 * vid, name, minor);
    }
    void raidDriver()
    {
        testkit::placeRaidDriver(host);
        // Vids 1 and 2 are the group devices with minors 0 and 1. Drives 0-4 take vids 16-20 and
        // minors 0x4000-0x4004; drives 15-18 take vids 31-34 and minors 0x400F-0x4012.
        device(1, 0, "raid.rg0");
        device(2, 1, "raid.rg1");
        for (std::uint32_t k = 0; k < 5; ++k)
            device(16 + k, 0x4000 + k, "disk" + std::to_string(k));
        for (std::uint32_t k = 0; k < 4; ++k)
            device(31 + k, 0x4000 + kDae + k, "disk" + std::to_string(kDae + k));
        RecordImage g0 = testkit::rgdbImage();
        g0.set(R.rgdb.minor, 0).set(R.rgdb.unitType, 2).set(R.rgdb.group, 0).set(R.rgdb.vid, 1);
        // Degraded mask 0x8 is bit 3, position 3, the rebuilding drive.
        g0.set(R.rgdb.openCount, 2).set(R.rgdb.degradedMask, 0x8);
        for (std::uint32_t k = 0; k < 5; ++k)
            testkit::rgdbMember(g0, k).set(R.rgdb.memberVid, 16 + k);
        RecordImage busy = testkit::iotsQueueImage();
        // The busy queue counts three and is placed before group 0 points at it.
        busy.set(R.iotsQueue.busies, 3);
        busy.place(host.memory, kRgdbs + 0x8000);
        g0.set(R.rgdb.iotsQueue, kRgdbs + 0x8000);
        // Group 0's record is entry 0 at kRgdbs.
        testkit::placeRgdb(host, 0, kRgdbs, g0);
        RecordImage g1 = testkit::rgdbImage();
        g1.set(R.rgdb.minor, 1).set(R.rgdb.unitType, 1).set(R.rgdb.group, 1).set(R.rgdb.vid, 2).set(R.rgdb.openCount, 1);
        for (std::uint32_t k = 0; k < 4; ++k)
            testkit::rgdbMember(g1, k).set(R.rgdb.memberVid, 31 + k);
        // Group 1 gets a queue laid out straight from the test kit's image, with no count set.
        testkit::iotsQueueImage().place(host.memory, kRgdbs + 0x18000);
        g1.set(R.rgdb.iotsQueue, kRgdbs + 0x18000);
        testkit::placeRgdb(host, 1, kRgdbs + 0x10000, g1);
    }

    // A request whose next is next, laid out from its row.
    void request(std::uint32_t address, const Request& row, std::uint32_t next)
    {
        RecordImage r = testkit::cmRequestImage(next);
        r.set(C.request.state, row.state).set(C.request.lun, row.lun).set(C.request.fru, row.fru);
        // Ages count back from the_clock. For example, the needs-rebuild row's age 42 gives 900000
        // - 42 = 899958, 4.2 s old.
        r.set(C.request.creationTimestamp, kClock - row.age).set(C.request.subRequestCount, row.subRequests);
        r.set(C.request.extId, row.extId);
        r.place(host.memory, address);
    }
    void requestQueues()
    {
        word("the_clock", kClock);
        const std::uint32_t size = C.request.size;
        const std::uint32_t count = sizeof kQueuedRequests / sizeof kQueuedRequests[0];
        for (std::uint32_t i = 0; i < count; ++i)
            request(kRequests + i * size, kQueuedRequests[i], i + 1 < count ? kRequests + (i + 1) * size : 0);
        // The header is built from the first request and the count of three.
        testkit::queueHeaderImage(kRequests, count).place(host.memory, global("cm_request_queue"));
        const std::uint32_t busy = kRequests + 0x10000;
        request(busy, kBusyRequests[0], busy + size);
        // The second busy request points back at the first, making the loop the story describes.
        // The header counts kBusyCount, six, against the two laid out.
        request(busy + size, kBusyRequests[1], busy);
        testkit::queueHeaderImage(busy, kBusyCount).place(host.memory, global("cm_raid_group_busy_queue"));
        // The configuration database operation is laid out with all six of its values 0.
        testkit::cmDbOpImage(0, 0, 0, 0, 0, 0).place(host.memory, global("cm_db_op"));
    }

    // The standard trace ring.
    std::uint32_t traceText(std::uint32_t i, const std::string& text)
    {
        // Text i fills the page at kTraceTexts + 0x100 * i; putText writes it from that page's
        // start.
        const std::uint32_t a = kTraceTexts + 0x100 * i;
        host.memory.map(a, 0x100);
        host.memory.putText(a, text);
        return a;
    }
    void trace()
    {
        constexpr std::int64_t kReference = 0x2A5F00000;
        // The ring has 64 slots, and the 11 story records fill slots 0-10.
        const std::uint32_t size = 64;
        RecordImage info(trace::kJtraceInfo.size);
        info.set(trace::kJtraceInfo.rtcFreq, static_cast<std::uint64_t>(kTraceFrequency))
            .set(trace::kJtraceInfo.stamp, static_cast<std::uint64_t>(kReference))
            .set(trace::kJtraceInfo.systemTime,
                 static_cast<std::uint64_t>(brendl::timeFieldsToTime({2026, 12, 13, 6, 0, 0, 0, 0})));
        // Every ring starts unused, with slot kNone. Ring 0 is filled in after the records are
        // written.
        for (std::uint32_t r = 0; r < trace::kJtraceInfo.rings.count; ++r)
            info.element(trace::kJtraceInfo.rings, r).set(trace::kJtraceInfo.ring.slot, kNone);
        host.memory.map(kTraceNames, 0x1000);
        host.memory.putText(kTraceNames, "std");
        std::vector<std::uint32_t> formats;
        // formats[i] is the address of format text i, so a record's format index picks the
        // matching address.
        for (const char* format : kTraceFormats)
            formats.push_back(traceText(formats.size(), format));
        const std::uint32_t serial = traceText(formats.size(), kRebuildingSerial);
        const std::uint32_t count = sizeof kTraceLines / sizeof kTraceLines[0];
        const trace::TraceRecordLayout& T = trace::kTraceRecord;
        host.memory.map(kTraceRing, std::uint64_t(T.size) * size);
        for (std::uint32_t s = 0; s < count; ++s) {
            const TraceLine& line = kTraceLines[s];
            RecordImage record(T.size);
            // There are kTraceFrequency / 1000 = 10000 ticks per millisecond. For example, the
            // line at 95000 ms is stamped kReference + 950000000.
            record.set(T.stamp, static_cast<std::uint64_t>(kReference + line.ms * (kTraceFrequency / 1000)))
                .set(T.thread, 0x8123450B)
                .set(T.format, formats[line.format]);
            for (int a = 0; a < 4; ++a)
                record.set(T.args[a], line.args[a] == kSerialArgument ? serial : line.args[a]);
            record.place(host.memory, kTraceRing + T.size * s);
        }
        info.element(trace::kJtraceInfo.rings, 0)
            .set(trace::kJtraceInfo.ring.name, kTraceNames)
            .set(trace::kJtraceInfo.ring.cirbuf, kTraceRing)
            .set(trace::kJtraceInfo.ring.size, size)
            .set(trace::kJtraceInfo.ring.slot, count - 1);
        // info is placed at Jtrace_info only after ring 0 is set.
        info.place(host.memory, global("Jtrace_info"));
    }

    testkit::Target32Image& image_;
    // adm is built for kAdm, where groupsAndUnits places it.
    testkit::AdmDataImage adm{kAdm};
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: demo_sp32 <globals.txt> <module folder> <image file>\n");
        return 1;
    }
    // The image names the modules by path: an absolute one, wherever the console runs.
    const std::string folder = std::filesystem::absolute(argv[2]).string();
    // The profile is chosen and the fake host reset before the image and builder exist. Sp32's
    // members read the layouts at construction.
    brendl::useProfile(&brendl::flavours::n1);
    testkit::fakeHost().reset();
    // The globals listed in argv[1] get their records laid out from kGlobals.
    testkit::Target32Image image(testkit::readTargetGlobals(argv[1]), kGlobals);
    Sp32(image).build();
    std::string error;
    // write copies each global to its module's symbol address and writes the image to argv[3]. On
    // failure, error holds the reason, which is printed before exiting with 1.
    if (!image.write(folder, kModules, argv[3], &error)) {
        std::fprintf(stderr, "demo_sp32: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
